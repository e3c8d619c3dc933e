/*
 * Shows one detail ledger or journal run through a single DetailLedgerModel in one of two stacked
 * grids: a plain amount grid and a foreign-currency grid with banded headers. setRun loads the
 * rows, picks the grid by run.foreign, fills the year and period labels and puts the cursor on the
 * first row. Enter in the shown grid, a double click or 显示凭证 opens the voucher of the current row
 * through AppContext. printRowSet prints a row set under the year and period headings. addButton
 * and addHeaderWidget let callers extend the button row and header.
 */
#include "ui/ledger/detailledgerwindow.h"

#include "core/context/appcontext.h"
#include "core/rowset/rowsetmodel.h"
#include "ui/ledger/detailledgermodel.h"
#include "ui/ledger/ledgerparts.h"
#include "ui/voucher/tzw_kjpz.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

using Column = DetailLedgerModel::Column;

namespace {

// Money columns, formatted the same way in both grids by makeGrid.
const QStringList AmountColumns = {"jfje", "dfje", "wbjf", "wbdf", "ye", "wbye"};

} // namespace

DetailLedgerWindow::DetailLedgerWindow(const QString &title, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint)
{
    setWindowTitle(title);
    m_model = new DetailLedgerModel(this);
    auto label = [this](const char *name) {
        auto *text = new QLabel(this);
        text->setObjectName(QString::fromLatin1(name));
        return text;
    };
    m_year = label("lbYear");
    m_period = label("lbPeriod");
    m_account = label("lbAccount");
    m_header = new QHBoxLayout;
    m_header->addWidget(new QLabel(QStringLiteral("会计年度：")));
    m_header->addWidget(m_year);
    m_header->addSpacing(20);
    m_header->addWidget(new QLabel(QStringLiteral("期间：")));
    m_header->addWidget(m_period);
    m_header->addSpacing(20);
    m_header->addWidget(new QLabel(QStringLiteral("科目：")));
    m_header->addWidget(m_account, 1);

    // Both grids share m_model, so one setRows updates both and only the stack decides which one
    // is visible.
    m_amountGrid = makeGrid("gridAmount", nullptr);
    showColumns(m_amountGrid, {"rq", "pzbh", "pzzy", "dfkm", "jfje", "dfje", "jhdmc", "ye"});
    // The banded header is installed in makeGrid before the grid gets its model.
    auto *bands = new BandedHeader(this);
    m_foreignGrid = makeGrid("gridForeign", bands);
    showColumns(m_foreignGrid, {"rq", "pzbh", "pzzy", "dfkm", "hl", "wbjf", "jfje", "wbdf", "dfje",
                                "jhdmc", "wbye", "ye"});
    // These captions replace the model's header text in the foreign grid. For example Wbjf reads
    // 外币 and Jfje reads 本位币 under the 借方金额 band.
    bands->setCaption(Column::Pzbh, QStringLiteral("编号"));
    for (int column : {Column::Wbjf, Column::Wbdf, Column::Wbye})
        bands->setCaption(column, QStringLiteral("外币"));
    for (int column : {Column::Jfje, Column::Dfje, Column::Ye})
        bands->setCaption(column, QStringLiteral("本位币"));
    // Twelve columns in 1024 pixels.
    const std::pair<int, int> widths[] = {{Column::Rq, 80},
                                          {Column::Pzbh, 44},
                                          {Column::Pzzy, 130},
                                          {Column::Dfkm, 80},
                                          {Column::Hl, 70}};
    // These override the widths makeGrid set for Rq, Pzbh and Pzzy, and size Dfkm and Hl.
    for (const auto &[column, width] : widths)
        m_foreignGrid->setColumnWidth(column, width);
    // The foreign grid's amount columns narrow from makeGrid's 110 to 90.
    for (int column : {Column::Wbjf, Column::Jfje, Column::Wbdf, Column::Dfje, Column::Wbye})
        m_foreignGrid->setColumnWidth(column, 90);
    // Each band spans a foreign and a home-currency column pair.
    bands->addBand({Column::Wbjf, Column::Jfje}, QStringLiteral("借方金额"));
    bands->addBand({Column::Wbdf, Column::Dfje}, QStringLiteral("贷方金额"));
    bands->addBand({Column::Wbye, Column::Ye}, QStringLiteral("余额"));
    m_grids = new QStackedWidget(this);
    // Stack index 0 is the amount grid and 1 the foreign grid; setRun switches between them by
    // widget.
    m_grids->addWidget(m_amountGrid);
    m_grids->addWidget(m_foreignGrid);

    m_buttons = new QHBoxLayout;
    // The stretch pushes every button to the right.
    m_buttons->addStretch();
    // Added before 返回 exists, so these three are appended in order after the stretch.
    addButton("btnQuery", QStringLiteral("查询条件"), [this] { showConditions(); });
    addButton("btnVoucher", QStringLiteral("显示凭证"), [this] { showVoucher(); });
    addButton("btnPrint", QStringLiteral("打印预览"), [this] { print(); });
    auto *back = new QPushButton(QStringLiteral("返回"), this);
    back->setObjectName(QStringLiteral("btnReturn"));
    // 返回 just closes the window.
    connect(back, &QPushButton::clicked, this, &QWidget::close);
    m_buttons->addWidget(back);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(m_header);
    layout->addWidget(m_grids, 1);
    layout->addLayout(m_buttons);
    resize(900, 560);
}

