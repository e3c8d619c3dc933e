/*
 * Shows the 月末结帐 notice and, on its button, runs Closing::close with the shared connection and
 * session. When the result is AskUncarried, the user is asked before the closing goes on. The
 * outcome's message is shown and a moved or changed period is published. A move accepts the
 * dialog; otherwise it is rejected only when the result sets closeWindow.
 */
#include "ui/period/tymjz.h"

#include "core/context/tdm1.h"
#include "core/period/closing.h"
#include "ui/app/syspublicui.h"
#include "ui/widgets/messages.h"
#include "ui/widgets/noticedialog.h"

#include <QPushButton>

Tymjz::Tymjz(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ymjz"));
    setWindowTitle(QStringLiteral("月末结帐"));
    QPushButton *ok =
        placeNotice(this, QStringLiteral("memo"),
                    QStringLiteral("\n\n     结帐后不能再输入新的凭证，因此在结帐前,应将本期\n\n"
                                   "  编制的凭证全部登记入帐，同时各种成本费用帐户，也应\n\n"
                                   "  当在结帐前进行结转，并登记入帐。"));
    connect(ok, &QPushButton::clicked, this, &Tymjz::confirm);
    resize(460, 260);
    ok->setFocus();
}

void Tymjz::confirm()
{
    const Closing closing(Tdm1::current().ADOConnection1(), ClosingSession::fromAppContext());
    ClosingResult result = closing.close();
    if (result.kind == ClosingResult::AskUncarried) {
        if (!ConfirmNoDefault(result.message)) {
            reject();
            return;
        }
        // The second run passes true after the user's Yes; a No rejects the dialog without any
        // further message.
        result = closing.close(true);
    }
    ShowInfo(result.message);
    if (result.moved() || result.kind == ClosingResult::PeriodChanged)
        PublishCurrentPeriod(result.current);
    if (result.moved())
        accept();
    else if (result.closeWindow)
        reject();
}
