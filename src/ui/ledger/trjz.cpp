/*
 * Journal window over a DetailLedgerWindow run: setJournal labels it with the first filtered row's
 * account, print sends the filtered rows to rpt62, and conditions reopen the kept rjz1 dialog.
 */
#include "ui/ledger/trjz.h"

#include "ui/ledger/detailledgermodel.h"
#include "ui/ledger/ledgerparts.h"

#include <QDialog>
#include <QLabel>

Trjz::Trjz(QWidget *parent)
    : DetailLedgerWindow(QStringLiteral("日记帐"), parent)
{}

void Trjz::setJournal(Run run)
{
    setRun(std::move(run));
    m_account->setText(model()->filteredCount() > 0 ? model()->row(0).fullName : QString());
}

void Trjz::print()
{
    printRowSet(model()->filteredRowSet(), QStringLiteral("rpt62"));
}

void Trjz::showConditions()
{
    if (auto *dialog = qobject_cast<QDialog *>(findKeptDialog(QStringLiteral("rjz1"))))
        dialog->exec();
}
