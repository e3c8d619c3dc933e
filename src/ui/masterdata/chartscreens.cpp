/*
 * Binds the MenuItem18 entry to Tzw_kmzd::Execute with argument 1 over the frame's widget. The
 * lambda holds the frame by reference, so the frame must outlive the registration.
 */
#include "ui/masterdata/chartscreens.h"

#include "ui/app/frame.h"
#include "ui/masterdata/tzw_kmzd.h"

void registerChartScreens(Frame &frame)
{
    frame.setScreen(QStringLiteral("MenuItem18"),
                    [&frame] { Tzw_kmzd::Execute(1, frame.widget()); });
}
