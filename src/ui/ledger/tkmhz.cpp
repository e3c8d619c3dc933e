/*
 * Shows a summary row set of debit and credit amounts per account, with the row count and the two
 * column totals in a footer under the grid. setSummary must run before print, because it stores
 * the voucher-number texts that print hands to the report together with the range label.
 */
#include "ui/ledger/tkmhz.h"

#include "core/db/money.h"
#include "core/rowset/rowsetmodel.h"
#include "report/reportformat.h"
#include "ui/ledger/ledgerparts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTableView>

Tkmhz::Tkmhz(QWidget *parent)
    : LedgerListWindow(QStringLiteral("科目汇总"), QStringLiteral("kmhz1"), parent)
{
    // An uncaptioned label, found later by its name lbRange; setSummary puts the range text in it.
    addLabel(QString(), "lbRange");
    auto footerLabel = [this](const char *name) {
        auto *text = new QLabel(this);
        text->setObjectName(QString::fromLatin1(name));
        text->setMinimumWidth(140);
        text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return text;
    };
    m_count = footerLabel("lbCount");
    // The count sits on the left before the stretch, while the two sums stay right-aligned at the
    // other end.
    m_count->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_debits = footerLabel("lbDebits");
    m_credits = footerLabel("lbCredits");
    footer()->addWidget(m_count);
    footer()->addStretch();
    footer()->addWidget(m_debits);
    footer()->addWidget(m_credits);
}

void Tkmhz::setSummary(RowSet rows, const QString &range, const QString &numberFrom,
                       const QString &numberTo)
{
    // The totals are summed while rows is still held here, before setRows takes it by move.
    Money debits, credits;
    for (int row = 0; row < rows.rowCount(); ++row) {
        debits += Money::fromSqlValue(rows.value(row, QStringLiteral("jfje")));
        credits += Money::fromSqlValue(rows.value(row, QStringLiteral("dfje")));
    }
    // For example, 12 rows give the caption followed by 12.
    m_count->setText(QStringLiteral("合计：%1").arg(rows.rowCount()));
    m_debits->setText(ReportFormat::apply(debits.toFixed(), ReportFormat::Amount));
    m_credits->setText(ReportFormat::apply(credits.toFixed(), ReportFormat::Amount));
    setRows(std::move(rows));
    label(QStringLiteral("lbRange"))->setText(range);
    m_numberFrom = numberFrom;
    // Kept only for printing; the window itself does not show the voucher numbers.
    m_numberTo = numberTo;
}

void Tkmhz::layoutColumns()
{
    formatColumns(grid(), {"jfje", "dfje"});
    // Only these four columns stay visible; the two amount columns were formatted just before.
    showColumns(grid(), {"itembm", "kmmc", "jfje", "dfje"});
    grid()->setColumnWidth(columnOf(model(), QStringLiteral("kmmc")), 200);
    grid()->setColumnWidth(columnOf(model(), QStringLiteral("jfje")), 140);
    grid()->setColumnWidth(columnOf(model(), QStringLiteral("dfje")), 140);
}

void Tkmhz::print()
{
    printRows(model(), grid(), this, QStringLiteral("rpt19"), 3,
              {{QStringLiteral("日期范围"), label(QStringLiteral("lbRange"))->text()},
               {QStringLiteral("起始凭证号"), m_numberFrom},
               {QStringLiteral("终止凭证号"), m_numberTo}});
}
