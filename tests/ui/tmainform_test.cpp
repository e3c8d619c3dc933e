/*
 * Drives the real main window, its menu actions and the startup helpers against a freshly created
 * account set. SetUp opens the master and set databases, fixes the period and adds operator 2, who
 * holds all twenty rights. logIn then does what the account-set dialog would do: it opens the
 * books for an operator, fills the global AppContext, applies that operator's row of rights to the
 * form and refreshes the status bar. Rights are read only at that moment, so tests change
 * op_detail before calling logIn. TearDown closes every top-level window and resets AppContext, so
 * no window or global state carries into the next test.
 */
#include "testbooks.h"

#include "screentesting.h"

#include "core/context/appcontext.h"
#include "core/context/singleinstanceguard.h"
#include "core/context/tdm1.h"
#include "core/db/sql.h"
#include "core/login/openbooks.h"
#include "ui/app/menutable.h"
#include "ui/widgets/messages.h"
#include "ui/app/startup.h"
#include "ui/app/syspublicui.h"
#include "ui/app/tmainform.h"
#include "ui/screens.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QFileDialog>
#include <QMessageBox>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>

// A main window over a fresh account set with its period set to March 2008, and login steps
// that stand in for the login dialogs.
class MainFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Resetting the global context first keeps an earlier login from leaking into this test.
        AppContext = AppContextRecord();
        m_set = m_books.createSet(QStringLiteral("测试帐套"));
        m_dm.connectMaster(m_books.settings().prefix());
        m_dm.connectSet(m_books.settings().prefix(), m_set.code);
        // Sets qykjnf/qykjyf to 2008/1 and kjnf/kjyf to 2008/3. The status bar later reads
        // 2008年3月, which matches the second pair.
        Sql::exec(db(), QStringLiteral("update ztInfo set qykjnf=2008,qykjyf=1,kjnf=2008,kjyf=3"));
        // Operator 2 has an empty password and starts with no rights until the loop below grants
        // them.
        Sql::exec(db(),
                  QStringLiteral("insert into op_detail (id,name,password) values (2,'李四','')"));
        // Grants bz1 through bz20 one column at a time, so operator 2 starts with every right.
        // Tests clear single columns to withhold one right.
        for (int i = 1; i <= 20; ++i)
            Sql::exec(db(), QStringLiteral("update op_detail set bz%1=1 where id=2").arg(i));
    }
    void TearDown() override
    {
        // Takes the list before closing anything, because closing can change the set of top-level
        // widgets.
        const QList<QWidget *> windows = QApplication::topLevelWidgets();
        for (QWidget *window : windows)
            window->close();
        // The short wait lets pending close events run before the context is cleared.
        QTest::qWait(1);
        AppContext = AppContextRecord();
    }

    // All fixture SQL runs on this connection of m_dm, which SetUp opens.
    QSqlDatabase db() const { return m_dm.ADOConnection1(); }

    // Stand-in for the account-set dialog: the operator given logs in.
    void logIn(Tmainform &form, int operatorId)
    {
        // If the open fails, ASSERT_TRUE returns from this helper only. The calling test goes on
        // with no one logged in.
        const Result<OpenBooks> books = BooksLogin::open(db(), m_set, operatorId);
        ASSERT_TRUE(books.ok());
        AppContext.fillFrom(books.value());
        // Rights come from the operator row as it is now. A later change to op_detail takes effect
        // only at the next logIn.
        form.ApplyRights(books->operatorRow);
        RefreshStatusBar();
        // Marks the dialog as accepted. The chain test shows that a step which leaves this unset
        // ends the program.
        AppContext.DialogResult = QStringLiteral("1");
    }

    // Owns the test books; their settings prefix names both databases connected in SetUp.
    TestBooks m_books;
    AccountSet m_set;
    Tdm1 m_dm;
};

