/*
 * Drives the operator dialogs through their widgets against a test database, then checks what they
 * store in op_detail, write to Oplog and put in message boxes. The fixture helpers read those
 * tables directly, so each test can set what a screen did against the stored rows. Login runs go
 * through TfrmLoginOpSel::run, and its outcome is read back from AppContext. ScriptedMessages
 * records every message box and gives the scripted answers to questions. A WhenShown handler acts
 * on a dialog once it appears; afterwards shown() and leftOpen() tell whether the dialog appeared
 * and whether it stayed open.
 */
#include "screentest.h"

#include "screentesting.h"

#include "core/context/appcontext.h"
#include "core/context/tdm1.h"
#include "core/db/sql.h"
#include "core/login/operators.h"
#include "core/login/passwordhash.h"
#include "ui/widgets/messages.h"
#include "ui/app/syspublicui.h"
#include "ui/app/tmainform.h"
#include "ui/login/tczyxx.h"
#include "ui/login/tczyxx1.h"
#include "ui/login/tfrmloginopsel.h"
#include "ui/login/tmmxg.h"
#include "ui/screens.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

// A data module on a fresh account set, as after opening it; messages are scripted.
class OperatorScreensTest : public SetScreenTest
{
protected:
    // Adds the operator through Operators::add and records a non-fatal failure carrying the
    // returned message. On failure it returns 0, so later lookups by that id find no row instead
    // of aborting the test.
    int addOperator(const QString &name, const QString &password, QList<int> rights = {})
    {
        const Result<int> added = Operators::add(db(), name, password, rights);
        EXPECT_TRUE(added.ok()) << added.message().toStdString();
        return added.ok() ? added.value() : 0;
    }
    QString storedPassword(int id) const
    {
        // Reads the column as stored, so a cleared password can be checked for emptiness without
        // knowing the hash format.
        return Sql::scalar(db(), QStringLiteral("select password from op_detail where id=?"), {id})
            .toString();
    }
    QList<int> storedRights(int id) const
    {
        // Selects every column because Operators::rightsOf takes the whole record.
        QSqlQuery row = Sql::exec(db(), QStringLiteral("select * from op_detail where id=?"), {id});
        // A missing row gives an empty list, which never equals an expected list of RightCount + 1
        // entries.
        return row.next() ? Operators::rightsOf(row.record()) : QList<int>();
    }
    bool opens(const QString &name, const QString &password) const
    {
        // Checks a password through the real login path instead of comparing hashes, so the
        // trimming and hashing rules are exercised too.
        return Operators::logIn(db(), name, password, 0).ok();
    }
    QStringList logTexts() const
    {
        QStringList texts;
        QSqlQuery log = Sql::exec(db(), QStringLiteral("select czy, title from Oplog order by id"));
        while (log.next())
            texts << log.value(0).toString() + u':' + log.value(1).toString();
        return texts;
    }

    // Lives for the whole test. Loops clear it at each pass so that every case sees only its own
    // messages.
    ScriptedMessages m_messages;
};

