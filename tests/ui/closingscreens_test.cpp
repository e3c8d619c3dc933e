// The carry-forward window, the closing and the reverse-closing dialogs, driven from the menu:
// their texts, the proposal on the voucher screen, and the period in AppContext and the status
// bar moving with ztInfo.

#include "screentest.h"
#include "screentesting.h"

#include "core/context/appcontext.h"
#include "core/db/money.h"
#include "core/db/sql.h"
#include "ui/app/syspublicui.h"
#include "ui/app/tmainform.h"
#include "ui/period/tfymjz.h"
#include "ui/period/tjzsy.h"
#include "ui/period/tymjz.h"
#include "ui/screens.h"
#include "ui/voucher/tzw_kjpz.h"
#include "ui/widgets/messages.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>

// May 2024 opened in January, with a posted sale of 100 (cash against revenue); the
// administrator is logged in.
class ClosingScreenTest : public SetScreenTest
{
protected:
    void SetUp() override
    {
        SetScreenTest::SetUp();
        // The periods run from January to May, so the session opens on May 2024.
        setPeriods(2024, 1, 2024, 5);
        Sql::exec(db(), QStringLiteral("update account_ye set kjnf=2024"));
        // May balances: a debit of 100 on 1001, and a credit of 100 on both 5001 and its child
        // 5001001.
        Sql::exec(db(), QStringLiteral("update account_ye set jf5=100 where itembm='1001'"));
        Sql::exec(db(), QStringLiteral("update account_ye set df5=100 where itembm in "
                                       "('5001','5001001')"));
        for (int line = 1; line <= 2; ++line)
            Sql::exec(db(),
                      QStringLiteral("insert into account (kjnf,kjyf,pzbh,pzfl,rq,pzzy,itembm,"
                                     "jfje,dfje,zd,fhbz,fh,jzbz,jz,linecount) values "
                                     "(2024,5,1,?,?,'销售',?,?,?,'张三',1,'李四',1,'王五',2)"),
                      {line, Sql::dateValue(QDate(2024, 5, 10)),
                       line == 1 ? QStringLiteral("1001") : QStringLiteral("5001001"),
                       line == 1 ? 100 : 0, line == 1 ? 0 : 100});
        logIn(QStringLiteral("管理员"));
        // The main form is built after login, and its menu actions are wired by registerScreens.
        m_form.reset(new Tmainform);
        registerScreens(*m_form);
    }

    int period() const
    {
        // The period as one number: May 2024 gives 2024 * 12 + 5 = 24293, and June gives 24294.
        return Sql::scalar(db(), QStringLiteral("select kjnf*12+kjyf from ztInfo")).toInt();
    }
    QString statusBarText() const
    {
        // The texts of all labels in the status bar, joined with "|", so a period shown in any one
        // of them can be found.
        QStringList texts;
        for (const QLabel *label : m_form->statusBar()->findChildren<QLabel *>())
            texts << label->text();
        return texts.join(QLatin1Char('|'));
    }

    ScriptedMessages m_messages;
    std::unique_ptr<Tmainform> m_form;
};

