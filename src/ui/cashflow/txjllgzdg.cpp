/*
 * The cash-flow worksheet window. runQuery builds a row set from the chosen conditions and the
 * periods of the open books, hands it to the model, lays out the columns and selects the first
 * row. Each change of current row refills the lower grid from the stored split of that row's
 * voucher. The buttons work on the current row's voucher through AppContext: showVoucher and
 * splitVoucher write OpenVoucherYear, OpenVoucherMonth and OpenVoucherNo before opening their
 * modal forms, and print sets the print texts before handing the model and grid to the preview.
 * After a split, the list is rebuilt with the voucher's new flag.
 */
#include "ui/cashflow/txjllgzdg.h"

#include "core/cashflow/cashflowsplit.h"
#include "core/context/appcontext.h"
#include "core/context/tdm1.h"
#include "core/db/dberror.h"
#include "core/login/openbooks.h"
#include "core/rowset/rowsetmodel.h"
#include "ui/app/frame.h"
#include "ui/app/syspublicui.h"
#include "ui/cashflow/txjllcf.h"
#include "ui/cashflow/txjllgzdg1.h"
#include "ui/ledger/tprintform.h"
#include "ui/voucher/tzw_kjpz.h"
#include "ui/widgets/messages.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The current data module's connection; the worksheet query and every split read in this window go
// through it.
QSqlDatabase set()
{
    return Tdm1::current().ADOConnection1();
}

// The periods of the open books, as the worksheet's conditions are checked against them.
OpenBooks booksOfContext()
{
    OpenBooks books;
    books.startYear = AppContext.StartYear;
    books.startMonth = AppContext.StartMonth;
    books.curYear = AppContext.CurYear;
    books.curMonth = AppContext.CurMonth;
    return books;
}

// The columns of the core's list.
enum Column { Year, Month, Number, Line, Date, Code, Name, Summary, Split, Debit, Credit, Count };

// The grid from left to right, and the widths of its columns.
const struct
{
    // A column of the core's list, placed at the next visual position.
    Column column;
    // Width in pixels.
    int width;
} Shown[] = {{Date, 90},     {Number, 60}, {Code, 100},  {Name, 140},
             {Summary, 220}, {Split, 50},  {Debit, 110}, {Credit, 110}};

// Dates as yyyy-MM-dd, amounts with thousands separators and nothing for zero, 已拆分 as a check
// box, and the lines of every other voucher shaded.
class WorksheetCellDelegate : public QStyledItemDelegate
{
public:
    // Parented to the list so it is deleted with it; the list is kept to ask which rows are
    // shaded.
    explicit WorksheetCellDelegate(Txjllgzdg *list)
        : QStyledItemDelegate(list)
        , m_list(list)
    {}

protected:
    // The base fills the option from the model first, and the cases below only override its text,
    // alignment or check state. Shading is checked before the column cases, so it covers every
    // column of a shaded row.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (m_list->isShaded(index.row()))
            option->backgroundBrush = QApplication::palette().toolTipBase();
        const int column = index.column();
        if (column == Date) {
            option->text = index.data().toDate().toString(QStringLiteral("yyyy-MM-dd"));
        } else if (column == Debit || column == Credit) {
            // Text that doesn't parse as money is shown as a default Money, the same as zero.
            option->text = Money::parse(index.data().toString()).value_or(Money()).toDisplay();
            option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
        } else if (column == Split) {
            // The check box is only painted. Edits are switched off in the grid, so it can't be
            // toggled, and the text is cleared so the stored number isn't drawn beside the box.
            option->features |= QStyleOptionViewItem::HasCheckIndicator;
            option->checkState = index.data().toInt() != 0 ? Qt::Checked : Qt::Unchecked;
            option->text.clear();
        }
    }

private:
    const Txjllgzdg *m_list;
};