TEST_F(OperatorScreensTest, AnEmptyPasswordLogsInAndLeadsToThePasswordDialog)
{
    // With a main window the dialog comes through its menu entry; before there is one (or in
    // the deletion of a set) the login opens it itself. Either way the entry is logged once.
    for (const bool withMainWindow : {true, false}) {
        SCOPED_TRACE(withMainWindow ? "main window" : "no main window");
        // Messages and the log are reset at each pass, so the second pass expects exactly one log
        // entry of its own.
        m_messages.clear();
        Sql::exec(db(), QStringLiteral("delete from Oplog"));
        // Stays null in the pass without a main window. Otherwise it lives until the end of the
        // pass, which keeps its menu actions available to the checks.
        std::unique_ptr<Tmainform> main;
        if (withMainWindow) {
            main = std::make_unique<Tmainform>();
            registerScreens(*main);
        }

        // With a main window the handler sets the password "abc". Without one it cancels, which
        // leaves the stored password empty, as checked further down.
        WhenShown<Tmmxg> passwordDialog([&](Tmmxg *dialog) {
            if (!withMainWindow) {
                click(dialog->cancelButton());
                return;
            }
            type(dialog->newPasswordBox(), QStringLiteral("abc"));
            type(dialog->confirmationBox(), QStringLiteral("abc"));
            click(dialog->okButton());
        });
        WhenShown<TfrmLoginOpSel> login([](TfrmLoginOpSel *dialog) {
            EXPECT_EQ(dialog->nameBox()->currentText(), QStringLiteral("管理员"));
            // The password box is left empty, which is the condition that triggers the
            // empty-password prompt and then the password dialog.
            QTest::keyClick(dialog->passwordBox(), Qt::Key_Return); // Enter is 确定
        });
        EXPECT_TRUE(TfrmLoginOpSel::run(db(), nullptr));

        EXPECT_TRUE(login.shown());
        EXPECT_FALSE(login.leftOpen());
        EXPECT_TRUE(passwordDialog.shown());
        EXPECT_FALSE(passwordDialog.leftOpen());
        // A DialogResult of "1" marks an accepted login; the refused cases in the next test expect
        // "0".
        EXPECT_EQ(AppContext.DialogResult, QStringLiteral("1"));
        EXPECT_EQ(AppContext.OperatorId, 1);
        EXPECT_EQ(AppContext.OperatorName, QStringLiteral("管理员"));
        EXPECT_EQ(AppContext.CanEnterVouchers, QStringLiteral("1"));
        EXPECT_EQ(logTexts(), QStringList{QStringLiteral("管理员:进入修改密码")});
        QStringList expected = {QStringLiteral("当前密码为空，请尽快修改用户密码")};
        if (withMainWindow) {
            expected << QStringLiteral("密码修改成功！     ");
            EXPECT_TRUE(main->action(QStringLiteral("mnNewZt"))->isEnabled());
            EXPECT_TRUE(opens(QStringLiteral("管理员"), QStringLiteral("abc")));
            // Restores the empty password, so the pass without a main window starts from the same
            // state as the first pass.
            Sql::exec(db(), QStringLiteral("update op_detail set password='' where id=1"));
        } else {
            EXPECT_TRUE(storedPassword(1).isEmpty()) << "the password dialog was left";
        }
        EXPECT_EQ(m_messages.texts(), expected);
    }
}

TEST_F(OperatorScreensTest, ARefusedLoginShowsWhyAndClosesWithResultZero)
{
    // Rights are indexed from 1 to RightCount. Index 0 stays 0 here, just as it does after 全选 in a
    // later test. Wang holds right 2 only, and the successful case below expects CanEnterVouchers
    // to be "0".
    QList<int> rights(Operators::RightCount + 1, 0);
    rights[2] = 1;
    const int wang = addOperator(QStringLiteral("Wang"), QStringLiteral("Secret"), rights);

    struct Case
    {
        QString name;
        QString password;
        QString message; // empty: logged in
    };
    const QString wrongPassword = QStringLiteral("密码不正确，不能打开财务系统！   ");
    // A blank name is refused before any lookup. The name matches after trimming and regardless of
    // case, so " wANG " logs in and is shown as "Wang". The password must match exactly: "secret"
    // and "Secret " are both refused.
    const Case cases[] = {
        {QStringLiteral("  "), QString(), QStringLiteral("用户名不能为空！   ")},
        {QStringLiteral("张三"), QString(), QStringLiteral("用户名不正确，不能打开财务系统！   ")},
        {QStringLiteral("Wang"), QStringLiteral("secret"), wrongPassword},
        {QStringLiteral("Wang"), QStringLiteral("Secret "), wrongPassword},
        {QStringLiteral("管理员"), QStringLiteral("x"), wrongPassword},
        {QStringLiteral(" wANG "), QStringLiteral("Secret"), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString() + "/" + c.password.toStdString());
        m_messages.clear();
        // Reset at each case, so a refused case can show that OperatorId stays 0.
        AppContext.OperatorId = 0;
        WhenShown<TfrmLoginOpSel> login([&c](TfrmLoginOpSel *dialog) {
            // retype replaces the combo box's editable text, so a name that is not in the list can
            // be tried.
            retype(dialog->nameBox()->lineEdit(), c.name);
            type(dialog->passwordBox(), c.password);
            click(dialog->okButton());
        });
        const bool loggedIn = TfrmLoginOpSel::run(db(), nullptr);
        // Refusals close the dialog as well; only the return value and the message tell the
        // outcomes apart.
        EXPECT_FALSE(login.leftOpen()) << "确定 closes the dialog whatever it found";
        EXPECT_EQ(loggedIn, c.message.isEmpty());
        if (c.message.isEmpty()) {
            EXPECT_TRUE(m_messages.texts().isEmpty());
            EXPECT_EQ(AppContext.OperatorId, wang);
            EXPECT_EQ(AppContext.OperatorName, QStringLiteral("Wang"));
            EXPECT_EQ(AppContext.CanEnterVouchers, QStringLiteral("0"));
        } else {
            EXPECT_EQ(m_messages.texts(), QStringList{c.message});
            EXPECT_EQ(AppContext.DialogResult, QStringLiteral("0"));
            EXPECT_EQ(AppContext.OperatorId, 0);
        }
    }
}

