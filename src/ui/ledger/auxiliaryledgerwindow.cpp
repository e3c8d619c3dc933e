/*
 * Shows one auxiliary ledger member's whole run, filtered to one department, project or account at
 * a time. setLedger stores the full row set and fills the selector from the run's entries. select
 * then copies the rows whose filter column matches the chosen entry's code into a fresh row set
 * and gives it to the base list window. layoutColumns picks the visible columns and widths, and
 * for summary members a 本期发生额 band over debit and credit. Names is indexed by the member's integer
 * value, so its order must follow the Member enum.
 */
#include "ui/ledger/auxiliaryledgerwindow.h"

#include "core/rowset/rowsetmodel.h"
#include "ui/ledger/ledgerparts.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>

using AuxiliaryLedger::Dimension;
using AuxiliaryLedger::Kind;
using AuxiliaryLedger::Member;

namespace {

// One name per member in Member order; each is also the stem of that member's conditions name.
const char *const Names[] = {"bmzz", "bmmx", "bmkmzz", "bmkmmx",
                             "xmzz", "xmmx", "xmkmzz", "xmkmmx"};

} // namespace

QString AuxiliaryLedgerWindow::windowName(Member member)
{
    return QString::fromLatin1(Names[int(member)]);
}

QString AuxiliaryLedgerWindow::conditionsName(Member member)
{
    // For example "bmzz" gives "bmzz1".
    return windowName(member) + QLatin1Char('1');
}

AuxiliaryLedgerWindow::AuxiliaryLedgerWindow(Member member, QWidget *parent)
    : LedgerListWindow(AuxiliaryLedger::info(member).title, conditionsName(member), parent)
    , m_member(member)
{
    const AuxiliaryLedger::MemberInfo &info = AuxiliaryLedger::info(member);
    addLabel(QStringLiteral("会计年度："), "lbYear");
    addLabel(QStringLiteral("期间："), "lbPeriod");
    addHeaderWidget(new QLabel(info.variable + QStringLiteral("："), this));
    m_selector = new QComboBox(this);
    m_selector->setObjectName(QStringLiteral("cbSelector"));
    m_selector->setMinimumWidth(200);
    addHeaderWidget(m_selector);
    m_name = new QLabel(this);
    m_name->setObjectName(QStringLiteral("lbSelected"));
    addHeaderWidget(m_name);
    // A change of the selector's index refilters through select; setLedger and select block this
    // signal while they change the combo themselves.
    connect(m_selector, &QComboBox::currentIndexChanged, this, &AuxiliaryLedgerWindow::select);
    if (info.kind == Kind::Summary) {
        // Set before the first rows come, so that the header is two rows high from the start.
        grid()->setHorizontalHeader(new BandedHeader(grid()));
    } else {
        // Only detail members get the 显示凭证 button and the double click, both routed to
        // showVoucher.
        connect(addButton("btnVoucher", QStringLiteral("显示凭证")), &QPushButton::clicked, this,
                &AuxiliaryLedgerWindow::showVoucher);
        connect(grid(), &QAbstractItemView::doubleClicked, this,
                &AuxiliaryLedgerWindow::showVoucher);
    }
}

QString AuxiliaryLedgerWindow::filterColumn() const
{
    const AuxiliaryLedger::MemberInfo &info = AuxiliaryLedger::info(m_member);
    // Account-keyed members filter on the account code; the others on the department or project
    // code.
    if (info.byAccount)
        return QStringLiteral("itembm");
    return info.dimension == Dimension::Department ? QStringLiteral("bmbm")
                                                   : QStringLiteral("xmbm");
}

void AuxiliaryLedgerWindow::setLedger(Run run)
{
    // m_all keeps every row of the run; the grid only ever receives filtered copies of it.
    m_all = std::move(run.rows);
    label(QStringLiteral("lbYear"))->setText(run.yearText);
    label(QStringLiteral("lbPeriod"))->setText(run.periodText);
    // With signals blocked, clearing and refilling the combo runs no intermediate select.
    const QSignalBlocker quiet(m_selector);
    m_selector->clear();
    m_name->clear();
    if (m_all.rowCount() == 0) {
        // An empty run clears the selector.
        setRows(RowSet(m_all.columns()));
        return;
    }
    // Each item shows "code-name" and keeps the bare code as its data, which select filters on.
    for (const AuxiliaryLedger::Entry &entry : std::as_const(run.entries))
        m_selector->addItem(entry.code + QLatin1Char('-') + entry.name, entry.code);
    // The entry of the first row's department, project or account.
    const int first = m_selector->findData(m_all.value(0, filterColumn()));
    // When the first row's code is not among the entries, findData gives -1 and the first entry is
    // chosen instead.
    select(std::max(first, 0));
}