TEST_F(ClosingScreenTest, TheCarryForwardIsProposedOnTheVoucherScreen)
{
    m_form->action(QStringLiteral("N73"))->trigger();
    // The window is not modal; it is found by its form name after the action opens it.
    auto *window = qobject_cast<Tjzsy *>(FindForm(QStringLiteral("jzsy")));
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("结转损益科目"));
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    QStringList texts;
    for (const QLabel *label : window->findChildren<QLabel *>())
        texts << label->text();
    EXPECT_EQ(texts, (QStringList{"自动生成一张结转凭证，将损益结转本年度利润。", "确认后",
                                  "前提条件：需要事先将本月全部凭证登帐"}));

    QList<std::tuple<QString, QString, QString, QString>> shown;
    // The proposal reverses the revenue balance: it debits 5001001 by 100 and credits 3103 by 100.
    // Its first line carries the source sys_jzsy.
    WhenShown<Tzw_kjpz> voucher([&shown](Tzw_kjpz *form) {
        for (const VoucherLine &line : form->voucher().lines())
            shown.append({line.itembm, line.pzzy, line.jfje.toPlain(), line.dfje.toPlain()});
        EXPECT_EQ(form->voucher().line(0).pzly, QStringLiteral("sys_jzsy"));
        form->grab().save(QDir::temp().filePath(QStringLiteral("carryforward-proposal.png")));
        form->reject();
    });
    click(window->findChild<QPushButton *>(QStringLiteral("btnOk")));
    EXPECT_TRUE(voucher.shown());
    EXPECT_EQ(shown,
              (QList<std::tuple<QString, QString, QString, QString>>{
                  {"3103", "结转本年利润", "0", "100"}, {"5001001", "结转本年利润", "100", "0"}}));
    // A successful carry-forward shows no message, and the window closes on its own afterwards.
    EXPECT_TRUE(m_messages.messages().isEmpty());
    EXPECT_TRUE(waitFor([] { return !FindForm(QStringLiteral("jzsy")); }));

    // A month not all posted keeps the window open after the message.
    Sql::exec(db(), QStringLiteral("update account set jzbz=0"));
    m_form->action(QStringLiteral("N73"))->trigger();
    window = qobject_cast<Tjzsy *>(FindForm(QStringLiteral("jzsy")));
    ASSERT_TRUE(window);
    click(window->findChild<QPushButton *>(QStringLiteral("btnOk")));
    EXPECT_EQ(m_messages.texts(), QStringList{"凭证没有全部登帐。   "});
    EXPECT_TRUE(window->isVisible());
}

TEST_F(ClosingScreenTest, ClosingAsksAboutProfitAndLossAndMovesThePeriodEverywhere)
{
    // The queued answer is for the profit-and-loss question that closing asks. Enter in the dialog
    // starts the closing.
    const auto closeWithEnter = [this](bool answer) {
        m_messages.clear();
        m_messages.answer(answer);
        WhenShown<Tymjz> dialog([](Tymjz *d) {
            EXPECT_EQ(d->windowTitle(), QStringLiteral("月末结帐"));
            EXPECT_TRUE(d->findChild<QPlainTextEdit *>()->toPlainText().startsWith(
                QStringLiteral("\n\n     结帐后不能再输入新的凭证")));
            QTest::keyClick(d, Qt::Key_Return);
        });
        m_form->action(QStringLiteral("mnPzMonthReC"))->trigger();
        EXPECT_TRUE(dialog.shown());
        return dialog.leftOpen();
    };
    // Declining the question leaves the period at May.
    EXPECT_FALSE(closeWithEnter(false));
    EXPECT_EQ(m_messages.texts(), QStringList{"发现本月还有损益科目没有结转，是否继续？"});
    EXPECT_EQ(period(), 2024 * 12 + 5);

    // Accepting the question moves the period to June in ztInfo, in AppContext and in the status
    // bar.
    EXPECT_FALSE(closeWithEnter(true));
    EXPECT_EQ(m_messages.texts(),
              (QStringList{"发现本月还有损益科目没有结转，是否继续？", "月结成功！   "}));
    EXPECT_EQ(period(), 2024 * 12 + 6);
    EXPECT_EQ(AppContext.CurMonth, 6);
    EXPECT_EQ(AppContext.CurPeriod, 2024 * 12 + 6);
    EXPECT_TRUE(statusBarText().contains(QStringLiteral("2024年6月")))
        << statusBarText().toStdString();

    const auto reopenWithEnter = [this] {
        m_messages.clear();
        WhenShown<Tfymjz> dialog([](Tfymjz *d) {
            EXPECT_EQ(d->windowTitle(), QStringLiteral("反结帐"));
            QTest::keyClick(d, Qt::Key_Return);
        });
        m_form->action(QStringLiteral("N84"))->trigger();
        EXPECT_TRUE(dialog.shown());
    };
    // The first reopening takes the period back to May.
    reopenWithEnter();
    EXPECT_EQ(m_messages.texts(), QStringList{"反结帐成功！   "});
    EXPECT_EQ(AppContext.CurPeriod, 2024 * 12 + 5);
    // A second reopening from May is refused with a message, and the period stays at May.
    reopenWithEnter();
    EXPECT_EQ(m_messages.texts(), QStringList{"请使用反登帐恢复凭证登帐前状态。    "});
    EXPECT_EQ(period(), 2024 * 12 + 5);
}
