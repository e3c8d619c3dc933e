/*
 * Wraps Qt's event dispatch so that a DbError thrown from any handler is shown as a message
 * instead of escaping the event loop.
 */
#include "ui/app/guardedapplication.h"

#include "core/db/dberror.h"
#include "ui/widgets/messages.h"

GuardedApplication::GuardedApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{}

bool GuardedApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const DbError &error) {
        ShowInfo(error.message());
        return false;
    }
}
