/*
 * Binds menu component names to lambdas that open the calculator, the about dialog, the website,
 * the usage log, the operator list and the password dialog. Each lambda captures the frame by
 * reference, so the frame must outlive the menu actions that hold them.
 */
#include "ui/app/framescreens.h"

#include "core/context/tdm1.h"
#include "ui/app/frame.h"
#include "ui/app/syspublicui.h"
#include "ui/app/tabout.h"
#include "ui/app/tcalcu.h"
#include "ui/app/tsjlog.h"
#include "ui/login/tczyxx.h"
#include "ui/login/tmmxg.h"

#include <QWidget>

void registerFrameScreens(Frame &frame)
{
    frame.setScreen(QStringLiteral("N150"), [&frame] {
        frame.showOpenOnce(QStringLiteral("calcu"), [] { return new Tcalcu; });
    });
    frame.setScreen(QStringLiteral("N109"), [&frame] { (new Tabout(frame.widget()))->show(); });
    frame.setScreen(QStringLiteral("N1"), [] { Tabout::openWebSite(); });
    frame.setScreen(QStringLiteral("MenuItem67"), [&frame] {
        // 上机日志 stays on top and is centred on the screen, unlike the other open-once
        // windows.
        const bool wasOpen = FormExists(QStringLiteral("sjlog"));
        QWidget *log = frame.showOpenOnce(QStringLiteral("sjlog"), [] { return new Tsjlog; });
        // Flags and centring apply only to a newly created window; show() is called again because
        // changing a window flag hides a visible widget.
        if (!wasOpen) {
            log->setWindowFlag(Qt::WindowStaysOnTopHint, true);
            log->show();
            static_cast<Tsjlog *>(log)->centre();
        }
    });
    frame.setScreen(QStringLiteral("MenuItem65"), [&frame] {
        frame.showOpenOnce(QStringLiteral("czyxx"), [] { return new Tczyxx; });
    });
    frame.setScreen(QStringLiteral("MenuItem66"), [&frame] {
        // A modal dialog on the stack: exec blocks until it closes, and the dialog is destroyed
        // when the lambda returns.
        Tmmxg dialog(Tdm1::current().ADOConnection1(), frame.widget());
        dialog.exec();
    });
}
