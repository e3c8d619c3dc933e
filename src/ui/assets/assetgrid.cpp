/*
 * Builds the read-only grids the fixed-asset screens share, and reads the selected card's code
 * back from them. makeGrid puts a date delegate over the whole view and one shared amount delegate
 * on the columns named in its list. It places them again on every model reset, because a new row
 * set can bring different columns. currentCode reads the gzbh field of the model's row set at the
 * current row, so it works only on grids whose model is a RowSetModel.
 */
#include "ui/assets/assetgrid.h"

#include "core/assets/assetqueries.h"
#include "core/context/tdm1.h"
#include "core/db/money.h"
#include "core/rowset/rowsetmodel.h"

#include <QDate>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTableView>

namespace {

// Amounts as "##,###.00;-##,###.00;#;#", right-aligned.
class AmountColumnDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QString displayText(const QVariant &value, const QLocale &) const override
    {
        // A null or empty value shows as blank and is never handed to Money::fromSqlValue.
        if (value.isNull() || value.toString().isEmpty())
            return QString();
        return Money::fromSqlValue(value).toDisplay();
    }
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
    }
};

// Dates as yyyy-MM-dd, whatever the locale.
class DateDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QString displayText(const QVariant &value, const QLocale &locale) const override
    {
        if (value.typeId() == QMetaType::QDate)
            return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
        return QStyledItemDelegate::displayText(value, locale);
    }
};

} // namespace

QSqlDatabase AssetGrid::set()
{
    return Tdm1::current().ADOConnection1();
}

QTableView *AssetGrid::makeGrid(QWidget *parent, RowSetModel *model, const QStringList &amounts)
{
    auto *grid = new QTableView(parent);
    grid->setModel(model);
    grid->verticalHeader()->setVisible(false);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 10);
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setAlternatingRowColors(true);
    grid->setItemDelegate(new DateDelegate(grid));
    auto *delegate = new AmountColumnDelegate(grid);
    // Columns are matched by row-set column name, not by position. A column not in amounts gets
    // nullptr, which drops its column delegate so the view-wide DateDelegate applies to it again.
    const auto placeDelegates = [grid, model, delegate, amounts] {
        for (int c = 0; c < model->columnCount(); ++c)
            grid->setItemDelegateForColumn(
                c, amounts.contains(model->rowSet().columns().at(c).name) ? delegate : nullptr);
    };
    QObject::connect(model, &QAbstractItemModel::modelReset, grid, placeDelegates);
    // Called once now as well, for a model that already holds rows before any reset.
    placeDelegates();
    return grid;
}

QString AssetGrid::currentCode(const QTableView *grid)
{
    const auto *model = qobject_cast<const RowSetModel *>(grid->model());
    const int row = grid->currentIndex().row();
    // No model of this type, no current index (row -1) or a row past the end all yield an empty
    // code.
    if (!model || row < 0 || row >= model->rowCount())
        return QString();
    const QString code = model->rowSet().value(row, QStringLiteral("gzbh")).toString();
    return code == AssetQueries::TotalLabel ? QString() : code;
}
