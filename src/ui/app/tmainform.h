#pragma once

#include "ui/app/frame.h"
#include "ui/app/loginchain.h"

#include <QHash>
#include <QMainWindow>
#include <QTimer>

class QLabel;
class QToolButton;

// The main window: the menu of every function, the tool bar, the status bar, the login chain
// run when it is first shown, and the gating of the menu by the operator's rights. The screens
// behind the menu entries are registered by the program that makes the window.
class Tmainform : public QMainWindow, public Frame
{
    Q_OBJECT

public:
    static inline const QString Title = QStringLiteral("澜序财务系统 V3.0");

    explicit Tmainform(QWidget *parent = nullptr);
    ~Tmainform() override;

    void setLoginSteps(LoginSteps steps) { m_loginSteps = std::move(steps); }

    QWidget *widget() override { return this; }
    void setScreen(const QString &component, std::function<void()> open) override;
    QAction *action(const QString &component) const override { return m_actions.value(component); }
    void ApplyRights(const QSqlRecord &operatorRow) override;
    void refreshStatusBar() override;
    // Places a new window at the main window's left edge below its top.
    QWidget *showOpenOnce(const QString &name, const std::function<QWidget *()> &create) override;
    void closeWindow() override { close(); }

    QToolButton *toolButton(const QString &component) const;
    QString statusText(int panel) const;
    bool programEnded() const { return m_ended; }

    void runLoginChain(); // Timer1

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildMenu();
    void buildToolBar();
    void buildStatusBar();
    void buildBackground();
    void runMenuEntry(const QString &component);
    void endProgram();
    void placeNonModal(QWidget *window) const;

    QHash<QString, QAction *> m_actions;
    QHash<QString, std::function<void()>> m_screens;
    QLabel *m_panels[3] = {};
    QTimer m_timer1;
    LoginSteps m_loginSteps;
    bool m_adminEntriesLocked = false;
    bool m_loginStarted = false;
    bool m_ended = false;
};
