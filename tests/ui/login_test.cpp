/*
 * Drives the login chain and the set-management dialogs through the real main form and dialogs,
 * answering each modal dialog from a timer and each message box from ScriptedMessages. The fixture
 * writes the database-server settings for the backend under test into a fresh home folder. Some
 * tests run the full dialog chain from form.show(). Others call connectServer and fill AppContext
 * by hand, as a finished login would leave it. Results are read back from status-bar slots,
 * AppContext, the recorded message texts and rows in Oplog and ztInfo. Handlers are queued before
 * the call that opens the dialogs, because a dialog's modal loop can start before that call
 * returns.
 */
#include "screentest.h"

#include "screentesting.h"

#include "../core/appserverthread.h"

#include "core/context/appcontext.h"
#include "core/context/homefolder.h"
#include "core/context/tdm1.h"
#include "core/db/sql.h"
#include "core/login/accountsetsetup.h"
#include "core/login/dbserversettings.h"
#include "core/login/operators.h"
#include "ui/widgets/messages.h"
#include "ui/app/tmainform.h"
#include "ui/login/accountsetgrid.h"
#include "ui/login/loginsteps.h"
#include "ui/login/tfrmdblelete.h"
#include "ui/login/tfrmlogindb.h"
#include "ui/login/tfrmlogindbsel.h"
#include "ui/login/tfrmloginopsel.h"
#include "ui/login/tlogin2.h"
#include "ui/login/tlogin3.h"
#include "ui/login/tmmxg.h"
#include "ui/login/tztxx.h"
#include "ui/screens.h"

#include <QCheckBox>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QSysInfo>
#include <QTest>
#include <QTimer>

namespace {

// Acts on the next modal dialog of type T as soon as it is shown.
template <typename T>
void whenShown(std::function<void(T *)> act, int attempts = 500)
{
    // Each attempt waits 10 ms and re-arms itself while no matching dialog is active, so the
    // default 500 attempts give about five seconds. Once attempts reach 0 the handler is dropped
    // without running.
    QTimer::singleShot(10, [act, attempts] {
        // qobject_cast yields null when the active modal widget is another type, so handlers for
        // several dialogs can be queued at once and each waits for its own. A handler fires at
        // most once.
        if (auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget())) {
            act(dialog);
            return;
        }
        if (attempts > 0)
            whenShown<T>(act, attempts - 1);
    });
}

} // namespace

// The login chain over the home of a fresh TestBooks, with the database-server settings of
// the backend under test already in the settings file.
class LoginTest : public ScreenTest
{
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // HomeFolder is pointed at the fresh home and the folder is made before the settings file
        // is written into it.
        HomeFolder::setCurrent(m_books.home());
        QDir().mkpath(m_books.home());
        DbServerSettings settings;
        settings.provider = m_books.settings().provider;
        // Only PostgreSQL gets a server, user and integrated=false. Other providers keep
        // DbServerSettings' defaults. For example, host db with port 5432 becomes "db:5432".
        if (settings.provider == Provider::PostgreSQL) {
            settings.server =
                QStringLiteral("%1:%2").arg(m_books.settings().server).arg(m_books.settings().port);
            settings.user = m_books.settings().user;
            settings.integrated = false;
        }
        // ASSERT_TRUE in SetUp stops the test before its body when the settings file cannot be
        // written.
        ASSERT_TRUE(settings.write(m_books.home()));
    }
    // Connects the data module as the server dialog would.
    void connectServer()
    {
        // ConnPrefix is kept in AppContext because later connectSet calls pass
        // AppContext.ConnPrefix back in.
        AppContext.ConnPrefix = m_books.settings().prefix();
        m_dm.connectMaster(AppContext.ConnPrefix);
    }
};

