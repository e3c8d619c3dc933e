// The posting window and the un-posting dialog, driven from the menu and the keyboard.

#include "screentest.h"
#include "screentesting.h"

#include "core/context/appcontext.h"
#include "core/db/money.h"
#include "core/db/sql.h"
#include "core/rowset/rowsetmodel.h"
#include "ui/app/syspublicui.h"
#include "ui/app/tmainform.h"
#include "ui/period/tfjz.h"
#include "ui/period/tpzjz.h"
#include "ui/voucher/tzw_kjpz.h"
#include "ui/screens.h"
#include "ui/widgets/messages.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QAction>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>

// May 2024 with two reviewed vouchers (1 and 2) and an unreviewed one (3); the administrator is
// logged in.
class PostingScreenTest : public SetScreenTest
{
protected:
    void SetUp() override
    {
        SetScreenTest::SetUp();
        setPeriods(2024, 1, 2024, 5);
        // Moving every account_ye row to kjnf=2024 gives posting balance rows to update. The test
        // that moves them to 2023 instead gets 没有打开总帐, and nothing is posted.
        Sql::exec(db(), QStringLiteral("update account_ye set kjnf=2024"));
        logIn(QStringLiteral("管理员"));
        // Vouchers 1 and 2 are reviewed and voucher 3 is not. Each voucher is two lines, so the
        // posting window lists 4 lines, and posted() reaches 4 (2 vouchers × 2 lines) once they
        // are posted.
        store(1, "1002001", "1122", "1200.50", true);
        store(2, "1001", "1122", "30", true);
        store(3, "1001", "1122", "7", false);
        // The form is built after the data is stored. registerScreens connects menu actions such
        // as mnPzDengzhang and N83 to their screens, so no action below works before it runs.
        m_form.reset(new Tmainform);
        registerScreens(*m_form);
    }

    void store(int number, const char *debit, const char *credit, const char *amount,
               bool reviewed) const
    {
        // The text amount goes through Money, so it is stored in the same SQL form that balance()
        // reads back with Money::fromSqlValue.
        const QVariant value = Money::parse(QString::fromLatin1(amount))->toSqlValue();
        // The side that does not carry the amount is stored as 0, not null.
        for (int line = 1; line <= 2; ++line)
            Sql::exec(db(),
                      QStringLiteral("insert into account (kjnf,kjyf,pzbh,pzfl,rq,pzzy,itembm,"
                                     "jfje,dfje,zd,fhbz,fh,jzbz,linecount) values "
                                     "(2024,5,?,?,?,'收款',?,?,?,'张三',?,?,0,2)"),
                      {number, line, Sql::dateValue(QDate(2024, 5, 10)),
                       QString::fromLatin1(line == 1 ? debit : credit),
                       line == 1 ? value : QVariant(0), line == 1 ? QVariant(0) : value,
                       reviewed ? 1 : 0, reviewed ? QStringLiteral("李四") : QString()});
    }
    // Counts lines, not vouchers: posting vouchers 1 and 2 gives 4.
    int posted() const
    {
        return Sql::scalar(db(), QStringLiteral("select count(*) from account where jzbz=1"))
            .toInt();
    }
    // Reads jf5 of the balance row for `code` and formats it with two decimals, e.g. "1200.50" or
    // "30.00". The posting test expects voucher 1's debit on 1002001 to show on the 1002 row.
    QString balance(const char *code) const
    {
        return Money::fromSqlValue(
                   Sql::scalar(db(), QStringLiteral("select jf5 from account_ye where itembm=?"),
                               {QString::fromLatin1(code)}))
            .toFixed();
    }
    // Triggers the menu entry, then looks the window up by its form name. The result is null if no
    // Tpzjz is open, which callers check before using it.
    Tpzjz *openPostingWindow()
    {
        m_form->action(QStringLiteral("mnPzDengzhang"))->trigger();
        return qobject_cast<Tpzjz *>(FindForm(QStringLiteral("pzjz")));
    }
    // Tab from the grid to the button named, then Space, as the keyboard user does.
    static void pressButton(QWidget *window, QTableView *grid, const char *name)
    {
        // Focus starts on the grid, so the Tab chain always begins at the same place.
        grid->setFocus();
        auto *target = window->findChild<QPushButton *>(QString::fromLatin1(name));
        // At most five Tabs. If the button is not reached by then, the assertion below fails;
        // because it sits in a void helper, it only returns from here and no Space is sent.
        for (int i = 0; i < 5 && QApplication::focusWidget() != target; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), target);
        QTest::keyClick(target, Qt::Key_Space);
    }

    // Records each message box as a caption and a text instead of showing it. Tests clear it
    // between steps, and answer() pre-sets the reply to questions.
    ScriptedMessages m_messages;
    std::unique_ptr<Tmainform> m_form;
};

