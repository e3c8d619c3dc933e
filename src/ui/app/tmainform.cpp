/*
 * Builds the main window from the menu table and the tool-button table, and keeps every menu and
 * entry action in m_actions under its component name, so that the rights, the tool buttons and the
 * always-hidden list all reach the same QAction. A menu entry runs the function registered for it
 * in m_screens, or shows a "later version" notice when none is registered. The first showing
 * starts a one-shot timer that runs the login chain: the server dialog and then the account-set
 * dialog. Each must leave AppContext.DialogResult other than "0", or the program ends. After both
 * succeed, the status bar and the payroll menu are refreshed.
 */
#include "ui/app/tmainform.h"

#include "core/context/appcontext.h"
#include "core/context/rights.h"
#include "core/context/syspublic.h"
#include "core/context/tdm1.h"
#include "core/db/dberror.h"
#include "core/login/accountsetsetup.h"
#include "ui/app/menutable.h"
#include "ui/widgets/messages.h"
#include "ui/app/syspublicui.h"

#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QSqlRecord>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Entries that the main window hides whatever the rights say: the payroll menu. 工作量录入 and
// 工作量查询 stay visible, or a card depreciated by units of workload could never be given one.
const QStringList AlwaysHidden = {QStringLiteral("MenuItem39")};

// One tool-bar button: its object name, its caption, the base name of its SVG under ":/icons/",
// and the component of the menu entry it repeats.
struct ToolButtonDef
{
    const char *component;
    const char *caption;
    const char *icon;
    const char *menuEntry; // nullptr: closes the main window
};

// The buttons appear on the bar in this array's order; the last one has no menu entry, so it
// closes the window.
const ToolButtonDef ToolButtons[] = {
    {"SpeedButton8", "凭证录入", "voucher-entry", "mnPzNew"},
    {"SpeedButton7", "凭证复核", "voucher-review", "mnPzFuhe"},
    {"SpeedButton4", "凭证登帐", "voucher-post", "mnPzDengzhang"},
    {"SpeedButton1", "月末结转", "month-close", "mnPzMonthReC"},
    {"SpeedButton9", "试算平衡", "trial-balance", "mnPzPingHeng"},
    {"SpeedButton2", "科目汇总", "account-summary", "mnPzKmTatal"},
    {"SpeedButton3", "会计报表", "reports", "mnOutReport"},
    {"SpeedButton5", "退出系统", "exit", nullptr},
};

// Fixed pixel widths of the three status panels: account set, accounting period, operator.
const int PanelWidths[3] = {300, 150, 150};

} // namespace

Tmainform::Tmainform(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("mainform"));
    setWindowTitle(Title);
    setWindowIcon(QIcon(QStringLiteral(":/icons/logo.svg")));
    buildMenu();
    buildToolBar();
    buildStatusBar();
    buildBackground();
    // This runs after buildMenu, because the action being hidden is only in m_actions once the
    // menus are built.
    for (const QString &component : AlwaysHidden)
        m_actions.value(component)->setVisible(false);

    m_timer1.setObjectName(QStringLiteral("Timer1"));
    // A 1 ms one-shot timer makes the login chain run from the event loop just after the window
    // appears, not inside showEvent.
    m_timer1.setInterval(1);
    m_timer1.setSingleShot(true);
    connect(&m_timer1, &QTimer::timeout, this, &Tmainform::runLoginChain);
    move(5, 10);
    resize(1000, 700);
}

Tmainform::~Tmainform() = default;

void Tmainform::buildMenu()
{
    for (const MenuDefinition &definition : mainMenu()) {
        QMenu *menu = menuBar()->addMenu(definition.caption);
        menu->setObjectName(definition.component);
        // A top-level menu's own action is stored as well, so rights or the hidden list can
        // disable or hide a whole menu at once.
        m_actions.insert(definition.component, menu->menuAction());
        for (const MenuEntry &entry : definition.entries) {
            // An entry with an empty component is a separator; it gets no action and no key in
            // m_actions.
            if (entry.component.isEmpty()) {
                menu->addSeparator();
                continue;
            }
            QAction *action = menu->addAction(entry.caption);
            action->setObjectName(entry.component);
            action->setVisible(!entry.hidden);
            // The component is copied so that the lambda keeps its own value after the loop moves
            // on.
            const QString component = entry.component;
            connect(action, &QAction::triggered, this,
                    [this, component] { runMenuEntry(component); });
            m_actions.insert(entry.component, action);
        }
    }
}

