/*
 * Binds menu entry names of the main frame to actions, each opening a modal dialog or a backup or
 * restore step parented to the frame's widget. Every lambda captures the frame by reference, so
 * the frame must outlive the screens registered on it.
 */
#include "ui/login/loginscreens.h"

#include "ui/app/frame.h"
#include "ui/login/backupactions.h"
#include "core/context/appcontext.h"
#include "core/context/homefolder.h"
#include "ui/app/syspublicui.h"
#include "ui/login/tfrmdblelete.h"
#include "ui/login/tlogin2.h"
#include "ui/login/tlogin3.h"
#include "ui/login/tztxx.h"

void registerLoginScreens(Frame &frame)
{
    frame.setScreen(QStringLiteral("MenuItem63"),
                    [&frame] { BackupActions::backup(frame.widget()); });
    frame.setScreen(QStringLiteral("MenuItem64"),
                    [&frame] { BackupActions::restore(frame.widget()); });
    frame.setScreen(QStringLiteral("MenuItem68"), [&frame] {
        Tztxx dialog(frame.widget());
        dialog.exec();
    });
    frame.setScreen(QStringLiteral("MenuItem69"), [&frame] {
        // Resetting to "0" first means the status bar is refreshed only when Tlogin2 itself sets
        // "1"; a "1" left over from an earlier dialog would otherwise trigger it.
        AppContext.DialogResult = QStringLiteral("0");
        Tlogin2 dialog(HomeFolder::current(), frame.widget());
        dialog.exec();
        if (AppContext.DialogResult == QLatin1String("1"))
            RefreshStatusBar();
    });
    // The new-set dialog here gets two empty strings, unlike the account-set dialog, which passes
    // the chosen set's code and name.
    frame.setScreen(QStringLiteral("mnNewZt"), [&frame] {
        Tlogin3 dialog(QString(), QString(), frame.widget());
        dialog.exec();
    });
    frame.setScreen(QStringLiteral("mnDelZt"), [&frame] {
        TfrmDbLelete dialog(frame.widget());
        dialog.exec();
    });
}
