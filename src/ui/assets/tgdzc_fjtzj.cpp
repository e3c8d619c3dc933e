/*
 * The reversal dialog: 确定 runs DepreciationRun::reverse for the current year and month through
 * runAndClose.
 */
#include "ui/assets/tgdzc_fjtzj.h"

#include "core/assets/depreciationrun.h"
#include "core/context/appcontext.h"
#include "ui/assets/assetgrid.h"
#include "ui/assets/runconfirm.h"

Tgdzc_fjtzj::Tgdzc_fjtzj(QWidget *parent)
    : QDialog(parent)
{
    placeRunDialog(this, QStringLiteral("gdzc_fjtzj"), QStringLiteral("反计提折旧"),
                   {QStringLiteral("只有本期已经作了计提折旧，才能进行反计提折旧。")},
                   [this] { confirm(); });
}

void Tgdzc_fjtzj::confirm()
{
    runAndClose(
        this,
        [] {
            const Result<int> done =
                DepreciationRun::reverse(AssetGrid::set(), AppContext.CurYear, AppContext.CurMonth);
            // Success shows ReverseDone and a failed Result its own message. A DbError thrown
            // inside shows ReverseFailed instead.
            return done ? DepreciationRun::ReverseDone : done.message();
        },
        DepreciationRun::ReverseFailed);
}
