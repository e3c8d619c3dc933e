/*
 * Shows the review list of one month and runs the review actions on it. The list is read in pages
 * through ReviewService into m_list and shown by ReviewListModel. readList starts a new list and
 * shows its first 200 lines. readPage then appends 5000 lines at a time from zero-delay timer
 * callbacks until the list is complete. finishReading reads the rest at once, before any action
 * that needs every line. Single review opens the voucher screen through AppContext and reads the
 * month again when that screen reports a change.
 */
#include "ui/period/tpzsh.h"

#include "core/context/appcontext.h"
#include "core/context/tdm1.h"
#include "core/voucher/voucherservice.h"
#include "ui/ledger/tprintform.h"
#include "ui/period/reviewlistmodel.h"
#include "ui/period/tpzsh1.h"
#include "ui/voucher/tzw_kjpz.h"
#include "ui/widgets/messages.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <limits>

Tpzsh::Tpzsh(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("pzsh"));
    setWindowTitle(QStringLiteral("凭证审核"));
    m_model = new ReviewListModel(this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->setDefaultSectionSize(22);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    connect(m_grid, &QTableView::doubleClicked, this, &Tpzsh::reviewOne);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    const auto button = [this, buttons](const char *name, const char *text, void (Tpzsh::*slot)()) {
        auto *b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::fromLatin1(name));
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
    };
    button("btnBatch", "批量审核", &Tpzsh::batchReview);
    button("btnSingle", "单张审核", &Tpzsh::reviewOne);
    button("btnPrint", "打印凭证", &Tpzsh::print);
    button("btnCondition", "查询条件", &Tpzsh::askCondition);
    auto *back = new QPushButton(QStringLiteral("返回"), this);
    back->setObjectName(QStringLiteral("btnReturn"));
    connect(back, &QPushButton::clicked, this, &QWidget::close);
    buttons->addWidget(back);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);
    resize(900, 520);
}

ReviewService Tpzsh::service() const
{
    // The list state is held in m_list, so each call builds a fresh service from the current
    // connection and session.
    return ReviewService(Tdm1::current().ADOConnection1(), ReviewSession::fromAppContext());
}

namespace {

// Lines read before the window shows them, and further lines read at a time afterwards.
constexpr int FirstPage = 200;
constexpr int NextPage = 5000;

} // namespace

void Tpzsh::readList(int year, int month, bool onlyUnreviewed)
{
    const QSqlDatabase db = Tdm1::current().ADOConnection1();
    // Account names are loaded again with AppContext.LevelLen1 before the rows are built from
    // them.
    m_names.load(db, AppContext.LevelLen1);
    // startList replaces m_list, so a page timer still pending from an earlier list reads on into
    // this one.
    m_list = service().startList(year, month, onlyUnreviewed);
    service().readMore(m_list, FirstPage);
    m_model->setRowSet(m_list.rows(m_names));
    // Columns past ShownColumns carry data that the grid does not show.
    for (int column = ReviewListModel::ShownColumns; column < m_model->columnCount(); ++column)
        m_grid->setColumnHidden(column, true);
    // Widths in column order; if ShownColumns grows past nine, the extra columns get width 0.
    const int widths[ReviewListModel::ShownColumns] = {84, 56, 84, 170, 160, 40, 100, 100, 70};
    for (int column = 0; column < ReviewListModel::ShownColumns; ++column)
        m_grid->setColumnWidth(column, widths[column]);
    if (m_model->rowCount() > 0)
        m_grid->setCurrentIndex(m_model->index(0, 0));
    // A zero-delay timer lets the window paint the first page before the next one is read.
    if (!m_list.complete)
        QTimer::singleShot(0, this, [this] { readPage(NextPage); });
}

void Tpzsh::readPage(int limit)
{
    if (m_list.complete)
        return;
    const int first = int(m_list.lines.size());
    service().readMore(m_list, limit);
    m_model->appendRows(m_list.rows(m_names, first));
    // A page of 5000 that leaves the list incomplete schedules the next page; the INT_MAX limit of
    // finishReading never schedules another.
    if (!m_list.complete && limit < std::numeric_limits<int>::max())
        QTimer::singleShot(0, this, [this] { readPage(NextPage); });
}

void Tpzsh::finishReading()
{
    readPage(std::numeric_limits<int>::max());
}

void Tpzsh::reread(int number)
{
    // The grid is not repainted row by row while the list is read again.
    m_grid->setUpdatesEnabled(false);
    // The same month and filter are read again from the values kept in m_list.
    readList(m_list.year, m_list.month, m_list.onlyUnreviewed);
    finishReading(); // the cursor goes back to the voucher wherever it stands
    // With number 0, the default, the search is skipped and the cursor stays on the first row;
    // otherwise the voucher's line with pzfl 1 is made current and scrolled into view.
    for (int row = 0; number != 0 && row < m_list.lines.size(); ++row) {
        if (m_list.lines.at(row).pzbh == number && m_list.lines.at(row).pzfl == 1) {
            m_grid->setCurrentIndex(m_model->index(row, 0));
            m_grid->scrollTo(m_model->index(row, 0));
            break;
        }
    }
    m_grid->setUpdatesEnabled(true);
}

void Tpzsh::batchReview()
{
    // Every line is read first, because batchReview works on the whole of m_list.
    finishReading();
    const Result<BatchReviewOutcome> outcome = service().batchReview(m_list, ConfirmNoDefault);
    // A failed outcome shows its message and leaves the list as it is.
    if (!outcome) {
        ShowInfo(outcome.message());
        return;
    }
    // An empty list is not read again and shows no outcome messages.
    if (m_list.lines.isEmpty())
        return;
    // The list is read again before the messages, so they appear over the updated list.
    reread();
    for (const QString &message : outcome->messages())
        ShowInfo(message);
}

void Tpzsh::reviewOne()
{
    const int row = m_grid->currentIndex().row();
    // The grid row indexes m_list.lines directly, so a row not yet read, or no row at all, opens
    // nothing.
    if (row < 0 || row >= m_list.lines.size())
        return;
    const VoucherLine &line = m_list.lines.at(row);
    const int number = line.pzbh;
    // FormMode 3 and the voucher's year, month and number are passed to the voucher screen through
    // AppContext; PickedCode is cleared so that only this visit can set it to Modified.
    AppContext.OpenVoucherYear = line.kjnf;
    AppContext.OpenVoucherMonth = line.kjyf;
    AppContext.OpenVoucherNo = number;
    AppContext.PickedCode.clear();
    AppContext.FormMode = 3;
    {
        Tzw_kjpz form(this);
        form.exec();
    }
    if (AppContext.PickedCode == VoucherMessages::Modified)
        reread(number);
}

void Tpzsh::print()
{
    // The print covers the whole list, so the lines not yet read are read first.
    finishReading();
    // The template reads the raw values, not the grid's formatted ones.
    RowSetModel rows(m_model->rowSet());
    AppContext.PrintTemplate = QStringLiteral("rpt68");
    AppContext.PrintKind = 0;
    Tprintform::Execute(&rows, nullptr, this);
}

void Tpzsh::askCondition()
{
    // The dialog hands the chosen month straight to readList, so confirming it replaces this
    // window's list.
    Tpzsh1 dialog(
        [this](int year, int month, bool onlyUnreviewed) { readList(year, month, onlyUnreviewed); },
        this);
    dialog.exec();
}

void Tpzsh::keyPressEvent(QKeyEvent *event)
{
    // Enter on a row opens its voucher, as a double click does.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        reviewOne();
        return;
    }
    // Other keys keep the default handling.
    QWidget::keyPressEvent(event);
}