// Auto-default is off so that Enter in the window presses none of these buttons.
QPushButton *button(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

Txjllgzdg::Txjllgzdg(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint)
{
    // showOnce finds this window by this object name through FormExists and FindForm, so the two
    // must stay the same.
    setObjectName(QStringLiteral("xjllgzdg"));
    setWindowTitle(QStringLiteral("现金流量工作底稿"));

    m_yearLabel = new QLabel(this);
    m_yearLabel->setObjectName(QStringLiteral("Label3"));
    m_monthsLabel = new QLabel(this);
    m_monthsLabel->setObjectName(QStringLiteral("Label4"));
    auto *header = new QHBoxLayout;
    header->addWidget(new QLabel(QStringLiteral("会计年度："), this));
    header->addWidget(m_yearLabel);
    header->addSpacing(40);
    header->addWidget(new QLabel(QStringLiteral("期间："), this));
    header->addWidget(m_monthsLabel);
    header->addStretch();

    m_model = new RowSetModel(this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setModel(m_model);
    m_grid->setItemDelegate(new WorksheetCellDelegate(this));
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->setDefaultSectionSize(22);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // The selection model exists only once a model is set, so this connection has to follow
    // setModel. readSplit takes no arguments and ignores the row indexes of the signal.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &Txjllgzdg::readSplit);

    // Four read-only columns; readSplit fills them for the current voucher.
    m_split = new QTableWidget(0, 4, this);
    m_split->setObjectName(QStringLiteral("DBGrid2"));
    m_split->setHorizontalHeaderLabels({QStringLiteral("代码"), QStringLiteral("项目名称"),
                                        QStringLiteral("流入金额"), QStringLiteral("流出金额")});
    m_split->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_split->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_split->verticalHeader()->hide();
    m_split->verticalHeader()->setDefaultSectionSize(22);
    m_split->setColumnWidth(0, 90);
    m_split->setColumnWidth(1, 360);
    m_split->setColumnWidth(2, 130);
    m_split->horizontalHeader()->setStretchLastSection(true);

    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(m_grid);
    splitter->addWidget(m_split);
    // The voucher list gets three parts of the height for each part the split grid gets.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    // Each button is paired with its slot, so one loop connects them and places them in order.
    const std::pair<QPushButton *, void (Txjllgzdg::*)()> actions[] = {
        {button(this, "btnCondition", QStringLiteral("查询条件")), &Txjllgzdg::editConditions},
        {button(this, "btnShow", QStringLiteral("显示")), &Txjllgzdg::showVoucher},
        {button(this, "btnSplit", QStringLiteral("凭证拆分")), &Txjllgzdg::splitVoucher},
        {button(this, "btnPrint", QStringLiteral("打印")), &Txjllgzdg::print},
    };
    for (const auto &[b, slot] : actions) {
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
    }
    QPushButton *back = button(this, "btnReturn", QStringLiteral("返回"));
    connect(back, &QPushButton::clicked, this, &QWidget::close);
    buttons->addWidget(back);
    // Escape closes the window, the same as 返回.
    new QShortcut(QKeySequence(Qt::Key_Escape), this, this, &QWidget::close);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addWidget(splitter, 1);
    layout->addLayout(buttons);
    resize(1000, 620);
}

// With a main frame, the frame creates or reuses the window. Without one, an existing form of that
// name is reused. Otherwise a new one is made with WA_DeleteOnClose, so closing it frees it and
// the next call builds it again.
Txjllgzdg *Txjllgzdg::showOnce()
{
    const auto create = [] { return new Txjllgzdg; };
    if (Frame *main = Frame::current()) {
        // This is checked before showOpenOnce, because the form always exists once that call
        // returns.
        const bool wasOpen = FormExists(QStringLiteral("xjllgzdg"));
        QWidget *list = main->showOpenOnce(QStringLiteral("xjllgzdg"), create);
        // Placing it as a window of the main window cleared the flag.
        if (!wasOpen) {
            // The flag is set again only on first creation. Setting a window flag hides a widget,
            // so it is shown again.
            list->setWindowFlag(Qt::WindowStaysOnTopHint, true);
            list->show();
        }
        // The form under this name is the one that create built, so the cast holds.
        return static_cast<Txjllgzdg *>(list);
    }
    auto *list = static_cast<Txjllgzdg *>(FindForm(QStringLiteral("xjllgzdg")));
    if (!list) {
        list = create();
        list->setAttribute(Qt::WA_DeleteOnClose);
    }
    list->show();
    list->raise();
    return list;
}

// On a refusal, the message is shown and the previous list, labels and conditions stay as they
// were.
bool Txjllgzdg::runQuery(const CashFlowWorksheet::Conditions &conditions)
{
    const Result<RowSet> rows = CashFlowWorksheet::build(set(), booksOfContext(), conditions);
    if (!rows) {
        ShowInfo(rows.message());
        return false;
    }
    m_conditions = conditions;
    m_yearLabel->setText(CashFlowWorksheet::yearText(conditions));
    m_monthsLabel->setText(CashFlowWorksheet::monthsText(conditions));
    m_model->setRowSet(rows.value());
    layColumns();
    // Column Date is used because it is visible; column 0 is hidden by layColumns.
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(0, Date));
    // This is called directly because setCurrentIndex may not change the row, for example when row
    // 0 was already current. On an empty list there is no current voucher, and this empties the
    // lower grid.
    readSplit();
    return true;
}

// Every column is hidden first, then the Shown entries are shown and moved in order. For example,
// Date goes to visual 0 and Number to visual 1. The visual index is looked up anew on each move,
// because earlier moves shift the sections.
void Txjllgzdg::layColumns()
{
    QHeaderView *header = m_grid->horizontalHeader();
    for (int column = 0; column < m_model->columnCount(); ++column)
        m_grid->setColumnHidden(column, true);
    int visual = 0;
    for (const auto &shown : Shown) {
        m_grid->setColumnHidden(shown.column, false);
        m_grid->setColumnWidth(shown.column, shown.width);
        header->moveSection(header->visualIndex(shown.column), visual++);
    }
}

bool Txjllgzdg::isShaded(int row) const
{
    // Column Count holds a number per voucher, and odd numbers are shaded. Values 1, 1, 2, 3 shade
    // rows 0, 1 and 3, so every line of one voucher shares its shading.
    return m_model->rowSet().value(row, Count).toInt() % 2 == 1;
}

std::optional<VoucherKey> Txjllgzdg::currentVoucher() const
{
    const int row = m_grid->currentIndex().row();
    // With no current index, row is -1, so an empty list or an unselected grid gives no voucher.
    if (row < 0 || row >= m_model->rowCount())
        return std::nullopt;
    const RowSet &rows = m_model->rowSet();
    return VoucherKey{rows.value(row, Year).toInt(), rows.value(row, Month).toInt(),
                      rows.value(row, Number).toInt()};
}

void Txjllgzdg::readSplit()
{
    const std::optional<VoucherKey> key = currentVoucher();
    QList<CashFlowSplit::Row> rows;
    if (key) {
        // A database error is shown and leaves the list empty, so the lower grid is cleared rather
        // than left showing the previous voucher.
        try {
            rows = CashFlowSplit::stored(set(), *key);
        } catch (const DbError &error) {
            ShowInfo(error.message());
        }
    }
    // The row count is set to the new size and every cell gets a fresh item.
    m_split->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const CashFlowSplit::Row &row = rows.at(r);
        // The order matches the headers: code, name, inflow, outflow.
        const QString texts[] = {row.bm, row.mc, row.lrje.toDisplay(), row.lcje.toDisplay()};
        for (int c = 0; c < 4; ++c) {
            auto *item = new QTableWidgetItem(texts[c]);
            if (c >= 2)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_split->setItem(r, c, item);
        }
    }
}

