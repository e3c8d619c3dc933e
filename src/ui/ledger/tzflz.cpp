/*
 * General ledger window on a LedgerListWindow: setLedger loads the rows and the year and period
 * labels, layoutColumns formats the amount columns and picks which columns show, and print passes
 * the two label texts as header values to template rpt18.
 */
#include "ui/ledger/tzflz.h"

#include "core/rowset/rowsetmodel.h"
#include "ui/ledger/ledgerparts.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableView>

Tzflz::Tzflz(QWidget *parent)
    : LedgerListWindow(QStringLiteral("总帐"), QStringLiteral("zflz1"), parent)
{
    addLabel(QStringLiteral("会计年度："), "lbYear");
    addLabel(QStringLiteral("期间："), "lbPeriod");
}

void Tzflz::setLedger(RowSet rows, const QString &yearText, const QString &periodText)
{
    setRows(std::move(rows));
    label(QStringLiteral("lbYear"))->setText(yearText);
    label(QStringLiteral("lbPeriod"))->setText(periodText);
}

void Tzflz::layoutColumns()
{
    // The three amount columns are formatted with the hh column's index passed along; only the
    // listed columns stay visible.
    formatColumns(grid(), {"jfje", "dfje", "ye"}, columnOf(model(), QStringLiteral("hh")));
    showColumns(grid(), {"itembm", "kmmc", "yf", "pzzy", "jfje", "dfje", "jhdmc", "ye"});
    grid()->setColumnWidth(columnOf(model(), QStringLiteral("kmmc")), 180);
    for (const char *name : {"jfje", "dfje", "ye"})
        grid()->setColumnWidth(columnOf(model(), QString::fromLatin1(name)), 120);
    grid()->horizontalHeader()->setStretchLastSection(true);
}

void Tzflz::print()
{
    printRows(model(), grid(), this, QStringLiteral("rpt18"), 2,
              {{QStringLiteral("会计年度"), label(QStringLiteral("lbYear"))->text()},
               {QStringLiteral("期间"), label(QStringLiteral("lbPeriod"))->text()}});
}
