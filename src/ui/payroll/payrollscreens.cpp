/*
 * Binds the payroll menu entries to their windows through Frame::setScreen. Salary entry and the
 * three table views first run Tgz_gzlr1 to choose a month. Its callback opens or reuses the named
 * window and points it at that month. The other screens open directly. Each window goes through
 * showOnTop, so it is created once and kept above the main window.
 */
#include "ui/payroll/payrollscreens.h"

#include "core/payroll/payrollmonth.h"
#include "ui/app/frame.h"
#include "ui/payroll/tgz_gzlr.h"
#include "ui/payroll/tgz_gzlr1.h"
#include "ui/payroll/tgz_gzt.h"
#include "ui/payroll/tgz_xmdy.h"
#include "ui/payroll/tgz_ygzd.h"
#include "ui/payroll/tgz_zzpz.h"

#include <QString>

namespace {

// A window opened once and kept on top (placing it below the main window clears the flag).
QWidget *showOnTop(Frame &frame, const QString &name, const std::function<QWidget *()> &create)
{
    // showOpenOnce gives the existing window of this name, or one made by create.
    QWidget *window = frame.showOpenOnce(name, create);
    // The flag is set only when it is missing, because setWindowFlag hides a visible window, which
    // the following show undoes.
    if (!window->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
        window->setWindowFlag(Qt::WindowStaysOnTopHint, true);
        window->show();
    }
    return window;
}

void openTable(Frame &frame, Tgz_gzt::Kind kind)
{
    // Each Kind has its own window name, so payslips, sheet and summary can be open side by side.
    Tgz_gzlr1 dialog(
        Tgz_gzt::beforeStartMessage(kind),
        [&frame, kind](PayrollMonth::Month month) {
            // The cast relies on the window under this name being made by the create lambda next
            // to it.
            auto *view = static_cast<Tgz_gzt *>(
                showOnTop(frame, Tgz_gzt::windowName(kind), [kind] { return new Tgz_gzt(kind); }));
            view->showMonth(month);
        },
        frame.widget());
    dialog.exec();
}

} // namespace

void registerPayrollScreens(Frame &frame)
{
    // The handlers capture frame by reference, so it must outlive every menu entry registered
    // here.
    frame.setScreen(QStringLiteral("MenuItem40"), [&frame] {
        Tgz_gzlr1 dialog(
            PayrollMonth::Messages::BeforeStart,
            [&frame](PayrollMonth::Month month) {
                auto *entry = static_cast<Tgz_gzlr *>(
                    showOnTop(frame, QStringLiteral("gz_gzlr"), [] { return new Tgz_gzlr; }));
                entry->openMonth(month);
            },
            frame.widget());
        dialog.exec();
    });
    frame.setScreen(QStringLiteral("MenuItem41"), [&frame] {
        showOnTop(frame, QStringLiteral("gz_zzpz"), [] { return new Tgz_zzpz; });
    });
    frame.setScreen(QStringLiteral("MenuItem42"),
                    [&frame] { openTable(frame, Tgz_gzt::Kind::Payslips); });
    frame.setScreen(QStringLiteral("MenuItem43"),
                    [&frame] { openTable(frame, Tgz_gzt::Kind::Sheet); });
    frame.setScreen(QStringLiteral("MenuItem44"),
                    [&frame] { openTable(frame, Tgz_gzt::Kind::Summary); });
    frame.setScreen(QStringLiteral("MenuItem45"), [&frame] {
        showOnTop(frame, QStringLiteral("gz_ygzd"), [] { return new Tgz_ygzd; });
    });
    frame.setScreen(QStringLiteral("MenuItem46"), [&frame] {
        showOnTop(frame, QStringLiteral("gz_xmdy"), [] { return new Tgz_xmdy; });
    });
}
