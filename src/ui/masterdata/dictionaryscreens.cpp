/*
 * Binds five menu entries of the frame to their dictionary screens. The opening balances entry
 * opens the year chooser through the frame's open-once lookup, so it stays non-modal and single.
 * The other four each build a dialog parented to the frame's widget and run it with exec, so the
 * handler returns only when that dialog closes.
 */
#include "ui/masterdata/dictionaryscreens.h"

#include "core/context/appcontext.h"
#include "ui/app/frame.h"
#include "ui/masterdata/tbmzdnew.h"
#include "ui/masterdata/tkmqc1.h"
#include "ui/masterdata/txmzd.h"
#include "ui/masterdata/tzw_wb.h"
#include "ui/masterdata/tzw_zy.h"

void registerDictionaryScreens(Frame &frame)
{
    // Each handler captures the frame by reference, so the frame has to stay alive for as long as
    // its registered handlers can be called.
    frame.setScreen(QStringLiteral("MenuItem20"), [&frame] {
        frame.showOpenOnce(QStringLiteral("kmqc1"), [] { return new Tkmqc1; });
    });
    frame.setScreen(QStringLiteral("MenuItem17"), [&frame] {
        // Only this entry sets AppContext.FormMode, and it does so before the dialog is built; the
        // other entries leave the value as they find it.
        AppContext.FormMode = 1;
        Tzw_zy dialog(frame.widget());
        dialog.exec();
    });
    frame.setScreen(QStringLiteral("MenuItem19"), [&frame] {
        Tzw_wb dialog(frame.widget());
        dialog.exec();
    });
    frame.setScreen(QStringLiteral("MenuItem21"), [&frame] {
        Tbmzdnew dialog(frame.widget());
        dialog.exec();
    });
    frame.setScreen(QStringLiteral("MenuItem22"), [&frame] {
        Txmzd dialog(frame.widget());
        dialog.exec();
    });
}
