/*
 * Registers the menu entries of voucher review and renumbering and installs the 复核 hook of the
 * voucher entry screen. The selection window is created with a callback that opens or reuses the
 * one list window and reads the chosen month into it. Each action builds its ReviewService from
 * the current connection and the session taken from AppContext.
 */
#include "ui/period/reviewscreens.h"

#include "core/context/syspublic.h"
#include "core/context/tdm1.h"
#include "core/db/dberror.h"
#include "core/period/review.h"
#include "ui/app/frame.h"
#include "ui/app/syspublicui.h"
#include "ui/period/tcppzh.h"
#include "ui/period/tpzsh.h"
#include "ui/period/tpzsh1.h"
#include "ui/voucher/tzw_kjpz.h"
#include "ui/widgets/messages.h"

namespace {

// The review list of a month, in the one window (created when none is open).
void showReviewList(Frame &frame, int year, int month, bool onlyUnreviewed)
{
    QWidget *list = frame.showOpenOnce(QStringLiteral("pzsh"), [] { return new Tpzsh; });
    // The cast relies on the "pzsh" key only ever being created as a Tpzsh.
    static_cast<Tpzsh *>(list)->readList(year, month, onlyUnreviewed);
}

ReviewService reviewService()
{
    return ReviewService(Tdm1::current().ADOConnection1(), ReviewSession::fromAppContext());
}

// 反复核 of the current period.
void unreview()
{
    if (!ConfirmYesDefault(ReviewMessages::AskUnreview))
        return;
    // Starts as a refusal so the result holds a value before the try assigns it.
    Result<int> done = Refusal{};
    try {
        done = reviewService().unreview();
    } catch (const DbError &) {
        // A database error shows a fixed failure message rather than the error's text.
        ShowInfo(ReviewMessages::UnreviewFailed);
        return;
    }
    if (!done) {
        ShowInfo(done.message());
        return;
    }
    ShowInfo(ReviewMessages::UnreviewDone);
    // The log entry is written only after an unreview that succeeded.
    WriteOpLog(ReviewMessages::LogUnreviewed);
}

// 复核 on the voucher entry screen, on the voucher it shows.
bool reviewShownVoucher(QWidget *parent, const VoucherKey &)
{
    auto *form = qobject_cast<Tzw_kjpz *>(parent);
    // Called from any other window the hook does nothing and reports false; the voucher key is not
    // used.
    if (!form)
        return false;
    // A voucher with unsaved changes is not reviewed.
    if (VoucherService::is_pz_modified(form->voucher())) {
        ShowInfo(ReviewMessages::SaveFirst);
        return false;
    }
    // ConfirmNoDefault is the question the service asks the operator with.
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
        auto *selection =
            static_cast<Tpzsh1 *>(frame.showOpenOnce(QStringLiteral("pzsh1"), [&frame] {
                return new Tpzsh1([&frame](int year, int month, bool onlyUnreviewed) {
                    showReviewList(frame, year, month, onlyUnreviewed);
                });
            }));
        // Only a newly made window is centred; an open one keeps its place.
        if (!wasOpen)
            selection->centre();
    });
    frame.setScreen(QStringLiteral("N4"), unreview);
    frame.setScreen(QStringLiteral("N6"), [&frame] {
        Tcppzh dialog(frame.widget());
        dialog.exec();
    });
}
