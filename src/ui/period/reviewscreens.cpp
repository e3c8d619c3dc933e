#include "ui/period/reviewscreens.h"

#include "core/context/syspublic.h"
#include "core/context/tdm1.h"
#include "core/db/dberror.h"
#include "core/period/review.h"
#include "ui/app/frame.h"
#include "ui/app/syspublicui.h"
#include "ui/period/tcppzh.h"
#include "ui/period/tpzsh1.h"
#include "ui/voucher/tzw_kjpz.h"
#include "ui/widgets/messages.h"

namespace {

ReviewService reviewService()
{
    return ReviewService(Tdm1::current().ADOConnection1(), ReviewSession::fromAppContext());
}

// 反复核 of the current period.
void unreview()
{
    if (!ConfirmYesDefault(ReviewMessages::AskUnreview))
        return;
    Result<int> done = Refusal{};
    try {
        done = reviewService().unreview();
    } catch (const DbError &) {
        ShowInfo(ReviewMessages::UnreviewFailed);
        return;
    }
    if (!done) {
        ShowInfo(done.message());
        return;
    }
    ShowInfo(ReviewMessages::UnreviewDone);
    WriteOpLog(ReviewMessages::LogUnreviewed);
}

// 复核 on the voucher entry screen, on the voucher it shows.
bool reviewShownVoucher(QWidget *parent, const VoucherKey &)
{
    auto *form = qobject_cast<Tzw_kjpz *>(parent);
    if (!form)
        return false;
    if (VoucherService::is_pz_modified(form->voucher())) {
        ShowInfo(ReviewMessages::SaveFirst);
        return false;
    }
    const Status reviewed = reviewService().reviewVoucher(form->voucher(), ConfirmNoDefault);
    if (!reviewed)
        ShowInfo(reviewed.message());
    return reviewed.ok();
}

} // namespace

void registerReviewScreens(Frame &frame)
{
    Tzw_kjpz::reviewVoucher = reviewShownVoucher;
    frame.setScreen(QStringLiteral("mnPzFuhe"), [&frame] {
        const bool wasOpen = FormExists(QStringLiteral("pzsh1"));
        auto *selection = static_cast<Tpzsh1 *>(
            frame.showOpenOnce(QStringLiteral("pzsh1"), [] { return new Tpzsh1; }));
        if (!wasOpen)
            selection->centre();
    });
    frame.setScreen(QStringLiteral("N4"), unreview);
    frame.setScreen(QStringLiteral("N6"), [&frame] {
        Tcppzh dialog(frame.widget());
        dialog.exec();
    });
}
