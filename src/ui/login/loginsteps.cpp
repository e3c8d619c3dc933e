/*
 * Builds the login chain's two dialog steps as callbacks; each dialog is made only when its step
 * runs, parented to the current frame's widget or to none when there is no frame.
 */
#include "ui/login/loginsteps.h"

#include "ui/app/frame.h"
#include "ui/login/tfrmlogindb.h"
#include "ui/login/tfrmlogindbsel.h"

namespace {

QWidget *parentWindow()
{
    Frame *frame = Frame::current();
    return frame ? frame->widget() : nullptr;
}

} // namespace

LoginSteps loginSteps(const QString &home)
{
    LoginSteps steps;
    // home is captured by value, so the step stays valid after the caller's string is gone.
    steps.serverDialog = [home] {
        TfrmLoginDb dialog(home, parentWindow());
        dialog.exec();
    };
    steps.accountSetDialog = [] {
        TfrmLoginDbSel dialog(parentWindow());
        dialog.exec();
    };
    return steps;
}
