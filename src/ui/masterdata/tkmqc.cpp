/*
 * Shows and edits one year's opening account balances in a grid. The Model holds the rows, takes
 * typed amounts into them and marks the changed row as pending. The window writes that row through
 * OpeningBalances::write when the cursor moves to another row, before loading a year, before the
 * balance check and on close. The Access given with load decides which amount columns are
 * editable. A refused amount is reported through a callback, and the window defers that report to
 * the event loop.
 */
#include "ui/masterdata/tkmqc.h"

#include "core/context/tdm1.h"
#include "core/db/dberror.h"
#include "ui/widgets/messages.h"
#include "ui/app/syspublicui.h"
#include "ui/app/frame.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QBrush>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

using namespace OpeningBalances;

namespace {

// Said when a typed amount is refused; the system has no words of its own for malformed text.
QString invalidAmountText(const QString &typed)
{
    // Text that is out of range gets the money type's own message; any other text that does not
    // parse gets the format hint.
    if (Money::isOutOfRange(typed))
        return Money::outOfRangeMessage();
    return QStringLiteral("“%1”不是有效的金额：请输入数字，最多两位小数").arg(typed);
}

} // namespace

// The year's rows with the edit of one row pending until the cursor leaves it.
class Tkmqc::Model : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Resetting forgets the pending row, which is why Tkmqc::load calls writePending before it.
    void reset(QList<Row> rows, const Access &access)
    {
        beginResetModel();
        m_rows = std::move(rows);
        m_access = access;
        m_pendingRow = -1;
        endResetModel();
    }
    const QList<Row> &rows() const { return m_rows; }
    // At most one row is pending, with -1 meaning none. An edit in another row moves the mark
    // there, which is why the window writes a row as soon as the cursor leaves it.
    int pendingRow() const { return m_pendingRow; }
    // Told the text of an amount that was refused; the cell keeps its amount.
    void onRefused(std::function<void(const QString &)> refused) { m_refused = std::move(refused); }
    void clearPending() { m_pendingRow = -1; }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : ColumnCount;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        static const QStringList titles = {
            QStringLiteral("科目编码"),     QStringLiteral("科目名称"),
            QStringLiteral("方向"),         QStringLiteral("年初余额"),
            QStringLiteral("累计借方金额"), QStringLiteral("累计贷方金额"),
            QStringLiteral("期初余额"),     QStringLiteral("辅助核算")};
        // Vertical headers and sections outside the columns fall back to the base class.
        if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
            return QAbstractTableModel::headerData(section, orientation, role);
        if (role == Qt::DisplayRole)
            return titles.at(section);
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        return {};
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid())
            return {};
        const Row &row = m_rows.at(index.row());
        const int column = index.column();
        if (role == Qt::TextAlignmentRole) {
            if (isAmount(column))
                return int(Qt::AlignRight | Qt::AlignVCenter);
            if (column == Direction)
                return int(Qt::AlignCenter);
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        }
        // Amounts the year does not let change are set off from those it does.
        if (role == Qt::BackgroundRole && isAmount(column) && !editable(column))
            return QBrush(QColor(0xf2, 0xf2, 0xf2));
        // The edit role gives the plain form of the amount, so the editor opens on unformatted
        // text rather than the display form.
        if (role == Qt::EditRole && isAmount(column))
            return amount(row, column).toPlain();
        if (role != Qt::DisplayRole)
            return {};
        switch (column) {
        case Code:
            return row.itembm;
        case Name:
            return row.itemmc;
        case Direction:
            return row.direction();
        case Auxiliary:
            return row.auxiliary();
        // The three stored amounts and the derived opening balance all use the display form here.
        default:
            return amount(row, column).toDisplay();
        }
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        Qt::ItemFlags flags = QAbstractTableModel::flags(index);
        // Only Ncye is editable, and only with access.ncye; Ljjf and Ljdf need access.accumulated.
        // Opening is never editable.
        if (editable(index.column()))
            flags |= Qt::ItemIsEditable;
        return flags;
    }

    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        if (role != Qt::EditRole || !index.isValid() || !editable(index.column()))
            return false;
        const QString text = value.toString().trimmed();
        // Empty text is accepted and stored as a default-constructed Money; any other text must
        // parse.
        const std::optional<Money> typed = text.isEmpty() ? Money() : Money::parse(text);
        // The refused text is reported and the cell keeps its previous amount.
        if (!typed) {
            if (m_refused)
                m_refused(text);
            return false;
        }
        Row &row = m_rows[index.row()];
        // editable() lets through only Ncye, Ljjf and Ljdf, so any column reaching the last branch
        // is Ljdf.
        Money &target = index.column() == Ncye   ? row.ncye
                        : index.column() == Ljjf ? row.ljjf
                                                 : row.ljdf;
        // Entering the same amount succeeds without marking the row pending, so no write follows.
        if (target == *typed)
            return true;
        target = *typed;
        m_pendingRow = index.row();
        // The change is signalled from Ncye through Opening, because Opening is computed from the
        // row and changes with any of the three amounts.
        emit dataChanged(this->index(index.row(), Ncye), this->index(index.row(), Opening));
        return true;
    }