void Tmainform::buildToolBar()
{
    QToolBar *bar = addToolBar(QStringLiteral("工具栏"));
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setMovable(false);
    bar->setIconSize(QSize(32, 32));
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    for (const ToolButtonDef &def : ToolButtons) {
        auto *button = new QToolButton(bar);
        button->setObjectName(QString::fromLatin1(def.component));
        button->setText(QString::fromUtf8(def.caption));
        button->setIcon(QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(def.icon))));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setAutoRaise(true);
        button->setMinimumWidth(72);
        bar->addWidget(button);
        if (!def.menuEntry) {
            connect(button, &QToolButton::clicked, this, &QWidget::close);
            continue;
        }
        const QString component = QString::fromLatin1(def.menuEntry);
        // The action is looked up at click time, so the button follows whatever enabled state
        // ApplyRights has set since the bar was built.
        connect(button, &QToolButton::clicked, this, [this, component] {
            // A button repeats its menu entry, within the same rights.
            QAction *menuAction = m_actions.value(component);
            if (menuAction->isEnabled())
                menuAction->trigger();
            else
                ShowNoRight();
        });
    }
}

void Tmainform::buildStatusBar()
{
    for (int i = 0; i < 3; ++i) {
        m_panels[i] = new QLabel(this);
        m_panels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i + 1));
        m_panels[i]->setAlignment(Qt::AlignCenter);
        m_panels[i]->setFixedWidth(PanelWidths[i]);
        m_panels[i]->setFrameShape(QFrame::Panel);
        m_panels[i]->setFrameShadow(QFrame::Sunken);
        statusBar()->addWidget(m_panels[i]);
    }
}

void Tmainform::buildBackground()
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, QColor(0xf2, 0xf5, 0xf9));
    panel->setPalette(palette);
    auto *layout = new QVBoxLayout(panel);
    layout->addStretch();
    auto *logo = new QLabel(panel);
    logo->setPixmap(QIcon(QStringLiteral(":/icons/logo.svg")).pixmap(96, 96));
    logo->setAlignment(Qt::AlignCenter);
    layout->addWidget(logo);
    auto *name = new QLabel(QStringLiteral("澜序财务系统"), panel);
    QFont font = name->font();
    // Doubles the inherited point size, for example from 9 pt to 18 pt.
    font.setPointSize(font.pointSize() * 2);
    font.setBold(true);
    name->setFont(font);
    name->setAlignment(Qt::AlignCenter);
    name->setStyleSheet(QStringLiteral("color: #1f6fb2;"));
    layout->addWidget(name);
    layout->addStretch();
    setCentralWidget(panel);
}

void Tmainform::setScreen(const QString &component, std::function<void()> open)
{
    // Registering a component a second time replaces its earlier function.
    m_screens.insert(component, std::move(open));
}

void Tmainform::runMenuEntry(const QString &component)
{
    const MenuEntry *entry = findMenuEntry(component);
    // A component not in the menu table does nothing: it writes no log and opens no screen.
    if (!entry)
        return;
    // The operation is logged before the screen opens, and it is logged even when no screen is
    // registered yet.
    if (!entry->logText.isEmpty())
        WriteOpLog(entry->logText);
    // An unregistered component yields an empty std::function, which tests false and so leads to
    // the notice.
    if (const auto screen = m_screens.value(component))
        screen();
    else
        ShowInfo(QStringLiteral("「%1」将在后续版本中提供。").arg(entry->caption));
}

