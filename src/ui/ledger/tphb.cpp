/*
 * Shows a trial balance: account code and name followed by four debit/credit pairs of amount
 * columns, each pair grouped under a band caption on a two-row header. layoutColumns relies on
 * Amounts listing the pairs as debit then credit in band order, and print passes on the year and
 * period labels that setBalance filled.
 */
#include "ui/ledger/tphb.h"

#include "core/rowset/rowsetmodel.h"
#include "ui/ledger/ledgerparts.h"

#include <QLabel>
#include <QTableView>

namespace {

// Pairs of debit then credit in the order of the four bands; band b uses indices 2b and 2b+1, so
// band 2 takes qmjf and qmdf.
const QStringList Amounts = {"qcjf", "qcdf", "bqjf", "bqdf", "qmjf", "qmdf", "bnjf", "bndf"};

} // namespace

Tphb::Tphb(QWidget *parent)
    : LedgerListWindow(QStringLiteral("试算平衡表"), QStringLiteral("phb1"), parent)
{
    addLabel(QStringLiteral("会计年度："), "lbYear");
    addLabel(QStringLiteral("期间："), "lbPeriod");
    // Set before the first rows come, so that the header is two rows high from the start.
    grid()->setHorizontalHeader(new BandedHeader(grid()));
}

void Tphb::setBalance(RowSet rows, const QString &yearText, const QString &monthText)
{
    setRows(std::move(rows));
    label(QStringLiteral("lbYear"))->setText(yearText);
    label(QStringLiteral("lbPeriod"))->setText(monthText);
}

void Tphb::layoutColumns()
{
    formatColumns(grid(), Amounts, columnOf(model(), QStringLiteral("hh")));
    // Code and name first, then the eight amount columns in Amounts order.
    showColumns(grid(), QStringList{"itembm", "kmmc"} + Amounts);
    // The static_cast holds because the constructor installed a BandedHeader on this grid.
    auto *header = static_cast<BandedHeader *>(grid()->horizontalHeader());
    header->setCaption(columnOf(model(), QStringLiteral("itembm")), QStringLiteral("科目编码"));
    header->setCaption(columnOf(model(), QStringLiteral("kmmc")), QStringLiteral("科目名称"));
    const char *const bands[] = {"期初余额", "本期发生", "期末余额", "本年累计"};
    for (int band = 0; band < 4; ++band) {
        const int debit = columnOf(model(), Amounts.at(band * 2));
        const int credit = columnOf(model(), Amounts.at(band * 2 + 1));
        header->setCaption(debit, QStringLiteral("借方"));
        header->setCaption(credit, QStringLiteral("贷方"));
        // Each band spans its own debit and credit columns, so band 0 spans qcjf and qcdf.
        header->addBand({debit, credit}, QString::fromUtf8(bands[band]));
        grid()->setColumnWidth(debit, 92);
        grid()->setColumnWidth(credit, 92);
    }
    // Room for the ten columns on a screen 1024 pixels wide.
    grid()->setColumnWidth(columnOf(model(), QStringLiteral("itembm")), 70);
    grid()->setColumnWidth(columnOf(model(), QStringLiteral("kmmc")), 120);
}

void Tphb::print()
{
    printRows(model(), grid(), this, QStringLiteral("rpt16"), 2,
              {{QStringLiteral("会计年度"), label(QStringLiteral("lbYear"))->text()},
               {QStringLiteral("期间"), label(QStringLiteral("lbPeriod"))->text()}});
}