TEST_F(MainFormTest, ShowingTheWindowRunsTheLoginChain)
{
    Tmainform form;
    registerScreens(form);
    QStringList steps;
    // The steps stand in for the server dialog and the account-set dialog, which run in that order
    // once the window is shown. Each step records its name, so the wait can count them.
    form.setLoginSteps({[&] {
                            steps << "server";
                            AppContext.DialogResult = "1";
                        },
                        [&] {
                            steps << "set";
                            logIn(form, 1);
                        }});
    form.show();
    // The chain starts from show(), so the test lets events run instead of calling the steps
    // directly.
    ASSERT_TRUE(waitFor([&] { return steps.size() == 2; }));
    EXPECT_FALSE(form.programEnded());
    // Status fields 1 to 3 are filled by RefreshStatusBar in logIn: the set name, the period from
    // SetUp, and operator 1's name.
    EXPECT_EQ(form.statusText(1), QStringLiteral("公司(或帐套)：测试帐套"));
    EXPECT_EQ(form.statusText(2), QStringLiteral("会计期间：2008年3月"));
    EXPECT_EQ(form.statusText(3), QStringLiteral("操作员：管理员"));
    // The title keeps two trailing spaces and is compared exactly.
    EXPECT_EQ(form.windowTitle(), QStringLiteral("澜序财务系统 V3.0  "));
}

TEST_F(MainFormTest, LeavingALoginDialogEndsTheProgram)
{
    {
        Tmainform form;
        registerScreens(form);
        bool setDialogShown = false;
        // The first step leaves DialogResult unset, so the chain stops at the server dialog and
        // never runs the set step.
        form.setLoginSteps({[] {}, [&] { setDialogShown = true; }});
        form.show();
        ASSERT_TRUE(waitFor([&] { return form.programEnded(); }));
        EXPECT_FALSE(setDialogShown);
        EXPECT_FALSE(form.isVisible());
    }
    {
        Tmainform form;
        registerScreens(form);
        // This time the server step is accepted, but the set step returns without logging in,
        // which also ends the program.
        form.setLoginSteps({[] { AppContext.DialogResult = "1"; }, [] {}});
        form.show();
        ASSERT_TRUE(waitFor([&] { return form.programEnded(); }));
        EXPECT_FALSE(form.isVisible());
    }
}

TEST_F(MainFormTest, RightsEnableTheMenuAndTheToolBar)
{
    // Withholds three rights from operator 2 before logging in, since rights are read at login.
    Sql::exec(db(), QStringLiteral("update op_detail set bz13=0, bz4=0, bz1=0 where id=2"));
    Tmainform form;
    registerScreens(form);
    logIn(form, 2);
    EXPECT_FALSE(form.action("MenuItem18")->isEnabled()) << "科目字典维护 needs bz13";
    EXPECT_FALSE(form.action("MenuItem22")->isEnabled());
    EXPECT_FALSE(form.action("mnPzDengzhang")->isEnabled());
    EXPECT_FALSE(form.action("mnPzNew")->isEnabled());
    // Withholding voucher entry also records "0" in the global context, where other screens can
    // read it.
    EXPECT_EQ(AppContext.CanEnterVouchers, QStringLiteral("0"));
    EXPECT_TRUE(form.action("mnPzFuhe")->isEnabled());
    EXPECT_TRUE(form.action("MenuItem66")->isEnabled()) << "修改密码 is always there";

    // Captures message boxes, so the refusal text can be checked without showing a window.
    ScriptedMessages messages;
    // A toolbar button for a withheld right shows the refusal and writes nothing to Oplog.
    QTest::mouseClick(form.toolButton("SpeedButton4"), Qt::LeftButton);
    EXPECT_EQ(messages.texts(),
              QStringList{QStringLiteral("您没有使用授权！若需要请与管理员协商")});
    EXPECT_EQ(Sql::scalar(db(), QStringLiteral("select count(*) from Oplog")).toInt(), 0);

    messages.clear();
    QTest::mouseClick(form.toolButton("SpeedButton7"), Qt::LeftButton); // 凭证复核, granted
    // A granted entry writes its log title to Oplog when it is entered.
    EXPECT_EQ(Sql::scalar(db(), QStringLiteral("select title from Oplog")).toString(),
              QStringLiteral("进入复核凭证"));
}