TEST_F(LoginTest, TheServerDialogStartsFromTheComputerNameAndIntegratedLogin)
{
    // Removing the file SetUp wrote makes the dialog fall back to its defaults: the host name,
    // user sa and integrated login.
    QFile::remove(DbServerSettings::filePath(m_books.home()));
    TfrmLoginDb dialog(m_books.home());
    EXPECT_EQ(dialog.serverBox()->text(), QSysInfo::machineHostName());
    EXPECT_EQ(dialog.userBox()->text(), QStringLiteral("sa"));
    EXPECT_TRUE(dialog.integratedButton()->isChecked());
    EXPECT_FALSE(dialog.serverBox()->isEnabled()) << "the embedded database needs no server";
    // Index 1 picks a server provider. The server box becomes editable, while the user box stays
    // off under integrated login.
    dialog.providerBox()->setCurrentIndex(1);
    EXPECT_TRUE(dialog.serverBox()->isEnabled());
    EXPECT_FALSE(dialog.userBox()->isEnabled());
    // Choosing login with a user and password is what enables the password box.
    dialog.loginButton()->setChecked(true);
    EXPECT_TRUE(dialog.passwordBox()->isEnabled());
}

TEST_F(LoginTest, AFirstStartBootstrapsInitialisesAndLogsTheAdministratorIn)
{
    Tmainform form;
    registerScreens(form);
    form.setLoginSteps(loginSteps(m_books.home()));
    ScriptedMessages messages;
    // The one queued yes answers the initialisation question the first start raises.
    messages.answer(true); // 确认进行帐套初始化吗？
    // Handlers are queued in the order the chain shows its dialogs: server, set selection,
    // Tlogin3, operator selection, then Tmmxg.
    whenShown<TfrmLoginDb>([](TfrmLoginDb *d) { d->confirm(); });
    whenShown<TfrmLoginDbSel>([](TfrmLoginDbSel *d) { d->confirm(); });
    whenShown<Tlogin3>([](Tlogin3 *d) {
        // Year 2008 with month index 2 gives the period 2008年3月 checked below, so index 0 is
        // January. A level-3 length of 3 shows up in AppContext.LevelLen3.
        d->yearBox()->setValue(2008);
        d->monthBox()->setCurrentIndex(2);
        d->levelBox(3)->setValue(3);
        d->confirm();
    });
    whenShown<TfrmLoginOpSel>([](TfrmLoginOpSel *d) {
        // Nothing is typed, so the offered operator logs in with an empty password, which brings
        // the empty-password message checked below.
        QTest::keyClicks(d->nameBox()->lineEdit(), QString());
        d->confirm();
    });
    // Rejecting Tmmxg leaves the password unchanged, yet an Oplog row is still written for
    // entering it.
    whenShown<Tmmxg>([](Tmmxg *d) { d->reject(); });
    form.show();
    // The wait ends on either an operator in status slot 3 or the program ending. A failed chain
    // stops the wait early, and the recorded messages are printed with the failure.
    ASSERT_TRUE(waitFor([&] { return !form.statusText(3).isEmpty() || form.programEnded(); }));
    EXPECT_FALSE(form.programEnded()) << messages.texts().join(u'|').toStdString();
    EXPECT_EQ(form.statusText(1), QStringLiteral("公司(或帐套)：企业财务帐套"));
    EXPECT_EQ(form.statusText(2), QStringLiteral("会计期间：2008年3月"));
    EXPECT_EQ(form.statusText(3), QStringLiteral("操作员：管理员"));
    EXPECT_EQ(AppContext.LevelLen3, 3);
    EXPECT_TRUE(messages.texts().contains(QStringLiteral("成功设置！   ")));
    EXPECT_TRUE(messages.texts().contains(QStringLiteral("当前密码为空，请尽快修改用户密码")));
    EXPECT_EQ(
        Sql::scalar(m_dm.ADOConnection1(), QStringLiteral("select title from Oplog")).toString(),
        QStringLiteral("进入修改密码"));
}

