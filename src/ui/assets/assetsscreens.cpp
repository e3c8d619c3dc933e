/*
 * Binds each fixed-asset menu component to the screen it opens. Depreciation, its reversal, the
 * voucher and workload entry run a database check first; a failed check shows its message through
 * allowed and opens nothing. Run, reversal, card and dictionary screens are modal and block until
 * closed. Voucher, workload and reduction windows open once and stay on top, and the five queries
 * go through AssetQueryWindow::open.
 */
#include "ui/assets/assetsscreens.h"

#include "core/assets/depreciationrun.h"
#include "core/assets/reductions.h"
#include "core/context/appcontext.h"
#include "ui/app/frame.h"
#include "ui/app/syspublicui.h"
#include "ui/assets/assetdictionaryscreens.h"
#include "ui/assets/assetgrid.h"
#include "ui/assets/assetqueryscreens.h"
#include "ui/assets/tgdzc_fjtzj.h"
#include "ui/assets/tgdzc_gzl.h"
#include "ui/assets/tgdzc_jc.h"
#include "ui/assets/tgdzc_jtzj.h"
#include "ui/assets/tgdzc_kp.h"
#include "ui/assets/tgdzc_zzpz.h"
#include "ui/widgets/messages.h"

#include <QWidget>

namespace {

// A failing check shows its message and opens nothing.
bool allowed(const Status &status)
{
    if (!status)
        ShowInfo(status.message());
    return status.ok();
}

template <typename Window>
void showOnTop(Frame &frame, const QString &name)
{
    // Checked before showOpenOnce, since afterwards the name exists. Only a window created now
    // gets the on-top flag and is shown; an open one is left as showOpenOnce leaves it.
    const bool wasOpen = FormExists(name);
    QWidget *window = frame.showOpenOnce(name, [] { return new Window; });
    if (!wasOpen) {
        window->setWindowFlag(Qt::WindowStaysOnTopHint, true);
        window->show();
    }
}

template <typename Dialog>
void showModal(Frame &frame)
{
    // Built on the stack under the frame's widget; exec blocks until it closes, and the dialog is
    // destroyed on return.
    Dialog dialog(frame.widget());
    dialog.exec();
}

} // namespace

void registerAssetScreens(Frame &frame)
{
    using namespace DepreciationRun;
    // Each lambda keeps frame by reference, so frame must outlive the screens it registers.
    frame.setScreen(QStringLiteral("MenuItem48"), [&frame] {
        if (allowed(canRun(AssetGrid::set(), AppContext.CurPeriod)))
            showModal<Tgdzc_jtzj>(frame);
    });
    frame.setScreen(QStringLiteral("MenuItem49"), [&frame] {
        if (allowed(DepreciationVoucher::canPropose(AssetGrid::set(), AppContext.CurYear,
                                                    AppContext.CurMonth)))
            showOnTop<Tgdzc_zzpz>(frame, QStringLiteral("gdzc_zzpz"));
    });
    frame.setScreen(QStringLiteral("MenuItem52"), [&frame] {
        if (allowed(
                AssetWorkload::canEnter(AssetGrid::set(), AppContext.CurYear, AppContext.CurMonth)))
            showOnTop<Tgdzc_gzl>(frame, QStringLiteral("gdzc_gzl"));
    });
    const std::pair<const char *, AssetQuery> queries[] = {
        {"MenuItem55", AssetQuery::DepreciationByDepartment},
        {"MenuItem56", AssetQuery::DepreciationByCategory},
        {"MenuItem57", AssetQuery::AssetsByDepartment},
        {"MenuItem58", AssetQuery::AssetsByCategory},
        {"MenuItem60", AssetQuery::Workload}};
    // query is captured by value, so each menu item keeps its own query after the loop.
    for (const auto &[component, query] : queries)
        frame.setScreen(QString::fromLatin1(component),
                        [&frame, query] { AssetQueryWindow::open(query, frame.widget()); });
    frame.setScreen(QStringLiteral("MenuItem50"), [&frame] {
        if (allowed(canReverse(AssetGrid::set(), AppContext.CurPeriod)))
            showModal<Tgdzc_fjtzj>(frame);
    });
    frame.setScreen(QStringLiteral("MenuItem53"), [&frame] { showModal<Tgdzc_kp>(frame); });
    frame.setScreen(QStringLiteral("MenuItem54"),
                    [&frame] { showOnTop<Tgdzc_jc>(frame, QStringLiteral("gdzc_jc")); });
    const std::pair<const char *, AssetDictionaries::Kind> dictionaries[] = {
        {"MenuItem59", AssetDictionaries::Kind::Categories},
        {"MenuItem61", AssetDictionaries::Kind::Methods},
        {"MenuItem62", AssetDictionaries::Kind::States}};
    for (const auto &[component, kind] : dictionaries)
        frame.setScreen(QString::fromLatin1(component), [&frame, kind] {
            AssetDictionaryList list(kind, frame.widget());
            list.exec();
        });
}