TEST_F(MainFormTest, EachRightGatesExactlyItsMenuEntries)
{
    // right is the N in the column bzN; captions lists the menu entries that this right alone
    // controls.
    struct Gate
    {
        int right;
        QStringList captions;
    };
    // Rights 10 and 18 to 20 are never cleared here, so their entries are not checked.
    const QList<Gate> gates = {
        {1, {"凭证录入", "结转损益"}},
        {2, {"凭证查询", "日记帐查询", "明细帐查询", "多栏帐查询", "总帐查询"}},
        {3, {"凭证复核", "反复核", "重排凭证号"}},
        {4, {"凭证登帐", "反登帐", "月末结帐", "反结帐"}},
        {5, {"科目汇总", "试算平衡"}},
        {12, {"现金流量代码设置", "现金流量初值", "现金流量拆分"}},
        {17, {"会计报表管理"}},
        {6,
         {"部门总帐", "部门明细", "部门科目总帐", "部门科目明细", "项目总帐", "项目明细",
          "项目科目总帐", "项目科目明细"}},
        {7, {"员工信息", "工资项目", "工资数据录入", "制作工资凭证"}},
        {8, {"打印工资条", "工资发放表", "工资汇总表"}},
        {9,
         {"固定资产类别", "增减方式", "使用状况", "固定资产增加", "固定资产减少", "工作量录入",
          "月计提折旧", "制作折旧凭证", "反计提折旧"}},
        {11,
         {"折旧查询（部门）", "折旧查询（类别）", "资产查询（部门）", "资产查询（类别）",
          "工作量查询"}},
        {13,
         {"科目字典维护", "科目年初数据", "凭证摘要", "外币种类设置", "部门编码维护",
          "项目编码维护"}},
        {14, {"数据备份"}},
        {15, {"操作员维护"}},
        {16, {"上机日志"}},
    };
    // Creating, restoring and deleting sets is the administrator's, whatever the rights say.
    const QStringList administratorOnly = {"mnNewZt", "mnDelZt", "MenuItem64"};
    // With every right but one, exactly that right's entries are off; all others stay on.
    Tmainform form;
    // One form serves every gate. Each logIn must turn back on the entries that the previous round
    // withheld, or they would show up as extra captions.
    registerScreens(form);
    for (const Gate &gate : gates) {
        SCOPED_TRACE(gate.right);
        // The right is cleared only for this login and restored right after, so the next round
        // starts with every right again.
        Sql::exec(db(), QStringLiteral("update op_detail set bz%1=0 where id=2").arg(gate.right));
        logIn(form, 2);
        Sql::exec(db(), QStringLiteral("update op_detail set bz%1=1 where id=2").arg(gate.right));
        QStringList withheld;
        // Walks the whole menu rather than the gate's own entries, so an entry wrongly tied to
        // this right is caught as an extra caption.
        for (const MenuDefinition &menu : mainMenu()) {
            for (const MenuEntry &entry : menu.entries) {
                // Entries without a component have no action. The administrator-only entries are
                // off for operator 2 whatever the rights say.
                if (entry.component.isEmpty() || administratorOnly.contains(entry.component))
                    continue;
                // A hidden entry reads as disabled; its right shows while it is visible.
                QAction *action = form.action(entry.component);
                const bool visible = action->isVisible();
                action->setVisible(true);
                if (!action->isEnabled())
                    withheld << entry.caption;
                // Restoring the visibility leaves hidden entries hidden for later rounds and later
                // checks.
                action->setVisible(visible);
            }
        }
        // Sorting both lists compares the captions as sets, whatever the menu order.
        withheld.sort();
        QStringList expected = gate.captions;
        expected.sort();
        EXPECT_EQ(withheld, expected);
    }
}

TEST_F(MainFormTest, OnlyTheAdministratorCreatesAndDeletesSetsForTheWholeRun)
{
    {
        Tmainform form;
        registerScreens(form);
        // The administrator holds all three set entries at a first login.
        logIn(form, 1);
        EXPECT_TRUE(form.action("mnNewZt")->isEnabled());
        EXPECT_TRUE(form.action("mnDelZt")->isEnabled());
        EXPECT_TRUE(form.action("MenuItem64")->isEnabled());
    }
    Tmainform form;
    registerScreens(form);
    logIn(form, 2); // holds every right, the backup right among them
    EXPECT_FALSE(form.action("mnNewZt")->isEnabled());
    EXPECT_FALSE(form.action("MenuItem64")->isEnabled()) << "数据恢复 creates a set too";
    EXPECT_TRUE(form.action("MenuItem63")->isEnabled()) << "数据备份 stays with the right";
    // After operator 2 has logged in, switching back to the administrator leaves set creation and
    // deletion off. Ordinary rights such as MenuItem18 come back.
    logIn(form, 1); // 更换操作员 to the administrator
    EXPECT_FALSE(form.action("mnNewZt")->isEnabled());
    EXPECT_FALSE(form.action("mnDelZt")->isEnabled());
    EXPECT_TRUE(form.action("MenuItem18")->isEnabled());
}