TEST_F(LoginTest, AWrongPasswordEndsTheProgram)
{
    {
        // The set is prepared in its own scope so the set handle is gone before the form opens the
        // same set.
        AccountSetStore &store = m_books.store();
        auto set = m_books.open(AccountSetStore::FirstSetCode);
        AccountSetSetup::Settings settings;
        settings.year = 2008;
        ASSERT_TRUE(AccountSetSetup::initialise(set->db(), settings).ok());
        // Operator 1 gets a non-empty password. The login below types it in lower case, and the
        // test expects a refusal, so the comparison is case sensitive.
        ASSERT_TRUE(Operators::changePassword(set->db(), 1, QString(), QStringLiteral("Secret"),
                                              QStringLiteral("Secret"), 0)
                        .ok());
        Q_UNUSED(store);
    }
    Tmainform form;
    registerScreens(form);
    form.setLoginSteps(loginSteps(m_books.home()));
    ScriptedMessages messages;
    whenShown<TfrmLoginDb>([](TfrmLoginDb *d) { d->confirm(); });
    whenShown<TfrmLoginDbSel>([](TfrmLoginDbSel *d) { d->confirm(); });
    whenShown<TfrmLoginOpSel>([](TfrmLoginOpSel *d) {
        QTest::keyClicks(d->passwordBox(), QStringLiteral("secret"));
        d->confirm();
    });
    form.show();
    ASSERT_TRUE(waitFor([&] { return form.programEnded(); }));
    // The refusal must be the only message, with no initialisation question, because the set is
    // already initialised.
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("密码不正确，不能打开财务系统！   ")});
}

TEST_F(LoginTest, CancellingTheInitialisationEndsTheProgram)
{
    Tmainform form;
    registerScreens(form);
    form.setLoginSteps(loginSteps(m_books.home()));
    ScriptedMessages messages;
    whenShown<TfrmLoginDb>([](TfrmLoginDb *d) { d->confirm(); });
    whenShown<TfrmLoginDbSel>([](TfrmLoginDbSel *d) { d->confirm(); });
    // Rejecting Tlogin3 cancels the initialisation. After the program ends, the set must still
    // read as not initialised.
    whenShown<Tlogin3>([](Tlogin3 *d) { d->reject(); });
    form.show();
    ASSERT_TRUE(waitFor([&] { return form.programEnded(); }));
    auto set = m_books.open(AccountSetStore::FirstSetCode);
    EXPECT_FALSE(AccountSetSetup::isInitialised(set->db()));
}

TEST_F(LoginTest, DeletingASetNeedsItsAdministratorAndLeavesTheOpenSetAlone)
{
    // The dialog chain is bypassed. The server and the first set are connected directly, and
    // AppContext is filled as operator 1 on the first set.
    connectServer();
    m_dm.accountSets().bootstrap();
    // A second set is created, so the grid holds the open first set in row 0 and the doomed set in
    // row 1.
    const AccountSet doomed = m_books.createSet(QStringLiteral("待删除"));
    m_dm.connectSet(AppContext.ConnPrefix, AccountSetStore::FirstSetCode);
    AppContext.SetCode = AccountSetStore::FirstSetCode;
    AppContext.OperatorName = QStringLiteral("管理员");
    AppContext.OperatorId = 1;
    ScriptedMessages messages;
    {
        TfrmDbLelete dialog;
        // Row 0 is the set now open. deleteChosen refuses it with one message and asks nothing.
        dialog.grid()->setCurrentCell(0, 0);
        dialog.deleteChosen();
        EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("正在打开的帐套不能删除！    ")});
    }
    messages.clear();
    // The queued yes confirms the deletion. The operator dialog must then offer exactly one name,
    // the administrator, before it is confirmed.
    messages.answer(true); // 确实要删除吗?
    bool offeredOnlyTheAdministrator = false;
    whenShown<TfrmLoginOpSel>([&](TfrmLoginOpSel *d) {
        offeredOnlyTheAdministrator = d->nameBox()->count() == 1;
        d->confirm();
    });
    TfrmDbLelete dialog;
    dialog.grid()->setCurrentCell(1, 0);
    dialog.deleteChosen();
    EXPECT_TRUE(offeredOnlyTheAdministrator);
    QStringList codes;
    for (const AccountSet &set : m_dm.accountSets().list())
        codes << set.code;
    // Only the first set remains. The open set code is unchanged, and ztInfo on the open
    // connection still holds one row.
    EXPECT_EQ(codes, QStringList{AccountSetStore::FirstSetCode});
    EXPECT_FALSE(codes.contains(doomed.code));
    EXPECT_EQ(AppContext.SetCode, AccountSetStore::FirstSetCode);
    EXPECT_EQ(
        Sql::scalar(m_dm.ADOConnection1(), QStringLiteral("select count(*) from ztInfo")).toInt(),
        1);
}