TEST_F(OperatorScreensTest, TheDeletionOfASetOffersOnlyItsAdministrator)
{
    addOperator(QStringLiteral("Wang"), QStringLiteral("Secret"));
    // The third argument "1" limits the offered names to the administrator. Typing another
    // operator who does exist is then refused as an unknown name.
    TfrmLoginOpSel dialog(db(), nullptr, QStringLiteral("1"));
    dialog.show();
    ASSERT_EQ(dialog.nameBox()->count(), 1);
    EXPECT_EQ(dialog.nameBox()->itemText(0), QStringLiteral("管理员"));

    // Preset to "0" so the check below shows that the refusal did not set it to "1".
    AppContext.DialogResult = QStringLiteral("0");
    retype(dialog.nameBox()->lineEdit(), QStringLiteral("Wang"));
    type(dialog.passwordBox(), QStringLiteral("Secret"));
    click(dialog.okButton());
    EXPECT_EQ(m_messages.texts(),
              QStringList{QStringLiteral("用户名不正确，不能打开财务系统！   ")});
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(AppContext.DialogResult, QStringLiteral("0"));
    EXPECT_EQ(AppContext.OperatorId, 0);
}

TEST_F(OperatorScreensTest, TheFirstOpeningOnAnEmptyListCreatesTheAdministrator)
{
    // Empties the operator table, so opening the screen has to recreate the administrator as id 1
    // with an empty password and all rights.
    Sql::exec(db(), QStringLiteral("delete from op_detail"));
    Tmainform main;
    registerScreens(main);
    // Log entries carry this name, as the expected "管理员:进入授权" shows.
    AppContext.OperatorName = QStringLiteral("管理员");
    main.action(QStringLiteral("MenuItem65"))->trigger();
    // The second trigger must reuse the open czyxx window, and the count of visible windows below
    // checks this.
    main.action(QStringLiteral("MenuItem65"))->trigger();

    auto *screen = qobject_cast<Tczyxx *>(FindForm(QStringLiteral("czyxx")));
    ASSERT_TRUE(screen);
    int open = 0;
    for (QWidget *window : QApplication::topLevelWidgets())
        open += window->objectName() == QLatin1String("czyxx") && window->isVisible();
    EXPECT_EQ(open, 1);
    ASSERT_EQ(screen->grid()->rowCount(), 1);
    EXPECT_EQ(screen->grid()->item(0, 0)->text(), QStringLiteral("管理员"));
    EXPECT_EQ(screen->currentId(), 1);
    EXPECT_TRUE(storedPassword(1).isEmpty());
    // count(1) counts the entries equal to 1. Matching RightCount means every right from 1 up is
    // set and index 0 is not.
    EXPECT_EQ(storedRights(1).count(1), Operators::RightCount);
    EXPECT_EQ(logTexts(), QStringList(2, QStringLiteral("管理员:进入授权")))
        << "the menu logs each click; the screen adds nothing";
    EXPECT_TRUE(opens(QStringLiteral("管理员"), QString()));
}

TEST_F(OperatorScreensTest, AddingTakesTheNextIdAfterTheHighestAndCancellingWritesNothing)
{
    addOperator(QStringLiteral("李四"), QStringLiteral("pw"));
    // Inserting id 7 directly leaves a gap. The next id must be 8, the highest id plus one, and
    // not 4, the row count plus one.
    Sql::exec(db(),
              QStringLiteral("insert into op_detail (id,name,password) values (7,'王五','')"));
    Tczyxx screen;
    screen.show();
    // Three rows: the administrator, 李四 and 王五.
    ASSERT_EQ(screen.grid()->rowCount(), 3);

    {
        WhenShown<Tczyxx1> editor([this](Tczyxx1 *dialog) {
            EXPECT_TRUE(dialog->passwordBox()->isEnabled());
            click(dialog->okButton());
            // Clicking OK with no name shows the prompt, keeps the dialog open and puts the focus
            // on the name box.
            EXPECT_EQ(m_messages.texts(), QStringList{QStringLiteral("请输入姓名。   ")});
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_EQ(dialog->focusWidget(), dialog->nameBox());
            type(dialog->nameBox(), QStringLiteral("赵六"));
            // The trailing space is trimmed before storing, so the later login with "新密" succeeds.
            type(dialog->passwordBox(), QStringLiteral("新密 "));
            // rightBox(n) sets rights index n, as the expected list with entries 1 and 13 shows.
            click(dialog->rightBox(1));
            click(dialog->rightBox(13));
            click(dialog->okButton());
        });
        click(screen.addButton());
        EXPECT_TRUE(editor.shown());
        EXPECT_FALSE(editor.leftOpen());
    }
    QList<int> expected(Operators::RightCount + 1, 0);
    expected[1] = expected[13] = 1;
    EXPECT_EQ(storedRights(8), expected);
    EXPECT_TRUE(opens(QStringLiteral("赵六"), QStringLiteral("新密")));
    EXPECT_EQ(screen.grid()->rowCount(), 4);
    EXPECT_EQ(screen.currentId(), 8);

    {
        WhenShown<Tczyxx1> editor([](Tczyxx1 *dialog) {
            type(dialog->nameBox(), QStringLiteral("钱七"));
            click(dialog->selectAllButton());
            // Cancelling after typing a name and selecting all rights must leave the row count at
            // 4 in both the table and the grid.
            click(dialog->cancelButton());
        });
        click(screen.addButton());
        EXPECT_FALSE(editor.leftOpen());
    }
    EXPECT_EQ(Sql::scalar(db(), QStringLiteral("select count(*) from op_detail")).toInt(), 4);
    EXPECT_EQ(screen.grid()->rowCount(), 4);
}

