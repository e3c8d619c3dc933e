#pragma once

#include <QApplication>

// The application object of the program and of the screen tests. Screens call the core
// without catching its database errors: a DbError that leaves a slot or an event handler is
// caught here, on its way out through the event loop, and shown with ShowInfo; the program goes
// on with the window as the failed action left it. A screen catches a DbError itself only where
// it must do more than show the message (keep a voucher on screen, close a dialog, fall back).
class GuardedApplication : public QApplication
{
public:
    GuardedApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};
