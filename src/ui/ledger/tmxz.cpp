/*
 * Shows detail ledgers for several accounts in one window, filtering the shared model to the
 * account chosen in a combo box whose item data holds each account code. setLedger stores the run,
 * refills the selector with its signals blocked and then selects the first entry itself. print and
 * printAll differ only in taking the filtered rows or all rows, and in the report name.
 */
#include "ui/ledger/tmxz.h"

#include "core/context/tdm1.h"
#include "core/masterdata/accountcodes.h"
#include "ui/ledger/detailledgermodel.h"
#include "ui/ledger/ledgerparts.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QDialog>
#include <QLabel>
#include <QTableView>

Tmxz::Tmxz(QWidget *parent)
    : DetailLedgerWindow(QStringLiteral("三栏明细帐"), parent)
{
    m_selector = new QComboBox(this);
    m_selector->setObjectName(QStringLiteral("cbAccount"));
    m_selector->setMinimumWidth(220);
    addHeaderWidget(m_selector);
    // Any index change, by the user or by setCurrentIndex, refilters the model.
    connect(m_selector, &QComboBox::currentIndexChanged, this, &Tmxz::selectAccount);
    addButton("btnPrintAll", QStringLiteral("打印全部"), [this] { printAll(); });
}

void Tmxz::setLedger(const QList<DetailLedger::Account> &accounts, Run run)
{
    setRun(std::move(run));
    // Blocks currentIndexChanged while the list is cleared and refilled, so selectAccount does not
    // run on a half-built list; the explicit call below runs it once, still under the blocker.
    const QSignalBlocker quiet(m_selector);
    m_selector->clear();
    for (const DetailLedger::Account &account : accounts)
        m_selector->addItem(account.code + QLatin1Char('-') + account.name, account.code);
    selectAccount(0);
}

void Tmxz::selectAccount(int entry)
{
    // An empty selector or an index out of range leaves the current filter as it was.
    if (entry < 0 || entry >= m_selector->count())
        return;
    m_selector->setCurrentIndex(entry);
    const QString code = m_selector->itemData(entry).toString();
    model()->setAccountFilter(code);
    // An account without a block (只显示有发生) still shows its full name.
    m_account->setText(
        model()->filteredCount() > 0
            ? model()->row(0).fullName
            : AccountFullName(Tdm1::current().ADOConnection1(), code, CodeLevels::fromContext()));
    // Puts the current cell on the first row's Pzzy column whenever the model has rows.
    if (model()->rowCount() > 0)
        shownGrid()->setCurrentIndex(model()->index(0, DetailLedgerModel::Pzzy));
}

void Tmxz::print()
{
    printRowSet(model()->filteredRowSet(), QStringLiteral("rpt08"));
}

void Tmxz::printAll()
{
    printRowSet(DetailLedger::toRowSet(model()->allRows()), QStringLiteral("rpt04"));
}

void Tmxz::showConditions()
{
    // Shows the kept conditions dialog stored under "mxz1", if there is one; otherwise nothing
    // happens.
    if (auto *dialog = qobject_cast<QDialog *>(findKeptDialog(QStringLiteral("mxz1"))))
        dialog->show();
}