TEST_F(MainFormTest, EveryMenuEntryWritesItsLogText)
{
    Tmainform form;
    registerScreens(form);
    logIn(form, 1);
    ScriptedMessages messages;
    // Answers are used in the order the entries ask. The check at the end expects no question
    // beyond these three.
    messages.answer(false);         // 确认进行反复核吗？
    messages.answer(false);         // 确认进行帐套备份吗？
    messages.answerText(QString()); // the backup file to restore: none
    // Entries that open a modal dialog wait until it closes: leave each one at once.
    QTimer closer;
    // Checks every 10 ms and closes whatever modal widget is active, because trigger() does not
    // return while an entry's modal dialog is open.
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    });
    closer.start(10);
    QStringList expected;
    for (const MenuDefinition &menu : mainMenu()) {
        for (const MenuEntry &entry : menu.entries) {
            if (entry.component.isEmpty() || entry.component == QLatin1String("N1"))
                continue;
            // Entries with an empty logText must write nothing, so the expected list holds only
            // the non-empty texts, in menu order.
            form.action(entry.component)->trigger();
            if (!entry.logText.isEmpty())
                expected << entry.logText;
        }
    }
    QStringList written;
    // Ordering by id gives the rows in the order they were written, which must match the menu
    // order exactly. Each row names the operator who was logged in.
    QSqlQuery log = Sql::exec(db(), QStringLiteral("select czy, title from Oplog order by id"));
    while (log.next()) {
        EXPECT_EQ(log.value(0).toString(), QStringLiteral("管理员"));
        written << log.value(1).toString();
    }
    EXPECT_EQ(written, expected);
    EXPECT_EQ(messages.unansweredQuestions(), 0);
    // SetUp starts the set in month 1 (qykjyf=1), and one entry answers that set with this
    // information message instead of opening.
    EXPECT_TRUE(messages.texts().contains(QStringLiteral("年初起用的帐套不用设置初值  ")));
}

// The payroll menu stays hidden; the workload entries are shown, or a card depreciated by
// units of workload could never be given its workload.
TEST_F(MainFormTest, PayrollStaysHiddenWorkloadEntriesShow)
{
    Tmainform form;
    registerScreens(form);
    EXPECT_FALSE(form.action("MenuItem39")->isVisible());
    // Showing the entry by hand before logging in checks that login itself hides it again, not
    // only the initial state.
    form.action("MenuItem39")->setVisible(true);
    logIn(form, 1);
    EXPECT_FALSE(form.action("MenuItem39")->isVisible());
    for (const char *component : {"MenuItem47", "MenuItem52", "MenuItem60"})
        EXPECT_TRUE(form.action(component)->isVisible()) << component;
}

TEST_F(MainFormTest, OpenOnceWindowsOpenOnceAndSitBelowTheMainWindow)
{
    Tmainform form;
    registerScreens(form);
    logIn(form, 1);
    // Triggering twice must still leave only one visible window named calcu.
    form.action("N150")->trigger();
    form.action("N150")->trigger();
    int calculators = 0;
    for (QWidget *window : QApplication::topLevelWidgets())
        calculators += window->objectName() == QLatin1String("calcu") && window->isVisible();
    EXPECT_EQ(calculators, 1);
    QWidget *calculator = FindForm(QStringLiteral("calcu"));
    ASSERT_TRUE(calculator);
    EXPECT_FALSE(FormExists(QStringLiteral("Calcu"))) << "names are case-sensitive";
    calculator->close();
    // Closing the window removes it from the name lookup.
    EXPECT_FALSE(FormExists(QStringLiteral("calcu")));

    // Maximizing first fixes the frame that placement is measured from; the wait lets it take
    // effect.
    form.showMaximized();
    QTest::qWait(20);
    int created = 0;
    // Counts factory calls. The second showOpenOnce must return the existing window without
    // calling the factory.
    auto create = [&created] {
        ++created;
        return new QWidget;
    };
    QWidget *window = form.showOpenOnce(QStringLiteral("kmqc1"), create);
    EXPECT_EQ(form.showOpenOnce(QStringLiteral("kmqc1"), create), window);
    EXPECT_EQ(created, 1);
    const QRect frame = form.frameGeometry();
    // Example: a 1024x768 frame at (0,0) places the window at (0,50) with size 1016x710.
    EXPECT_EQ(window->pos(), QPoint(frame.left(), frame.top() + 50));
    EXPECT_EQ(window->size(), QSize(frame.width() - 8, frame.height() - 58));
}

