/*
 * Shows the month's depreciation prompt and, on 确定, runs depreciation for AppContext's current
 * year and month, handing the outcome text to runAndClose.
 */
#include "ui/assets/tgdzc_jtzj.h"

#include "core/assets/depreciationrun.h"
#include "core/context/appcontext.h"
#include "ui/assets/assetgrid.h"
#include "ui/assets/runconfirm.h"

Tgdzc_jtzj::Tgdzc_jtzj(QWidget *parent)
    : QDialog(parent)
{
    placeRunDialog(this, QStringLiteral("gdzc_jtzj"), QStringLiteral("本月计提折旧"),
                   {QStringLiteral("执行此步工作以后，系统将根据固定资产卡片的有关数据，"),
                    QStringLiteral("自动计算本期应该折旧的折旧金额。"),
                    QStringLiteral("计提折旧之前，须对采用工作量折旧的固定资产进行本期"),
                    QStringLiteral("的工作量录入。")},
                   [this] { confirm(); });
}

void Tgdzc_jtzj::confirm()
{
    runAndClose(
        this,
        [] {
            // A successful Result maps to the fixed RunDone text and a failed one to its own
            // message; the run summary itself is not shown.
            const Result<DepreciationRun::RunSummary> done =
                DepreciationRun::run(AssetGrid::set(), AppContext.CurYear, AppContext.CurMonth);
            // Another workstation ran the month meanwhile.
            return done ? DepreciationRun::RunDone : done.message();
        },
        DepreciationRun::RunFailed);
}