TEST_F(OperatorScreensTest, TheAdministratorCannotBeChangedDeletedOrStrippedOfHisPassword)
{
    // Gives the administrator a real password, so the refused clear can be checked by logging in
    // with "adm".
    Sql::exec(db(), QStringLiteral("update op_detail set password=? where id=1"),
              {PasswordHash::hash(QStringLiteral("adm"))});
    addOperator(QStringLiteral("李四"), QStringLiteral("pw"));
    Tczyxx screen;
    screen.show();
    screen.selectId(1);
    WhenShown<Tczyxx1> editor([](Tczyxx1 *dialog) { dialog->reject(); });
    click(screen.editButton());
    click(screen.deleteButton());
    click(screen.clearPasswordButton());
    // Gives a dialog time to appear if any click opened one, so that editor.shown() being false is
    // meaningful.
    QTest::qWait(30);
    EXPECT_FALSE(editor.shown());
    EXPECT_EQ(m_messages.texts(), (QStringList{QStringLiteral("管理员不能修改。   "),
                                               QStringLiteral("管理员不能删除。   "),
                                               QStringLiteral("管理员密码不能取消。   ")}));
    // All three actions are refused outright, without a confirmation question.
    EXPECT_EQ(m_messages.unansweredQuestions(), 0) << "nothing is asked about the administrator";
    EXPECT_TRUE(opens(QStringLiteral("管理员"), QStringLiteral("adm")));
    EXPECT_EQ(screen.grid()->rowCount(), 2);
}

