/*
 * A notice dialog for renumbering the vouchers of the current period. confirm builds a Renumbering
 * for AppContext's year and month, reports when there is no gap, otherwise asks with the first gap
 * and renumbers, showing the outcome. The dialog closes with accept in every case, also after a
 * declined question.
 */
#include "ui/period/tcppzh.h"

#include "core/context/appcontext.h"
#include "core/context/tdm1.h"
#include "core/period/renumbering.h"
#include "ui/widgets/messages.h"
#include "ui/widgets/noticedialog.h"

#include <QPushButton>

Tcppzh::Tcppzh(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("cppzh"));
    setWindowTitle(QStringLiteral("重排凭证号"));
    QPushButton *ok =
        placeNotice(this, QStringLiteral("Memo1"),
                    QStringLiteral("\n\n        凭证号重排只对当月凭证处理，如发现\n\n"
                                   "   凭证断号，自动将断点后凭证的凭证号向前顺延。"));
    connect(ok, &QPushButton::clicked, this, &Tcppzh::confirm);
    resize(420, 220);
}

void Tcppzh::confirm()
{
    const Renumbering renumbering(Tdm1::current().ADOConnection1(), AppContext.CurYear,
                                  AppContext.CurMonth);
    // An empty result means the month's numbers have no gap.
    const std::optional<int> gap = renumbering.firstGap();
    if (!gap) {
        ShowInfo(RenumberMessages::NoGap);
    } else if (ConfirmYesDefault(Renumbering::question(*gap))) {
        const Result<int> moved = renumbering.renumber();
        ShowInfo(moved ? RenumberMessages::Done : moved.message());
    }
    accept();
}