private:
    static bool isAmount(int column) { return column >= Ncye && column <= Opening; }
    static Money amount(const Row &row, int column)
    {
        switch (column) {
        case Ncye:
            return row.ncye;
        case Ljjf:
            return row.ljjf;
        case Ljdf:
            return row.ljdf;
        default:
            return row.opening();
        }
    }
    bool editable(int column) const
    {
        return (column == Ncye && m_access.ncye)
               || ((column == Ljjf || column == Ljdf) && m_access.accumulated);
    }

    QList<Row> m_rows;
    Access m_access;
    int m_pendingRow = -1;
    std::function<void(const QString &)> m_refused;
};

Tkmqc::Tkmqc(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("kmqc"));
    setWindowTitle(QStringLiteral("帐务期初数据"));

    m_model = new Model(this);
    // Said once the editor has closed, and even when the window closes with the amount typed.
    m_model->onRefused([](const QString &typed) {
        QTimer::singleShot(
            0, qApp, [typed] { ShowMessage(QStringLiteral("提示"), invalidAmountText(typed)); });
    });
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // AnyKeyPressed lets typing on a cell start an edit at once.
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                            | QAbstractItemView::AnyKeyPressed);
    m_grid->setAlternatingRowColors(true);
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 8);
    m_grid->verticalHeader()->hide();
    QHeaderView *header = m_grid->horizontalHeader();
    // One width per column, in the order of Column.
    const int widths[ColumnCount] = {100, 180, 44, 120, 120, 120, 120, 150};
    for (int column = 0; column < ColumnCount; ++column)
        header->resizeSection(column, widths[column]);
    header->setStretchLastSection(true);
    // The row left behind is written before the cursor settles on the next one.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current, const QModelIndex &previous) {
                // A write happens only on a real move to another row, and only when the row left
                // is the pending one; moving within a row keeps the edit pending.
                if (previous.isValid() && current.row() != previous.row()
                    && m_model->pendingRow() == previous.row())
                    writePending();
            });

    m_check = new QPushButton(QStringLiteral("平衡"), this);
    m_check->setObjectName(QStringLiteral("btnBalance"));
    m_close = new QPushButton(QStringLiteral("返回"), this);
    m_close->setObjectName(QStringLiteral("btnReturn"));
    connect(m_check, &QPushButton::clicked, this, &Tkmqc::checkBalance);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_check);
    buttons->addWidget(m_close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    resize(1000, 600);
}

Tkmqc::~Tkmqc() = default;

Tkmqc *Tkmqc::showOnce()
{
    const auto create = [] { return new Tkmqc; };
    // Inside the main frame, the frame keeps the single window. Without a frame, an open "kmqc"
    // form is reused; otherwise a new window is made that deletes itself when closed.
    if (Frame *main = Frame::current())
        return static_cast<Tkmqc *>(main->showOpenOnce(QStringLiteral("kmqc"), create));
    auto *grid = static_cast<Tkmqc *>(FindForm(QStringLiteral("kmqc")));
    if (!grid) {
        grid = create();
        grid->setAttribute(Qt::WA_DeleteOnClose);
    }
    grid->show();
    grid->raise();
    return grid;
}

void Tkmqc::load(int year, const Access &access)
{
    // The pending row is written under the old m_year before the year is replaced; in the other
    // order it would be written to the new year.
    writePending();
    m_year = year;
    QList<Row> rows;
    try {
        rows = OpeningBalances::load(Tdm1::current().ADOConnection1(), year);
    } catch (const DbError &error) {
        // After a failure rows stays empty, so the model is reset to an empty grid.
        ShowInfo(error.message());
    }
    m_model->reset(rows, access);
    // The cursor starts on the first row's year-opening column.
    if (!rows.isEmpty())
        m_grid->setCurrentIndex(m_model->index(0, Ncye));
}

bool Tkmqc::writePending()
{
    // An amount still being typed belongs to the row too.
    const QModelIndex current = m_grid->currentIndex();
    // An editor still open on the current cell holds text that is not yet in the model. Pushing it
    // through the delegate runs setData, which may mark the row pending or report a refusal.
    if (QWidget *editor = m_grid->indexWidget(current))
        m_grid->itemDelegateForIndex(current)->setModelData(editor, m_model, current);
    const int row = m_model->pendingRow();
    // With nothing pending there is nothing to write, and that counts as success.
    if (row < 0)
        return true;
    try {
        OpeningBalances::write(Tdm1::current().ADOConnection1(), m_year, m_model->rows().at(row));
    } catch (const DbError &error) {
        ShowInfo(error.message());
        // On failure the row stays pending, so the next writePending tries it again.
        return false;
    }
    m_model->clearPending();
    return true;
}

void Tkmqc::checkBalance()
{
    // The check runs only on figures that have been written, and an empty year has nothing to
    // check.
    if (!writePending() || m_model->rowCount() == 0)
        return;
    const Check result = check(m_model->rows(), CodeLevels::fromContext());
    if (result.outcome == Check::Balanced)
        ShowMessage(QStringLiteral("提示"), result.message);
    else
        ShowWarning(result.message);
    // The cursor moves to the row the check points at, on the code column.
    m_grid->setCurrentIndex(m_model->index(result.row, Code));
}

void Tkmqc::closeEvent(QCloseEvent *event)
{
    // A failed write is shown but does not stop the window from closing.
    writePending();
    QWidget::closeEvent(event);
}
