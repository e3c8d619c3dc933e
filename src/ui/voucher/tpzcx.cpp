/*
 * Lists the voucher lines that query conditions select in a read-only grid and opens the current
 * line's voucher on the entry form. runQuery opens a paged cursor and gives the model its first
 * page and a function that fetches more. Opening a voucher passes its key through AppContext and
 * runs the entry form modally. When the form reports Modified in AppContext.PickedCode, the list
 * reruns the last conditions and fetches pages until that voucher is reached. The condition window
 * calls back into runQuery.
 */
#include "ui/voucher/tpzcx.h"

#include "core/context/appcontext.h"
#include "core/context/tdm1.h"
#include "core/rowset/rowsetmodel.h"
#include "core/voucher/voucherservice.h"
#include "ui/app/frame.h"
#include "ui/app/syspublicui.h"
#include "ui/ledger/tprintform.h"
#include "ui/voucher/tpzcx1.h"
#include "ui/voucher/tzw_kjpz.h"
#include "ui/widgets/messages.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <memory>

namespace {

// The model's columns, in the order of the core's list.
int columnOf(const char *name)
{
    return int(VoucherQuery::columnNames().indexOf(QString::fromLatin1(name)));
}

// These indexes are looked up once from the core's list, so they follow its column order rather
// than fixed numbers.
const int Year = columnOf("kjnf");
const int Month = columnOf("kjyf");
const int Number = columnOf("pzbh");
const int Date = columnOf("rq");
const int Debit = columnOf("jfje");
const int Credit = columnOf("dfje");
const int Reviewed = columnOf("fhbz");
const int Posted = columnOf("jzbz");
// The parity of this column decides the shading: rows with an odd value are shaded.
const int VoucherCount = columnOf("hh");

// The grid from left to right, and the widths of its columns.
const struct
{
    const char *name;
    int width;
} Shown[] = {{"rq", 90},    {"pzbh", 60},  {"fhbz", 40},  {"jzbz", 40}, {"itembm", 100},
             {"kmmc", 140}, {"pzzy", 220}, {"jfje", 110}, {"dfje", 110}};

// Paints the cells of the list: dates as yyyy-MM-dd, amounts with thousands separators and
// nothing for zero, the flags as check boxes, and the lines of every other voucher shaded.
class QueryCellDelegate : public QStyledItemDelegate
{
public:
    explicit QueryCellDelegate(Tpzcx *list)
        : QStyledItemDelegate(list)
        , m_list(list)
    {}

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Shading is decided for each row by asking the list, which reads that row's hh value.
        if (m_list->isShaded(index.row()))
            option->backgroundBrush = QApplication::palette().toolTipBase();
        const int column = index.column();
        if (column == Date) {
            option->text = index.data().toDate().toString(QStringLiteral("yyyy-MM-dd"));
        } else if (column == Debit || column == Credit) {
            // A value that does not parse is shown as a zero amount, which the display form leaves
            // blank.
            option->text = Money::parse(index.data().toString()).value_or(Money()).toDisplay();
            option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
        } else if (column == Reviewed || column == Posted) {
            option->features |= QStyleOptionViewItem::HasCheckIndicator;
            // Any nonzero flag counts as checked, and the number itself is not drawn.
            option->checkState = index.data().toInt() != 0 ? Qt::Checked : Qt::Unchecked;
            option->text.clear();
        }
    }

private:
    const Tpzcx *m_list;
};

} // namespace

