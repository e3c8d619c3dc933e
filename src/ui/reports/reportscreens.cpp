/*
 * Binds the mnOutReport screen to an open-once Tbaobiao1 window named baobiao1.
 */
#include "ui/reports/reportscreens.h"

#include "ui/app/frame.h"
#include "ui/reports/tbaobiao1.h"

void registerReportScreens(Frame &frame)
{
    frame.setScreen(QStringLiteral("mnOutReport"), [&frame] {
        frame.showOpenOnce(QStringLiteral("baobiao1"), [] { return new Tbaobiao1; });
    });
}
