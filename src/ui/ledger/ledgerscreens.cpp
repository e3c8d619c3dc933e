/*
 * Ties menu entry names of the frame to the conditions dialogs of the ledger screens. Each entry
 * looks its dialog up by object name among the kept top-level widgets and builds it under the
 * frame's widget only when none is found, then shows, raises and activates it without blocking.
 * The eight auxiliary ledgers share one dialog class told apart by member.
 */
#include "ui/ledger/ledgerscreens.h"

#include "ui/app/frame.h"
#include "ui/ledger/auxiliaryledgerdialog.h"
#include "ui/ledger/auxiliaryledgerwindow.h"
#include "ui/ledger/ledgerparts.h"
#include "ui/ledger/tdlz1.h"
#include "ui/ledger/tkmhz1.h"
#include "ui/ledger/tmxz1.h"
#include "ui/ledger/tphb1.h"
#include "ui/ledger/trjz1.h"
#include "ui/ledger/tzflz1.h"

namespace {

// A conditions dialog is created once under the main window and kept, hidden, between its
// showings, so that it keeps the last choice; it never blocks the main window.
template <typename Dialog>
void showConditions(Frame &frame, const QString &name)
{
    QWidget *dialog = findKeptDialog(name);
    if (!dialog) {
        dialog = new Dialog(frame.widget());
        // The name is how findKeptDialog finds it again; nothing here sets WA_DeleteOnClose, which
        // that lookup needs unset.
        dialog->setObjectName(name);
    }
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

} // namespace

void registerLedgerScreens(Frame &frame)
{
    // The lambdas keep a reference to the frame, which must outlive these registrations.
    frame.setScreen(QStringLiteral("mnPzKmTatal"),
                    [&frame] { showConditions<Tkmhz1>(frame, QStringLiteral("kmhz1")); });
    frame.setScreen(QStringLiteral("mnPzPingHeng"),
                    [&frame] { showConditions<Tphb1>(frame, QStringLiteral("phb1")); });
    frame.setScreen(QStringLiteral("N85"),
                    [&frame] { showConditions<Trjz1>(frame, QStringLiteral("rjz1")); });
    frame.setScreen(QStringLiteral("N86"),
                    [&frame] { showConditions<Tmxz1>(frame, QStringLiteral("mxz1")); });
    frame.setScreen(QStringLiteral("N87"),
                    [&frame] { showConditions<Tdlz1>(frame, QStringLiteral("dlz1")); });
    frame.setScreen(QStringLiteral("N88"),
                    [&frame] { showConditions<Tzflz1>(frame, QStringLiteral("zflz1")); });
    // The eight department and project ledgers, in the menu's order.
    const char *const auxiliary[] = {"N93", "N94", "N95", "N96", "N98", "N99", "N100", "N101"};
    for (const AuxiliaryLedger::Member member : AuxiliaryLedger::members()) {
        // The member's int value indexes the menu names, so members() must give values 0 to 7.
        frame.setScreen(QString::fromLatin1(auxiliary[int(member)]), [&frame, member] {
            const QString name = AuxiliaryLedgerWindow::conditionsName(member);
            QWidget *dialog = findKeptDialog(name);
            if (!dialog) {
                dialog = new AuxiliaryLedgerDialog(member, frame.widget());
                dialog->setObjectName(name);
            }
            dialog->show();
            dialog->raise();
            dialog->activateWindow();
        });
    }
}