TEST_F(PostingScreenTest, TheWindowListsTheReviewedLinesAndPostsThem)
{
    Tpzjz *window = openPostingWindow();
    ASSERT_TRUE(window);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // Checks the grid's model for consistency for as long as the test runs, including during the
    // re-reads after posting.
    QAbstractItemModelTester tester(window->grid()->model());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("凭证记帐"));
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);

    const QAbstractItemModel *view = window->grid()->model();
    // Two reviewed vouchers of two lines each. The unreviewed voucher 3 is left out.
    ASSERT_EQ(view->rowCount(), 4);
    QStringList captions;
    // Only visible columns are collected, so hidden key columns do not appear among the captions.
    for (int column = 0; column < view->columnCount(); ++column) {
        if (!window->grid()->isColumnHidden(column))
            captions << view->headerData(column, Qt::Horizontal).toString();
    }
    EXPECT_EQ(captions, (QStringList{"日期", "凭证号", "科目编码", "科目名称", "摘要", "登帐",
                                     "借方金额", "贷方金额"}));
    // Row 0 is voucher 1's debit line. The account code shows as its name, the amount gets a
    // thousands separator, the zero credit shows empty, and the 登帐 box is unchecked because
    // nothing is posted yet.
    EXPECT_EQ(view->index(0, 0).data().toString(), QStringLiteral("2024-05-10"));
    EXPECT_EQ(view->index(0, 3).data().toString(), QStringLiteral("银行存款/基本户"));
    EXPECT_EQ(view->index(0, 6).data().toString(), QStringLiteral("1,200.50"));
    EXPECT_EQ(view->index(0, 7).data().toString(), QString());
    EXPECT_EQ(view->index(0, 5).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    // Voucher 1 on the tooltip colour, voucher 2 white.
    EXPECT_EQ(view->index(1, 2).data(Qt::BackgroundRole).value<QBrush>().color(),
              QApplication::palette().toolTipBase().color());
    EXPECT_EQ(view->index(2, 2).data(Qt::BackgroundRole).value<QBrush>().color(),
              QApplication::palette().base().color());

    // A second use of the menu entry finds the window open.
    EXPECT_EQ(openPostingWindow(), window);

    // Posts through the keyboard, Tab to 登帐 and then Space, rather than calling a slot.
    pressButton(window, window->grid(), "btnPost");
    EXPECT_EQ(m_messages.messages().size(), 1);
    EXPECT_EQ(m_messages.messages().value(0).caption, QStringLiteral("提示信息"));
    EXPECT_EQ(m_messages.messages().value(0).text, QStringLiteral("登帐成功    "));
    // After a successful post the window closes, so the loop waits until the form can no longer be
    // found.
    EXPECT_TRUE(waitFor([] { return !FindForm(QStringLiteral("pzjz")); }));
    EXPECT_EQ(posted(), 4);
    EXPECT_EQ(balance("1002"), QStringLiteral("1200.50"));
    EXPECT_EQ(balance("1001"), QStringLiteral("30.00"));
    // Both menu triggers so far are expected to log 进入凭证登帐, including the one that found the
    // window already open.
    EXPECT_EQ(Sql::scalar(db(), QStringLiteral("select count(*) from Oplog where "
                                               "title='进入凭证登帐'"))
                  .toInt(),
              2);

    // Nothing left: 登帐 does nothing and says nothing.
    window = openPostingWindow();
    // Every reviewed line is now posted, and voucher 3 is still unreviewed, so the reopened list
    // is empty.
    EXPECT_EQ(window->grid()->model()->rowCount(), 0);
    m_messages.clear();
    click(window->findChild<QPushButton *>(QStringLiteral("btnPost")));
    EXPECT_TRUE(m_messages.messages().isEmpty());
    EXPECT_TRUE(window->isVisible());
}

TEST_F(PostingScreenTest, WithoutBalanceRowsTheWindowStaysOpenAndNothingIsPosted)
{
    // With no balance row for 2024, posting finds no ledger for the year, reports 没有打开总帐 and keeps
    // the window open.
    Sql::exec(db(), QStringLiteral("update account_ye set kjnf=2023"));
    Tpzjz *window = openPostingWindow();
    ASSERT_TRUE(window);
    click(window->findChild<QPushButton *>(QStringLiteral("btnPost")));
    ASSERT_EQ(m_messages.messages().size(), 1);
    EXPECT_EQ(m_messages.messages().value(0).caption, QStringLiteral("错误信息"));
    EXPECT_EQ(m_messages.messages().value(0).text, QStringLiteral("没有打开总帐"));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(posted(), 0);
}

