/*
 * Shows the 反结帐 notice and, on its button, asks Closing to reopen the previous period with the
 * shared connection and the session taken from AppContext. It then shows the outcome's message,
 * publishes the period and ends the dialog.
 */
#include "ui/period/tfymjz.h"

#include "core/context/tdm1.h"
#include "core/period/closing.h"
#include "ui/app/syspublicui.h"
#include "ui/widgets/messages.h"
#include "ui/widgets/noticedialog.h"

#include <QPushButton>

Tfymjz::Tfymjz(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("fymjz"));
    setWindowTitle(QStringLiteral("反结帐"));
    QPushButton *ok =
        placeNotice(this, QStringLiteral("memo"),
                    QStringLiteral("\n\n     反结帐是将会计期间恢复到结帐前状态，恢复之前\n\n"
                                   "  如有已登帐凭证，请使用反登帐恢复凭证登帐前状态。"));
    connect(ok, &QPushButton::clicked, this, &Tfymjz::confirm);
    resize(460, 220);
    ok->setFocus();
}

void Tfymjz::confirm()
{
    const ClosingResult result =
        Closing(Tdm1::current().ADOConnection1(), ClosingSession::fromAppContext()).reopen();
    ShowInfo(result.message);
    // The period is published when it moved or when the outcome reports it changed under this
    // dialog; only a move accepts, and every other outcome rejects.
    if (result.moved() || result.kind == ClosingResult::PeriodChanged)
        PublishCurrentPeriod(result.current);
    if (result.moved())
        accept();
    else
        reject();
}
