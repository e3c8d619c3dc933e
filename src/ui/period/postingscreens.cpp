/*
 * Registers five menu entries of the period's posting work with the frame: the posting window and
 * the profit-and-loss transfer window are open-once windows under their keys, and unposting,
 * month-end closing and its reversal run as modal dialogs over the frame's widget.
 */
#include "ui/period/postingscreens.h"

#include "ui/app/frame.h"
#include "ui/app/syspublicui.h"
#include "ui/period/tfjz.h"
#include "ui/period/tfymjz.h"
#include "ui/period/tjzsy.h"
#include "ui/period/tymjz.h"
#include "ui/period/tpzjz.h"

#include <QWidget>

void registerPostingScreens(Frame &frame)
{
    frame.setScreen(QStringLiteral("mnPzDengzhang"), [&frame] {
        // Checked before showOpenOnce, since afterwards the form exists either way; only a newly
        // made window gets the hint.
        const bool wasOpen = FormExists(QStringLiteral("pzjz"));
        QWidget *window = frame.showOpenOnce(QStringLiteral("pzjz"), [] { return new Tpzjz; });
        // The frame makes it a window of its own, which drops the hint.
        if (!wasOpen) {
            window->setWindowFlag(Qt::WindowStaysOnTopHint, true);
            // Setting a window flag hides a widget in Qt, so it must be shown again.
            window->show();
        }
    });
    frame.setScreen(QStringLiteral("N83"), [&frame] {
        Tfjz dialog(frame.widget());
        dialog.exec();
    });
    frame.setScreen(QStringLiteral("N73"), [&frame] {
        const bool wasOpen = FormExists(QStringLiteral("jzsy"));
        QWidget *window = frame.showOpenOnce(QStringLiteral("jzsy"), [] { return new Tjzsy; });
        if (!wasOpen) {
            // The same as for the posting window: a new window gets the hint and is shown again.
            window->setWindowFlag(Qt::WindowStaysOnTopHint, true);
            window->show();
        }
    });
    frame.setScreen(QStringLiteral("mnPzMonthReC"), [&frame] {
        Tymjz dialog(frame.widget());
        dialog.exec();
    });
    frame.setScreen(QStringLiteral("N84"), [&frame] {
        Tfymjz dialog(frame.widget());
        dialog.exec();
    });
}