void AuxiliaryLedgerWindow::select(int entry)
{
    // An out-of-range index, such as -1 from a cleared combo, leaves the shown rows unchanged.
    if (entry < 0 || entry >= m_selector->count())
        return;
    {
        // Sets the index without re-entering select through the signal.
        const QSignalBlocker quiet(m_selector);
        m_selector->setCurrentIndex(entry);
    }
    const QString text = m_selector->itemText(entry);
    // The name is the text after the first dash: "01-销售部" gives "销售部". Text without a dash is kept
    // whole, since indexOf returns -1 and mid starts at 0.
    m_name->setText(text.mid(text.indexOf(QLatin1Char('-')) + 1));
    const QString code = m_selector->itemData(entry).toString();
    const int column = m_all.column(filterColumn());
    RowSet shown(m_all.columns());
    // A linear pass over the whole run on each selection; matching rows keep their run order.
    for (int row = 0; row < m_all.rowCount(); ++row) {
        if (m_all.value(row, column).toString() == code)
            shown.appendRow(m_all.row(row));
    }
    setRows(std::move(shown));
}

void AuxiliaryLedgerWindow::layoutColumns()
{
    const AuxiliaryLedger::MemberInfo &info = AuxiliaryLedger::info(m_member);
    const bool dept = info.dimension == Dimension::Department;
    // The block's other key first: the account in the department's (project's) window, the
    // department (project) in the account's.
    const QStringList key = info.byAccount
                                ? (dept ? QStringList{"bmbm", "bmmc"} : QStringList{"xmbm", "xmmc"})
                                : QStringList{"itembm", "kmmc"};
    if (info.kind == Kind::Summary) {
        // Only 部门总帐 passes its hh column to formatColumns; every other member passes -1.
        formatColumns(grid(), {"qcye", "jfje", "dfje", "ye"},
                      m_member == Member::DeptSummary ? columnOf(model(), QStringLiteral("hh"))
                                                      : -1);
        showColumns(grid(), key + QStringList{"yf", "qcye", "jfje", "dfje", "jhdmc", "ye"});
        // The cast relies on the constructor having installed a BandedHeader for every summary
        // member.
        auto *header = static_cast<BandedHeader *>(grid()->horizontalHeader());
        header->addBand(
            {columnOf(model(), QStringLiteral("jfje")), columnOf(model(), QStringLiteral("dfje"))},
            QStringLiteral("本期发生额"));
        for (const char *name : {"qcye", "jfje", "dfje", "ye"})
            grid()->setColumnWidth(columnOf(model(), QString::fromLatin1(name)), 110);
        grid()->setColumnWidth(columnOf(model(), QStringLiteral("yf")), 50);
    } else {
        // Detail members have no opening-balance column and no band.
        formatColumns(grid(), {"jfje", "dfje", "ye"});
        showColumns(grid(), key + QStringList{"rq", "pzbh", "pzzy", "jfje", "dfje", "jhdmc", "ye"});
        // Nine columns in 900 pixels.
        grid()->setColumnWidth(columnOf(model(), QStringLiteral("rq")), 84);
        grid()->setColumnWidth(columnOf(model(), QStringLiteral("pzbh")), 44);
        grid()->setColumnWidth(columnOf(model(), QStringLiteral("pzzy")), 150);
        for (const char *name : {"jfje", "dfje", "ye"})
            grid()->setColumnWidth(columnOf(model(), QString::fromLatin1(name)), 100);
    }
    // The key's code and name columns, and the direction column, get the same widths in both
    // kinds.
    grid()->setColumnWidth(columnOf(model(), key.at(0)), 70);
    grid()->setColumnWidth(columnOf(model(), key.at(1)), 110);
    grid()->setColumnWidth(columnOf(model(), QStringLiteral("jhdmc")), 40);
    // The last visible column takes up whatever width is left.
    grid()->horizontalHeader()->setStretchLastSection(true);
}

void AuxiliaryLedgerWindow::print()
{
    const AuxiliaryLedger::MemberInfo &info = AuxiliaryLedger::info(m_member);
    // The printed headings take the year, period and selected name from the on-screen labels, so
    // they match what is shown.
    printRows(model(), grid(), this, info.family, 3,
              {{QStringLiteral("会计年度"), label(QStringLiteral("lbYear"))->text()},
               {QStringLiteral("期间"), label(QStringLiteral("lbPeriod"))->text()},
               {info.variable, m_name->text()}});
}