Tpzcx::Tpzcx(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("pzcx"));
    setWindowTitle(QStringLiteral("凭证查询"));
    m_model = new RowSetModel(this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setModel(m_model);
    m_grid->setItemDelegate(new QueryCellDelegate(this));
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Nothing is edited in place here; Enter and a double click open the voucher instead.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->setDefaultSectionSize(22);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // The filter catches Enter on the grid before the view handles the key itself.
    m_grid->installEventFilter(this);
    connect(m_grid, &QTableView::doubleClicked, this, &Tpzcx::openVoucher);

    auto button = [this](const char *name, const QString &text, void (Tpzcx::*slot)()) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(button("btnCondition", QStringLiteral("查询条件"), &Tpzcx::editConditions));
    buttons->addWidget(button("btnQuery", QStringLiteral("查询"), &Tpzcx::openVoucher));
    buttons->addWidget(button("btnPrint", QStringLiteral("打印预览"), &Tpzcx::print));
    auto *back = new QPushButton(QStringLiteral("返回"), this);
    back->setObjectName(QStringLiteral("btnReturn"));
    back->setAutoDefault(false);
    connect(back, &QPushButton::clicked, this, &QWidget::close);
    buttons->addWidget(back);
    new QShortcut(QKeySequence(Qt::Key_Escape), this, this, &QWidget::close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    resize(960, 560);
}

Tpzcx *Tpzcx::showOnce()
{
    const auto create = [] { return new Tpzcx; };
    if (Frame *main = Frame::current()) {
        // This is checked before showOpenOnce, which creates the window when none is open, so the
        // on-top flag is restored only for a newly created window.
        const bool wasOpen = FormExists(QStringLiteral("pzcx"));
        QWidget *list = main->showOpenOnce(QStringLiteral("pzcx"), create);
        // Placing it as a window of the main window cleared the flag.
        if (!wasOpen) {
            list->setWindowFlag(Qt::WindowStaysOnTopHint, true);
            list->show();
        }
        return static_cast<Tpzcx *>(list);
    }
    // Without a main frame, the window is found by its object name or created, and it deletes
    // itself when closed.
    auto *list = static_cast<Tpzcx *>(FindForm(QStringLiteral("pzcx")));
    if (!list) {
        list = create();
        list->setAttribute(Qt::WA_DeleteOnClose);
    }
    list->show();
    list->raise();
    return list;
}

bool Tpzcx::runQuery(const VoucherQuery::Conditions &conditions)
{
    const Result<VoucherQuery::Pages> opened =
        VoucherQuery::Pages::open(Tdm1::current().ADOConnection1(), conditions);
    if (!opened) {
        ShowInfo(opened.message());
        return false;
    }
    m_conditions = conditions;
    // The fetch function shares ownership of the cursor, which keeps it alive for as long as the
    // model holds the function.
    auto pages = std::make_shared<VoucherQuery::Pages>(opened.value());
    // Only the first page is read now; the model calls the function with a row limit for each
    // later page.
    m_model->setRowSet(pages->next(RowSetModel::PageRows),
                       [pages](int limit) { return pages->next(limit); });
    layColumns();
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(0, Date));
    return true;
}

void Tpzcx::layColumns()
{
    QHeaderView *header = m_grid->horizontalHeader();
    // Every column is hidden first, so any model column not listed in Shown stays hidden.
    for (int column = 0; column < m_model->columnCount(); ++column)
        m_grid->setColumnHidden(column, true);
    int visual = 0;
    for (const auto &shown : Shown) {
        const int column = columnOf(shown.name);
        m_grid->setColumnHidden(column, false);
        m_grid->setColumnWidth(column, shown.width);
        // Each listed column is moved to the next visual slot, so the grid shows them in Shown's
        // order whatever their order in the model.
        header->moveSection(header->visualIndex(column), visual++);
    }
}

bool Tpzcx::isShaded(int row) const
{
    // Row 0 with hh 1 is shaded and a row with hh 2 is not, so the shading changes whenever the hh
    // value steps by one.
    return m_model->rowSet().value(row, VoucherCount).toInt() % 2 == 1;
}

bool Tpzcx::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Return and the keypad Enter both open the voucher, and the key is consumed so the view
        // does not also act on it.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            openVoucher();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Tpzcx::editConditions()
{
    // The condition window sends each confirmed set of conditions through runQuery, and the result
    // tells the window whether to close.
    Tpzcx1 conditions([this](const VoucherQuery::Conditions &chosen) { return runQuery(chosen); },
                      this);
    conditions.exec();
}

void Tpzcx::openVoucher()
{
    const int row = m_grid->currentIndex().row();
    // With no current row, as on an empty list, nothing is opened.
    if (row < 0)
        return;
    const RowSet &rows = m_model->rowSet();
    const VoucherKey key{rows.value(row, Year).toInt(), rows.value(row, Month).toInt(),
                         rows.value(row, Number).toInt()};
    AppContext.OpenVoucherYear = key.year;
    AppContext.OpenVoucherMonth = key.month;
    AppContext.OpenVoucherNo = key.number;
    // PickedCode is cleared so that only the form's own answer can match Modified afterwards.
    AppContext.PickedCode.clear();
    AppContext.FormMode = 2;
    {
        // The form sits in its own scope so it is destroyed before the list is read again.
        Tzw_kjpz form(this);
        form.exec();
    }
    if (AppContext.PickedCode == VoucherMessages::Modified)
        reread(key);
}

void Tpzcx::reread(const VoucherKey &opened)
{
    if (!runQuery(m_conditions))
        return;
    // Pages are fetched until the row set reaches the opened voucher or no rows remain, so a
    // voucher deep in the list can still be selected.
    while (!VoucherQuery::reaches(m_model->rowSet(), opened) && m_model->canFetchMore())
        m_model->fetchMore();
    const int row = VoucherQuery::rowOfVoucher(m_model->rowSet(), opened);
    // When the voucher is no longer listed, the selection stays on the first row that runQuery
    // chose.
    if (row < 0)
        return;
    const QModelIndex index = m_model->index(row, Date);
    m_grid->setCurrentIndex(index);
    m_grid->scrollTo(index);
}

void Tpzcx::print()
{
    if (m_model->rowCount() == 0)
        return;
    // The whole result is read first, so the preview gets every line and not only the pages loaded
    // so far.
    m_model->fetchAll();
    AppContext.PrintTemplate = QStringLiteral("rpt02");
    AppContext.PrintKind = 0;
    Tprintform::Execute(m_model, m_grid, this);
}