TEST_F(LoginTest, BackupFromTheMenuWritesTheFileAndItsLogEntry)
{
    connectServer();
    m_dm.accountSets().bootstrap();
    m_dm.connectSet(AppContext.ConnPrefix, AccountSetStore::FirstSetCode);
    AppContext.SetCode = AccountSetStore::FirstSetCode;
    AppContext.OperatorName = QStringLiteral("管理员");
    Tmainform form;
    registerScreens(form);
    ScriptedMessages messages;
    form.action(QStringLiteral("MenuItem63"))->trigger(); // the confirmation is answered No
    // Declining the confirmation writes nothing, so Oplog stays empty.
    EXPECT_EQ(
        Sql::scalar(m_dm.ADOConnection1(), QStringLiteral("select count(*) from Oplog")).toInt(),
        0);

    const QString file = QDir(m_books.home()).filePath(QStringLiteral("bak/备份.bak"));
    messages.clear();
    // One yes for the confirmation and one text answer for the file name. The second recorded
    // message is the prompt, whose default name is built from today's year, month and day as plain
    // unpadded numbers.
    messages.answer(true);
    messages.answerText(file);
    form.action(QStringLiteral("MenuItem63"))->trigger();
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_EQ(messages.messages().at(1).text,
              QDir(m_books.home())
                  .filePath(QStringLiteral("bak/V8_URU_ZEZ-%1-%2-%3.bak")
                                .arg(QDate::currentDate().year())
                                .arg(QDate::currentDate().month())
                                .arg(QDate::currentDate().day())));
    EXPECT_TRUE(messages.texts().contains(QStringLiteral("备份完成！   ")));
    EXPECT_EQ(
        Sql::scalar(m_dm.ADOConnection1(), QStringLiteral("select title from Oplog")).toString(),
        QStringLiteral("完成备份"));

    messages.clear();
    messages.answer(true);
    // A path below an existing file cannot be a folder, so the write fails and the error message
    // is shown.
    messages.answerText(file + QStringLiteral("/no/such/folder.bak"));
    form.action(QStringLiteral("MenuItem63"))->trigger();
    EXPECT_TRUE(messages.texts().contains(QStringLiteral("备份出错！   ")));
}

TEST_F(LoginTest, TheApplicationServerLoginOpensTheFirstSetAsTheOperatorItNames)
{
    if (TestBooks::provider() != Provider::PostgreSQL)
        GTEST_SKIP() << "the application server hands out a database server login";
    connectServer();
    m_dm.accountSets().bootstrap();
    {
        auto set = m_books.open(AccountSetStore::FirstSetCode);
        AccountSetSetup::Settings settings;
        settings.year = 2008;
        settings.month = 5;
        ASSERT_TRUE(AccountSetSetup::initialise(set->db(), settings).ok());
        ASSERT_TRUE(Operators::add(set->db(), QStringLiteral("出纳"), QString(), {}).ok());
    }
    const ConnectionSettings &db = m_books.settings();
    // One account: login admin with pw maps to operator 2 and hands out the test database's user,
    // password, server and port.
    AppServerThread server({{QStringLiteral("admin"), QStringLiteral("pw"), 2, db.user, db.password,
                             db.server, QString::number(db.port)}});
    Tmainform form;
    registerScreens(form);
    ScriptedMessages messages;
    AppContext.SetName = QStringLiteral("企业财务帐套");
    whenShown<Tlogin2>([&](Tlogin2 *d) {
        d->hostBox()->setEditText(QStringLiteral("localhost"));
        d->portBox()->setText(QString::number(server.port()));
        d->userBox()->setEditText(QStringLiteral("admin"));
        QTest::keyClicks(d->passwordBox(), QStringLiteral("wrong"));
        d->confirm(); // refused: the dialog stays
        d->passwordBox()->clear();
        QTest::keyClicks(d->passwordBox(), QStringLiteral("pw"));
        d->confirm();
    });
    // The trigger runs Tlogin2's modal loop, so these checks see its outcome. DialogResult "1"
    // marks success, and the first message must be the refusal of the wrong password.
    form.action(QStringLiteral("MenuItem69"))->trigger();
    EXPECT_EQ(AppContext.DialogResult, QStringLiteral("1"))
        << messages.texts().join(u'|').toStdString();
    EXPECT_EQ(messages.texts().first(), QStringLiteral("用户名或密码错误！"));
    EXPECT_EQ(AppContext.OperatorId, 2);
    EXPECT_EQ(AppContext.OperatorName, QStringLiteral("出纳"));
    EXPECT_EQ(AppContext.SetCode, AccountSetStore::FirstSetCode);
    EXPECT_EQ(AppContext.CurMonth, 5);
    EXPECT_EQ(form.statusText(3), QStringLiteral("操作员：出纳"));
    // After an application-server login the mnNewZt action is disabled.
    EXPECT_FALSE(form.action(QStringLiteral("mnNewZt"))->isEnabled());
}

