#include "ui/app/syspublicui.h"

#include "core/context/appcontext.h"
#include "core/period/currentperiod.h"
#include "ui/app/frame.h"

#include <QApplication>
#include <QWidget>

QWidget *FindForm(const QString &name)
{
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        // A closed window is gone even before its deferred deletion runs; open-once windows
        // are shown for as long as they are open.
        if (window->objectName() == name && window->isVisible())
            return window;
    }
    return nullptr;
}

bool FormExists(const QString &name)
{
    return FindForm(name) != nullptr;
}

void RefreshStatusBar()
{
    if (Frame *main = Frame::current())
        main->refreshStatusBar();
}

void PublishCurrentPeriod(const BooksMonth &period)
{
    AppContext.CurYear = quint16(period.year);
    AppContext.CurMonth = quint16(period.month);
    AppContext.CurPeriod = period.number();
    RefreshStatusBar();
}
