#include "ui/voucher/voucherscreens.h"

#include "core/context/appcontext.h"
#include "ui/app/frame.h"
#include "ui/voucher/tpzcx1.h"
#include "ui/voucher/tzw_kjpz.h"

void registerVoucherScreens(Frame &frame)
{
    frame.setScreen(QStringLiteral("mnPzNew"), [&frame] {
        AppContext.FormMode = 1;
        Tzw_kjpz form(frame.widget());
        form.exec();
    });
    frame.setScreen(QStringLiteral("N71"), [&frame] { Tpzcx1::showOnce(frame.widget()); });
}