TEST_F(PostingScreenTest, UnpostingAsksAndTakesTheMonthBack)
{
    // One un-posting attempt: the message expected after pressing Enter, and whether the 恢复登帐
    // dialog should still be open afterwards.
    struct Step
    {
        const char *caption;
        const char *text;
        bool leftOpen;
    };
    // Clears the recorded messages and arms a handler that presses Enter in the next 恢复登帐 dialog.
    // It then triggers N83 and checks that exactly one message came with the expected caption and
    // text.
    auto unpostWithEnter = [this](const Step &step) {
        m_messages.clear();
        WhenShown<Tfjz> dialog([](Tfjz *d) {
            EXPECT_EQ(d->windowTitle(), QStringLiteral("恢复登帐"));
            QTest::keyClick(d, Qt::Key_Return); // 确定 is the default button
        });
        m_form->action(QStringLiteral("N83"))->trigger();
        EXPECT_TRUE(dialog.shown());
        // An error keeps the dialog open for another try. Success, and the nothing-to-do case,
        // close it.
        EXPECT_EQ(dialog.leftOpen(), step.leftOpen) << step.text;
        ASSERT_EQ(m_messages.messages().size(), 1);
        EXPECT_EQ(m_messages.messages().value(0).caption, QString::fromUtf8(step.caption));
        EXPECT_EQ(m_messages.messages().value(0).text, QString::fromUtf8(step.text));
    };
    // Nothing has been posted yet, so there is nothing to take back.
    unpostWithEnter({"提示信息", "没有找到要反登帐的凭证    ", false});

    // Posts all four reviewed lines, so the later steps have a month to take back.
    Tpzjz *window = openPostingWindow();
    click(window->findChild<QPushButton *>(QStringLiteral("btnPost")));
    ASSERT_EQ(posted(), 4);

    // Without 2024 balance rows, un-posting is refused and the four lines stay posted. The kjnf is
    // restored right after.
    Sql::exec(db(), QStringLiteral("update account_ye set kjnf=2023"));
    unpostWithEnter({"错误信息", "总帐没有打开", true});
    EXPECT_EQ(posted(), 4);
    Sql::exec(db(), QStringLiteral("update account_ye set kjnf=2024"));

    // Un-posting clears all four lines and takes the 1200.50 back off the 1002 balance.
    unpostWithEnter({"提示信息", "反登帐成功    ", false});
    EXPECT_EQ(posted(), 0);
    EXPECT_EQ(balance("1002"), QStringLiteral("0.00"));
    // 取消 changes nothing.
    click(openPostingWindow()->findChild<QPushButton *>(QStringLiteral("btnPost")));
    // The lines are posted again first, so that "nothing changes" on 取消 can be seen as posted()
    // staying at 4.
    WhenShown<Tfjz> cancel(
        [](Tfjz *d) { click(d->findChild<QPushButton *>(QStringLiteral("btnCancel"))); });
    m_form->action(QStringLiteral("N83"))->trigger();
    EXPECT_TRUE(cancel.shown());
    EXPECT_EQ(posted(), 4);
}

// 显示凭证 opens the row's voucher; when the voucher screen reports a change the list is read
// again with the cursor on that voucher's first line.
TEST_F(PostingScreenTest, ShowingAVoucherReReadsTheListWhenItChanged)
{
    Tpzjz *window = openPostingWindow();
    ASSERT_TRUE(window);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTableView *grid = window->grid();
    grid->setFocus();
    // Starting from row 0, two Downs pass voucher 1's two lines and land on row 2, voucher 2's
    // first line.
    QTest::keyClick(grid, Qt::Key_Down);
    QTest::keyClick(grid, Qt::Key_Down);
    ASSERT_EQ(grid->currentIndex().row(), 2); // voucher 2, line 1

    int opened = 0;
    // The handler runs while the voucher screen is open modally. It checks that the list handed
    // over view mode 2 and voucher number 2 through AppContext before opening it.
    WhenShown<Tzw_kjpz> voucher([&](Tzw_kjpz *form) {
        ++opened;
        EXPECT_EQ(AppContext.FormMode, 2);
        EXPECT_EQ(AppContext.OpenVoucherNo, 2);
        // Meanwhile voucher 1 was un-reviewed, and this voucher reports a change.
        Sql::exec(db(), QStringLiteral("update account set fhbz=0 where pzbh=1"));
        // The voucher screen reports a change through PickedCode. The list re-reads even though
        // the dialog ends with Rejected.
        AppContext.PickedCode = QStringLiteral("pz_modified");
        form->done(QDialog::Rejected);
    });
    pressButton(window, grid, "btnShow");
    EXPECT_EQ(opened, 1);
    // Only voucher 2's two lines remain. The cursor returns to that voucher's first line, now row
    // 0, and column 1 holds its number.
    ASSERT_EQ(grid->model()->rowCount(), 2);
    EXPECT_EQ(grid->currentIndex().row(), 0);
    EXPECT_EQ(grid->model()->index(0, 1).data().toInt(), 2);
}