TEST_F(LoginTest, OnlyTheAdministratorChangesTheRulesOfTheSet)
{
    connectServer();
    m_dm.accountSets().bootstrap();
    m_dm.connectSet(AppContext.ConnPrefix, AccountSetStore::FirstSetCode);
    AppContext.SetCode = AccountSetStore::FirstSetCode;
    // A non-administrator sees rule 1 disabled, while the info text still lists the level lengths
    // 4-3-2-2-2-2 of the default setup.
    AppContext.OperatorName = QStringLiteral("会计");
    {
        Tztxx dialog;
        EXPECT_FALSE(dialog.ruleBox(1)->isEnabled());
        EXPECT_TRUE(dialog.infoText().contains(QStringLiteral("1.各级科目长度：4-3-2-2-2-2")));
    }
    AppContext.OperatorName = QStringLiteral("管理员");
    Tztxx dialog;
    ASSERT_TRUE(dialog.ruleBox(1)->isEnabled());
    dialog.ruleBox(1)->setChecked(true);
    // Even a rejected dialog keeps the checked rule: AppContext.SameReviewer becomes 1 and the
    // stored settings read back sameReviewer.
    dialog.reject();
    EXPECT_EQ(AppContext.SameReviewer, 1);
    EXPECT_TRUE(AccountSetSetup::read(m_dm.ADOConnection1()).settings.sameReviewer);
}

// A connection that fails says why, as the command line does, below the system's own text.
TEST_F(LoginTest, AFailedConnectionShowsItsReason)
{
    const bool sqlite = m_books.settings().provider == Provider::SQLite;
    const QString data = QDir(m_books.home()).filePath(QStringLiteral("data"));
    if (sqlite) {
        // A data folder that cannot be made, as in a read-only home.
        QDir(data).removeRecursively();
        // A plain file at the data path blocks making a folder of that name.
        QFile blocker(data);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    ScriptedMessages messages;
    TfrmLoginDb dialog(m_books.home());
    if (!sqlite) {
        // Port 1 on loopback is expected to refuse the connection, so the driver's own reason
        // follows the heading.
        dialog.serverBox()->setText(QStringLiteral("127.0.0.1:1"));
        dialog.loginButton()->setChecked(true);
    }
    // DialogResult is preset to "0" so the last check shows that a failed confirm leaves it
    // untouched.
    AppContext.DialogResult = QStringLiteral("0");
    dialog.confirm();
    ASSERT_EQ(messages.messages().size(), 1);
    const QString text = messages.messages().first().text;
    if (sqlite) {
        // For SQLite the text is exact: the fixed heading, a newline, then the folder path that
        // could not be made.
        EXPECT_EQ(text, QStringLiteral("数据库连接失败！    \n无法建立数据文件夹：") + data);
    } else {
        EXPECT_TRUE(text.startsWith(QStringLiteral("数据库连接失败！    \n")))
            << text.toStdString();
        EXPECT_GT(text.size(), QStringLiteral("数据库连接失败！    \n").size())
            << "no reason given";
    }
    EXPECT_EQ(AppContext.DialogResult, QStringLiteral("0"));
}
