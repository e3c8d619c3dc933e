/*
 * Shows the multi-column ledger in the shared list window. setLedger builds a new column list and
 * row set for each run, sets their captions, shows the rows, lays the grid out again and fills the
 * year, period and account labels. 显示凭证 and a double click open the current row's voucher; print
 * passes the grid with the year and period labels as header texts.
 */
#include "ui/ledger/tdlz.h"

#include "core/rowset/rowsetmodel.h"
#include "ui/ledger/ledgerparts.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

Tdlz::Tdlz(QWidget *parent)
    : LedgerListWindow(QStringLiteral("多栏帐"), QStringLiteral("dlz1"), parent)
{
    addLabel(QStringLiteral("会计年度："), "lbYear");
    addLabel(QStringLiteral("期间："), "lbPeriod");
    addLabel(QStringLiteral("科目："), "lbAccount");
    connect(addButton("btnVoucher", QStringLiteral("显示凭证")), &QPushButton::clicked, this,
            &Tdlz::showVoucher);
    connect(grid(), &QAbstractItemView::doubleClicked, this, &Tdlz::showVoucher);
}

void Tdlz::setLedger(const MultiColumnLedger::Ledger &ledger, const QString &yearText,
                     const QString &periodText)
{
    m_layout = MultiColumnLedger::gridColumns(ledger);
    RowSet rows = MultiColumnLedger::toRowSet(ledger);
    // The captions of the run: 借方合计 or 借方, the columns' own names.
    for (const MultiColumnLedger::GridColumn &column : std::as_const(m_layout))
        rows.setCaption(column.field, column.caption);
    // On the very first run setRows also calls layoutColumns; the call below is what covers every
    // later run.
    setRows(std::move(rows));
    // Each run brings its own columns.
    layoutColumns();
    label(QStringLiteral("lbYear"))->setText(yearText);
    label(QStringLiteral("lbPeriod"))->setText(periodText);
    label(QStringLiteral("lbAccount"))->setText(ledger.fullName);
}

void Tdlz::layoutColumns()
{
    QStringList names, amounts;
    for (const MultiColumnLedger::GridColumn &column : std::as_const(m_layout)) {
        names << column.field;
        // Amount columns are the fields starting with d plus jfje and dfje; ye is added below as
        // an amount too.
        if (column.field.startsWith(QLatin1Char('d')) || column.field == QLatin1String("jfje")
            || column.field == QLatin1String("dfje"))
            amounts << column.field;
    }
    formatColumns(grid(), amounts + QStringList{"ye"});
    // Shows the run's fields in the run's order and hides every other model column.
    showColumns(grid(), names);
    const std::pair<const char *, int> widths[] = {
        {"rq", 80}, {"pzbh", 50}, {"pzzy", 140}, {"jhdmc", 36}, {"ye", 100}};
    for (const auto &[name, width] : widths)
        grid()->setColumnWidth(columnOf(model(), QString::fromLatin1(name)), width);
    for (const QString &name : std::as_const(amounts))
        grid()->setColumnWidth(columnOf(model(), name), 90);
    // The last shown column takes the width left over.
    grid()->horizontalHeader()->setStretchLastSection(true);
}

void Tdlz::print()
{
    printRows(model(), grid(), this, QStringLiteral("rpt46"), 2,
              {{QStringLiteral("会计年度"), label(QStringLiteral("lbYear"))->text()},
               {QStringLiteral("期间"), label(QStringLiteral("lbPeriod"))->text()}});
}