TEST(StartUp, ASecondCopyIsRefusedBeforeTouchingAnyDatabase)
{
    QTemporaryDir dir;
    const QString lock = dir.filePath(QStringLiteral("instance.lock"));
    ScriptedMessages messages;
    // The first guard on the lock file finds no other copy and shows nothing.
    SingleInstanceGuard first(lock);
    EXPECT_FALSE(AnotherCopyIsRunning(first));
    EXPECT_TRUE(messages.messages().isEmpty());
    // A second guard on the same path stands for a second copy. It is refused with exactly one
    // message, and the test never touches a database.
    SingleInstanceGuard second(lock);
    EXPECT_TRUE(AnotherCopyIsRunning(second));
    ASSERT_EQ(messages.messages().size(), 1);
    EXPECT_EQ(messages.messages().first().caption, QStringLiteral("澜序软件"));
    EXPECT_EQ(messages.messages().first().text, QStringLiteral("澜序财务已经运行！"));
}

namespace {

// A button's text as the user reads it: without the shortcut marker.
QString shown(const QAbstractButton *button)
{
    // Removing every '&' turns a label like "&Save" into "Save". A null button gives an empty
    // string, so a failed check reports a mismatch instead of crashing.
    return button ? QString(button->text()).remove(u'&') : QString();
}

} // namespace

// Qt's own buttons and dialogs speak Chinese once the program has prepared itself.
TEST(StartUp, QtsOwnButtonsAndFileDialogsSpeakChinese)
{
    // The unique_ptr owns the translator that PrepareApplication returns. A null result means the
    // translation is not available.
    const std::unique_ptr<QTranslator> translator(PrepareApplication());
    ASSERT_NE(translator, nullptr) << "Qt's Chinese translation is not installed "
                                      "(scripts/install-deps.sh installs it)";

    QMessageBox box(QMessageBox::Question, QStringLiteral("操作确认"), QStringLiteral("删除吗？"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(shown(box.button(QMessageBox::Yes)), QStringLiteral("是(Y)"));
    EXPECT_EQ(shown(box.button(QMessageBox::No)), QStringLiteral("否(N)"));
    EXPECT_EQ(shown(box.button(QMessageBox::Ok)), QStringLiteral("确定"));
    EXPECT_EQ(shown(box.button(QMessageBox::Cancel)), QStringLiteral("取消"));

    QFileDialog dialog(nullptr, QStringLiteral("导出PDF"));
    // Only Qt's own widget-based dialog has a QDialogButtonBox child and labels that can be read.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // Save mode makes the accept button read Save instead of Open.
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    const auto *buttons = dialog.findChild<QDialogButtonBox *>();
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ(shown(buttons->button(QDialogButtonBox::Save)), QStringLiteral("保存(S)"));
    EXPECT_EQ(shown(buttons->button(QDialogButtonBox::Cancel)), QStringLiteral("取消"));
    EXPECT_EQ(dialog.labelText(QFileDialog::FileName).remove(u'&'),
              QStringLiteral("文件名称(N)："));
    EXPECT_EQ(dialog.labelText(QFileDialog::FileType), QStringLiteral("文件类型："));
    EXPECT_EQ(dialog.labelText(QFileDialog::LookIn), QStringLiteral("查找范围："));
}

// Every window shows its title exactly as the program gives it: the application title is the
// caption of the program's messages, never a name that window systems append to every title.
TEST(StartUp, TheApplicationTitleIsNotAppendedToWindowTitles)
{
    const std::unique_ptr<QTranslator> translator(PrepareApplication());
    SetApplicationTitle(Tmainform::Title);
    const QString name = QCoreApplication::applicationName();
    // Probes with a temporary name. Qt's display name falls back to the application name when none
    // was set, so the probe shows through only if no separate display name was set.
    QCoreApplication::setApplicationName(QStringLiteral("lanx-probe"));
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QStringLiteral("lanx-probe"))
        << "a display name of its own is appended to every window title";
    // Puts the real name back, so later tests see it unchanged.
    QCoreApplication::setApplicationName(name);

    ScriptedMessages messages;
    ShowInfo(QStringLiteral("请先选择帐套"));
    ShowWarning(QStringLiteral("请先选择帐套"));
    ASSERT_EQ(messages.messages().size(), 2);
    // The caption has no trailing spaces, unlike the main window title checked above.
    EXPECT_EQ(messages.messages().at(0).caption, QStringLiteral("澜序财务系统 V3.0"));
    EXPECT_EQ(messages.messages().at(1).caption, QStringLiteral("澜序财务系统 V3.0"));
}
