#pragma once

#include <QString>

#include <functional>

class QAction;
class QSqlRecord;
class QWidget;

// What screens and dialogs need of the program's main window, so that they do not depend on
// the window itself: its menu entries, its status bar, its rights gating and its placing of
// open-once windows. The main window is the one implementation; screens reach it through
// current() or are handed it when their menu entries are registered.
class Frame
{
public:
    // The frame of the running program; nullptr while there is none (dialogs under test).
    static Frame *current();

    // The window that parents the dialogs opened from the menu.
    virtual QWidget *widget() = 0;
    // What a menu entry opens; entries without one tell that their screen is not there yet.
    virtual void setScreen(const QString &component, std::function<void()> open) = 0;
    virtual QAction *action(const QString &component) const = 0;
    // Enables the menu entries the operator's rights allow (op_detail row).
    virtual void ApplyRights(const QSqlRecord &operatorRow) = 0;
    virtual void refreshStatusBar() = 0;
    // Shows the window of that component name, creating it only when none is open.
    virtual QWidget *showOpenOnce(const QString &name,
                                  const std::function<QWidget *()> &create) = 0;
    // Closes the main window, which ends the program.
    virtual void closeWindow() = 0;

protected:
    Frame();
    virtual ~Frame();
    Frame(const Frame &) = delete;
    Frame &operator=(const Frame &) = delete;
};