void Txjllgzdg::editConditions()
{
    // Confirming in the modal dialog runs this query. When runQuery returns false, the dialog
    // stays open with the choices as entered.
    Txjllgzdg1 conditions(
        [this](const CashFlowWorksheet::Conditions &chosen) { return runQuery(chosen); }, this);
    conditions.exec();
}

void Txjllgzdg::showVoucher()
{
    const std::optional<VoucherKey> key = currentVoucher();
    if (!key)
        return;
    // The voucher form is handed the voucher through AppContext, so these are written before it is
    // built.
    AppContext.OpenVoucherYear = key->year;
    AppContext.OpenVoucherMonth = key->month;
    AppContext.OpenVoucherNo = key->number;
    AppContext.FormMode = 2;
    Tzw_kjpz form(this);
    form.exec();
}

void Txjllgzdg::splitVoucher()
{
    const std::optional<VoucherKey> key = currentVoucher();
    if (!key)
        return;
    AppContext.OpenVoucherYear = key->year;
    AppContext.OpenVoucherMonth = key->month;
    AppContext.OpenVoucherNo = key->number;
    {
        Txjllcf dialog(this);
        dialog.exec();
    }
    readSplit();
    // The list shows the voucher's new flag; the dialog wrote it to the books.
    const int flag = m_split->rowCount() > 0 || AppContext.DialogValue == 1 ? 1 : 0;
    const RowSet &old = m_model->rowSet();
    // The model's row set is read-only here, so a copy is built. Every line whose year, month and
    // number equal the key gets the flag, not only the current line.
    RowSet rows(old.columns());
    for (int r = 0; r < old.rowCount(); ++r) {
        QVariantList values = old.row(r);
        if (VoucherKey{values.at(Year).toInt(), values.at(Month).toInt(), values.at(Number).toInt()}
            == *key)
            values[Split] = flag;
        rows.appendRow(values);
    }
    // The current cell is remembered because setRowSet replaces the rows, and the same row and
    // column are selected again afterwards.
    const QModelIndex current = m_grid->currentIndex();
    m_model->setRowSet(rows);
    layColumns();
    m_grid->setCurrentIndex(m_model->index(current.row(), current.column()));
}

void Txjllgzdg::print()
{
    // With an empty list there is nothing to print, and AppContext is left unchanged.
    if (m_model->rowCount() == 0)
        return;
    AppContext.PrintTemplate = PrintFamily;
    AppContext.PrintKind = 2;
    AppContext.PrintText6 = QStringLiteral("会计年度");
    AppContext.PrintText7 = QStringLiteral("期间");
    // The labels carry the year and month texts of the last successful query.
    AppContext.PrintText1 = m_yearLabel->text();
    AppContext.PrintText2 = m_monthsLabel->text();
    Tprintform::Execute(m_model, m_grid, this);
}