QWidget *Tmainform::showOpenOnce(const QString &name, const std::function<QWidget *()> &create)
{
    // A window that is already open is only brought forward; create is not called again.
    QWidget *window = FindForm(name);
    if (!window) {
        window = create();
        // Qt::Window keeps the child a separate top-level window owned by the main window.
        // WA_DeleteOnClose deletes it on close, so the next call finds nothing and creates a new
        // one.
        window->setParent(this, Qt::Window);
        window->setObjectName(name);
        window->setAttribute(Qt::WA_DeleteOnClose);
        // Placement happens only when the window is created, so a window the user has moved keeps
        // its place when it is shown again.
        placeNonModal(window);
    }
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

void Tmainform::placeNonModal(QWidget *window) const
{
    const QRect frame = frameGeometry();
    // For example, a main frame at (5,10) puts the new window at (5,60). A maximised 1920×1040
    // frame at (0,0) also resizes it to 1912×982.
    window->move(frame.left(), frame.top() + 50);
    if (isMaximized())
        window->resize(frame.width() - 8, frame.height() - 58);
}

void Tmainform::ApplyRights(const QSqlRecord &operatorRow)
{
    const QHash<QString, bool> states = Rights::menuStates(operatorRow);
    for (auto it = states.cbegin(); it != states.cend(); ++it) {
        // Only the components named in the states are touched; a key with no action is skipped.
        if (QAction *entry = m_actions.value(it.key()))
            entry->setEnabled(it.value());
    }
    // Creating and deleting account sets is the administrator's alone; once another operator
    // has logged in, the entries stay off for the rest of the run.
    if (operatorRow.value(QStringLiteral("id")).toInt() != 1)
        m_adminEntriesLocked = true;
    // Applied after the per-entry states, so these entries follow only the lock, whatever the
    // rights table says.
    for (const QString &component : Rights::administratorOnly())
        m_actions.value(component)->setEnabled(!m_adminEntriesLocked);
}

void Tmainform::refreshStatusBar()
{
    m_panels[0]->setText(QStringLiteral("公司(或帐套)：") + AppContext.SetName);
    m_panels[1]->setText(
        QStringLiteral("会计期间：%1年%2月").arg(AppContext.CurYear).arg(AppContext.CurMonth));
    m_panels[2]->setText(QStringLiteral("操作员：") + AppContext.OperatorName);
    // Hides the always-hidden entries again before the payroll check below decides the payroll
    // menu's visibility.
    for (const QString &component : AlwaysHidden)
        m_actions.value(component)->setVisible(false);
    // The payroll menu shows only in a set whose administrator turned payroll on.
    bool payroll = false;
    // Each condition is checked in turn, and the first false one stops the test. A DbError from
    // the query hides the payroll menu instead of breaking off the refresh.
    try {
        payroll = Tdm1::exists() && Tdm1::current().isSetConnected()
                  && AccountSetSetup::payrollEnabled(Tdm1::current().ADOConnection1());
    } catch (const DbError &) {
        payroll = false;
    }
    m_actions.value(QStringLiteral("MenuItem39"))->setVisible(payroll);
    setWindowTitle(Title + QStringLiteral("  "));
}

QToolButton *Tmainform::toolButton(const QString &component) const
{
    // Searches all descendants by object name; gives nullptr when no button has that name.
    return findChild<QToolButton *>(component);
}

QString Tmainform::statusText(int panel) const
{
    // Panels are numbered 1 to 3; any other number gives an empty string.
    return panel >= 1 && panel <= 3 ? m_panels[panel - 1]->text() : QString();
}

void Tmainform::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // The flag makes later showings, such as a restore after minimising, skip the login chain.
    if (!m_loginStarted) {
        m_loginStarted = true;
        m_timer1.start();
    }
}

void Tmainform::runLoginChain()
{
    m_timer1.stop();
    // A step that is not set leaves "0", so a missing server or account-set step ends the program.
    AppContext.DialogResult = QStringLiteral("0");
    if (m_loginSteps.serverDialog)
        m_loginSteps.serverDialog();
    if (AppContext.DialogResult == QLatin1String("0")) {
        endProgram();
        return;
    }
    AppContext.DialogResult = QStringLiteral("0");
    if (m_loginSteps.accountSetDialog)
        m_loginSteps.accountSetDialog();
    if (AppContext.DialogResult == QLatin1String("0")) {
        endProgram();
        return;
    }
    refreshStatusBar();
    // The login dialogs close within moments of each other and a window manager may leave no
    // window active, so that no key reaches the program until the user clicks.
    raise();
    activateWindow();
}

void Tmainform::endProgram()
{
    // Records that the login chain ended the program; programEnded() reports this.
    m_ended = true;
    close();
}
