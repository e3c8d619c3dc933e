/*
 * Lists the reviewed, not yet posted lines of the current period in a read-only grid, and posts
 * them. Posting supplies both the list and the post itself. Each call builds it from the shared
 * connection and the session in AppContext. A RowSetModel holds the rows and PostingListView
 * formats them for the grid. The list is read again on every show, before posting and after a
 * voucher is changed. showVoucher names the chosen voucher to the voucher screen through
 * AppContext and, on a reported change, reloads and puts the cursor back with locate.
 */
#include "ui/period/tpzjz.h"

#include "core/context/appcontext.h"
#include "core/context/tdm1.h"
#include "core/db/money.h"
#include "core/period/posting.h"
#include "core/rowset/rowsetmodel.h"
#include "core/voucher/voucherservice.h"
#include "ui/voucher/tzw_kjpz.h"
#include "ui/widgets/messages.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Column order of the rows linesToPost returns; Year, Month and Line are read by showVoucher and
// locate but hidden in the grid.
enum Column { Date, Number, Code, Name, Summary, Posted, Debit, Credit, Year, Month, Line };

// The list as the grid shows it: amounts grouped with two decimals and empty for zero, 登帐 as a
// check box, and the lines of odd-numbered vouchers on the tooltip colour so that neighbouring
// vouchers stand apart.
class PostingListView : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    // The raw value is always read as EditRole. Background, check state and alignment are answered
    // first, and any other role but display goes to the source. For display, an amount that Money
    // cannot parse is shown as a default Money, and a date appears as yyyy-MM-dd.
    QVariant data(const QModelIndex &index, int role) const override
    {
        const QVariant raw = QIdentityProxyModel::data(index, Qt::EditRole);
        const int column = index.column();
        // Colour goes by voucher number parity in every column: the lines of voucher 7 get the
        // tooltip base, those of voucher 8 the normal base.
        if (role == Qt::BackgroundRole)
            return number(index) % 2 == 1 ? QApplication::palette().toolTipBase()
                                          : QApplication::palette().base();
        if (role == Qt::CheckStateRole && column == Posted)
            return raw.toInt() == 1 ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::TextAlignmentRole && (column == Debit || column == Credit))
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        if (role != Qt::DisplayRole)
            return QIdentityProxyModel::data(index, role);
        // The check box alone shows 登帐, so that column has no text.
        if (column == Posted)
            return {};
        if (column == Debit || column == Credit)
            return Money::parse(raw.toString()).value_or(Money()).toDisplay();
        if (column == Date)
            return raw.toDate().toString(QStringLiteral("yyyy-MM-dd"));
        return raw;
    }

private:
    // The voucher number of the row, read from the source's Number column of the same row,
    // whatever column was asked.
    int number(const QModelIndex &index) const
    {
        return QIdentityProxyModel::data(index.siblingAtColumn(Number), Qt::EditRole).toInt();
    }
};

} // namespace

Tpzjz::Tpzjz(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("pzjz"));
    setWindowTitle(QStringLiteral("凭证记帐"));
    m_model = new RowSetModel(this);
    m_view = new PostingListView(this);
    m_view->setSourceModel(m_model);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setModel(m_view);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setTabKeyNavigation(false); // Tab goes on to the buttons
    m_grid->verticalHeader()->setDefaultSectionSize(22);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // A double click runs showVoucher, which acts on the grid's current row.
    connect(m_grid, &QTableView::doubleClicked, this, &Tpzjz::showVoucher);

    auto button = [this](const char *name, const QString &text, void (Tpzjz::*slot)()) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(button("btnPost", QStringLiteral("登帐"), &Tpzjz::post));
    buttons->addWidget(button("btnShow", QStringLiteral("显示凭证"), &Tpzjz::showVoucher));
    auto *back = new QPushButton(QStringLiteral("返回"), this);
    back->setObjectName(QStringLiteral("btnReturn"));
    connect(back, &QPushButton::clicked, this, &QWidget::close);
    buttons->addWidget(back);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("以下是当前会计月份复核过未登帐的凭证："), this));
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    resize(800, 480);
}

void Tpzjz::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The list is read afresh each time the window is shown, not only when it is built.
    reload();
}

void Tpzjz::reload()
{
    m_model->setRowSet(
        Posting(Tdm1::current().ADOConnection1(), PostingSession::fromAppContext()).linesToPost());
    for (int column : {Year, Month, Line})
        m_grid->setColumnHidden(column, true);
    m_grid->setColumnWidth(Date, 85);
    m_grid->setColumnWidth(Number, 55);
    m_grid->setColumnWidth(Code, 80);
    m_grid->setColumnWidth(Name, 150);
    m_grid->setColumnWidth(Summary, 150);
    m_grid->setColumnWidth(Posted, 40);
    m_grid->setColumnWidth(Debit, 100);
    // With no rows there is no index to make current.
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_view->index(0, Date));
}

void Tpzjz::post()
{
    // The list is read again first, so the empty check below sees what is unposted now, not what
    // was on screen.
    reload();
    // An empty list posts nothing and shows no message.
    if (m_model->rowCount() == 0)
        return;
    const PostingResult result =
        Posting(Tdm1::current().ADOConnection1(), PostingSession::fromAppContext()).post();
    if (result.kind == PostingResult::NothingToDo) // another workstation posted them meanwhile
        return reload();
    // Only a finished post reloads before the message; any other outcome leaves the list as it was
    // read.
    if (result.kind == PostingResult::Done)
        reload();
    // Error outcomes use the error caption; all others use the info caption.
    ShowMessage(result.isError() ? PostingMessages::ErrorCaption : PostingMessages::InfoCaption,
                result.message);
    // A NoBalanceRows outcome leaves the window open after its message; every other outcome closes
    // it.
    if (result.kind != PostingResult::NoBalanceRows)
        close();
}

void Tpzjz::showVoucher()
{
    const QModelIndex current = m_grid->currentIndex();
    if (!current.isValid())
        return;
    // Year, month and number come from the raw row set, not from the formatted view.
    const RowSet &rows = m_model->rowSet();
    const int year = rows.value(current.row(), Year).toInt();
    const int month = rows.value(current.row(), Month).toInt();
    const int number = rows.value(current.row(), Number).toInt();
    // The voucher to open is passed through the shared AppContext. FormMode 2 and a cleared
    // PickedCode are set before the screen is built. If PickedCode afterwards equals
    // VoucherMessages::Modified, the voucher was changed.
    AppContext.OpenVoucherYear = year;
    AppContext.OpenVoucherMonth = month;
    AppContext.OpenVoucherNo = number;
    AppContext.PickedCode.clear();
    AppContext.FormMode = 2;
    {
        Tzw_kjpz form(this);
        form.exec();
    }
    if (AppContext.PickedCode != VoucherMessages::Modified)
        return;
    // Updates are off while the list is reloaded and the voucher is located, so the grid repaints
    // once, with the cursor already in place.
    m_grid->setUpdatesEnabled(false);
    reload();
    locate(year, month, number);
    m_grid->setUpdatesEnabled(true);
}

void Tpzjz::locate(int year, int month, int number)
{
    const RowSet &rows = m_model->rowSet();
    // A linear search for the row with this year, month and number whose Line is 1; with no match
    // the current index is left unchanged.
    for (int row = 0; row < rows.rowCount(); ++row) {
        if (rows.value(row, Year).toInt() == year && rows.value(row, Month).toInt() == month
            && rows.value(row, Number).toInt() == number && rows.value(row, Line).toInt() == 1) {
            m_grid->setCurrentIndex(m_view->index(row, Date));
            return;
        }
    }
}