QTableView *DetailLedgerWindow::makeGrid(const char *name, BandedHeader *header)
{
    auto *grid = new QTableView(this);
    grid->setObjectName(QString::fromLatin1(name));
    // A null header keeps the table's default horizontal header.
    if (header)
        grid->setHorizontalHeader(header);
    grid->setModel(m_model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Fixed row height with row numbers hidden.
    grid->verticalHeader()->setDefaultSectionSize(22);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    formatColumns(grid, AmountColumns);
    grid->setColumnWidth(Column::Rq, 90);
    grid->setColumnWidth(Column::Pzbh, 64);
    grid->setColumnWidth(Column::Pzzy, 200);
    grid->setColumnWidth(Column::Jhdmc, 40);
    for (int column : {Column::Jfje, Column::Dfje, Column::Wbjf, Column::Wbdf, Column::Wbye})
        grid->setColumnWidth(column, 110);
    // The window filters every grid's key presses so Enter can open a voucher.
    grid->installEventFilter(this);
    connect(grid, &QAbstractItemView::doubleClicked, this, [this] { showVoucher(); });
    return grid;
}

bool DetailLedgerWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Only Enter in the visible grid is consumed; other keys, and keys in the hidden grid, go
        // on to the normal handling.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && watched == shownGrid()) {
            showVoucher();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QPushButton *DetailLedgerWindow::addButton(const char *name, const QString &text,
                                           std::function<void()> act)
{
    auto *button = new QPushButton(text, this);
    button->setObjectName(QString::fromLatin1(name));
    connect(button, &QPushButton::clicked, this, std::move(act));
    // Before 返回 once it is there.
    const int back = m_buttons->indexOf(findChild<QPushButton *>(QStringLiteral("btnReturn")));
    m_buttons->insertWidget(back >= 0 ? back : m_buttons->count(), button);
    return button;
}

void DetailLedgerWindow::addHeaderWidget(QWidget *widget)
{
    m_header->addWidget(widget);
}

QTableView *DetailLedgerWindow::shownGrid() const
{
    // The cast holds because the stack holds only the two grids.
    return static_cast<QTableView *>(m_grids->currentWidget());
}

void DetailLedgerWindow::setRun(Run run)
{
    // setRows also clears any account filter.
    m_model->setRows(std::move(run.rows));
    m_grids->setCurrentWidget(run.foreign ? m_foreignGrid : m_amountGrid);
    m_year->setText(run.yearText);
    m_period->setText(run.periodText);
    // rowCount counts loaded rows, so an empty run leaves no current cell.
    if (m_model->rowCount() > 0)
        shownGrid()->setCurrentIndex(m_model->index(0, Column::Pzzy));
}

void DetailLedgerWindow::showVoucher()
{
    // Without a current cell nothing opens.
    const QModelIndex current = shownGrid()->currentIndex();
    if (!current.isValid())
        return;
    const DetailLedger::Row &row = m_model->row(current.row());
    // Opening and total rows have no voucher behind them.
    if (!row.isVoucherLine() || row.number == 0)
        return;
    // The row's year, month and voucher number are left in AppContext, with PickedCode cleared and
    // FormMode 2, before the form is constructed.
    AppContext.OpenVoucherYear = row.year;
    AppContext.OpenVoucherMonth = row.month;
    AppContext.OpenVoucherNo = row.number;
    AppContext.PickedCode.clear();
    AppContext.FormMode = 2;
    Tzw_kjpz form(this);
    // Runs the voucher form modally over this window.
    form.exec();
}

void DetailLedgerWindow::printRowSet(const RowSet &rows, const QString &family)
{
    // An empty row set prints nothing.
    if (rows.rowCount() == 0)
        return;
    // A temporary model over the row set, living only for this print call; no grid is passed.
    RowSetModel printed(rows);
    printRows(
        &printed, nullptr, this, family, 2,
        {{QStringLiteral("会计年度"), m_year->text()}, {QStringLiteral("期间"), m_period->text()}});
}