TEST_F(OperatorScreensTest, EditingRightsKeepsThePasswordAndDeletingOrClearingAsksFirst)
{
    QList<int> rights(Operators::RightCount + 1, 0);
    rights[2] = 1;
    const int lisi = addOperator(QStringLiteral("李四"), QStringLiteral("pw2"), rights);
    Tczyxx screen;
    screen.show();
    screen.selectId(lisi);

    {
        WhenShown<Tczyxx1> editor([](Tczyxx1 *dialog) {
            EXPECT_EQ(dialog->nameBox()->text(), QStringLiteral("李四"));
            // The password box is disabled when an existing row is edited, so saving the rights
            // keeps "pw2".
            EXPECT_FALSE(dialog->passwordBox()->isEnabled());
            EXPECT_TRUE(dialog->rightBox(2)->isChecked());
            EXPECT_FALSE(dialog->rightBox(1)->isChecked());
            click(dialog->selectAllButton());
            click(dialog->rightBox(15));
            click(dialog->okButton());
        });
        click(screen.editButton());
        EXPECT_FALSE(editor.leftOpen());
    }
    // 全选 sets every index except 0, and right 15 was clicked off again afterwards.
    QList<int> expected(Operators::RightCount + 1, 1);
    expected[0] = 0;
    expected[15] = 0;
    EXPECT_EQ(storedRights(lisi), expected)
        << "全选 sets every right of the row, bz10 and bz18..20 too";
    EXPECT_TRUE(opens(QStringLiteral("李四"), QStringLiteral("pw2")));

    {
        WhenShown<Tczyxx1> editor([](Tczyxx1 *dialog) {
            click(dialog->clearAllButton());
            click(dialog->cancelButton());
        });
        QWidget *cells = screen.grid()->viewport();
        const QPoint cell = screen.grid()->visualRect(screen.grid()->currentIndex()).center();
        // A single click first, then a double-click on the current cell's centre in the viewport,
        // which opens the editor for that row.
        QTest::mouseClick(cells, Qt::LeftButton, {}, cell);
        QTest::mouseDClick(cells, Qt::LeftButton, {}, cell);
        EXPECT_TRUE(editor.shown()) << "a double-click edits the row";
    }
    // Cancelling after 清除 leaves the stored rights as they were.
    EXPECT_EQ(storedRights(lisi), expected);

    // The scripted "no" keeps the row. The "yes" that follows lets the password be cleared.
    m_messages.answer(false);
    click(screen.deleteButton());
    m_messages.answer(true);
    click(screen.clearPasswordButton());
    ASSERT_EQ(m_messages.messages().size(), 2);
    for (const ScriptedMessages::Message &question : m_messages.messages()) {
        EXPECT_EQ(question.kind, QStringLiteral("warning"));
        EXPECT_EQ(question.caption, QStringLiteral("确认信息"));
    }
    EXPECT_EQ(m_messages.texts(),
              (QStringList{QStringLiteral("确实要删除吗?"), QStringLiteral("确实要取消吗?")}));
    EXPECT_TRUE(storedPassword(lisi).isEmpty());
    EXPECT_TRUE(opens(QStringLiteral("李四"), QString()));

    m_messages.answer(true);
    click(screen.deleteButton());
    EXPECT_EQ(Sql::scalar(db(), QStringLiteral("select count(*) from op_detail where id=?"), {lisi})
                  .toInt(),
              0);
    EXPECT_EQ(screen.grid()->rowCount(), 1);
    // After the deletion the selection falls on the only remaining row, the administrator.
    EXPECT_EQ(screen.currentId(), 1);
}

TEST_F(OperatorScreensTest, ThePasswordDialogRefusesThreeWaysAndStoresTheNewPasswordTrimmed)
{
    const int lisi = addOperator(QStringLiteral("李四"), QStringLiteral("old"));
    AppContext.OperatorId = lisi;
    Tmmxg dialog(db());
    dialog.show();

    struct Case
    {
        QString old, fresh, confirmation, message;
        QLineEdit *focus;
    };
    // The old password is compared exactly, so "Old" is refused and the focus goes to the old box.
    // "a" against "a " counts as a mismatch, so the two entries are compared before any trimming.
    // A new password of spaces only is refused as empty.
    const Case refusals[] = {
        {QStringLiteral("Old"), QStringLiteral("a"), QStringLiteral("a"),
         QStringLiteral("原密码不正确！   "), dialog.oldPasswordBox()},
        {QStringLiteral("old"), QStringLiteral("a"), QStringLiteral("a "),
         QStringLiteral("两次输入不一致，请重新输入新密码！   "), dialog.newPasswordBox()},
        {QStringLiteral("old"), QStringLiteral("  "), QStringLiteral("  "),
         QStringLiteral("密码不能为空，请修改！   "), dialog.newPasswordBox()},
    };
    for (const Case &c : refusals) {
        SCOPED_TRACE(c.message.toStdString());
        m_messages.clear();
        retype(dialog.oldPasswordBox(), c.old);
        retype(dialog.newPasswordBox(), c.fresh);
        retype(dialog.confirmationBox(), c.confirmation);
        click(dialog.okButton());
        EXPECT_EQ(m_messages.texts(), QStringList{c.message});
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.focusWidget(), c.focus);
        // Each refusal leaves the stored password unchanged.
        EXPECT_TRUE(opens(QStringLiteral("李四"), QStringLiteral("old")));
    }

    m_messages.clear();
    retype(dialog.oldPasswordBox(), QStringLiteral("old"));
    retype(dialog.newPasswordBox(), QStringLiteral("新的  "));
    retype(dialog.confirmationBox(), QStringLiteral("新的  "));
    // Return in the confirmation box accepts the dialog like OK does.
    QTest::keyClick(dialog.confirmationBox(), Qt::Key_Return);
    EXPECT_EQ(m_messages.texts(), QStringList{QStringLiteral("密码修改成功！     ")});
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(opens(QStringLiteral("李四"), QStringLiteral("新的")));
    // The password is stored trimmed, so only "新的" opens; the untrimmed text and the old password
    // no longer do.
    EXPECT_FALSE(opens(QStringLiteral("李四"), QStringLiteral("新的  ")));
    EXPECT_FALSE(opens(QStringLiteral("李四"), QStringLiteral("old")));
}
