#include "ui/voucher/voucherscreens.h"

#include "core/context/appcontext.h"
#include "ui/app/frame.h"
#include "ui/voucher/tpzcx.h"
#include "ui/voucher/tpzcx1.h"
#include "ui/voucher/tzw_kjpz.h"

void registerVoucherScreens(Frame &frame)
{
    frame.setScreen(QStringLiteral("mnPzNew"), [&frame] {
        AppContext.FormMode = 1;
        Tzw_kjpz form(frame.widget());
        form.exec();
    });
    // The conditions of the menu entry fill the open query window, or a new one.
    frame.setScreen(QStringLiteral("N71"), [&frame] {
        Tpzcx1::showOnce(frame.widget(), [](const VoucherQuery::Conditions &conditions) {
            return Tpzcx::showOnce()->runQuery(conditions);
        });
    });
}
