// lanx-cli accounts: setting up a chart of accounts from a script, with the screens' rules.

#include "clirun.h"
#include "testbooks.h"

#include "core/db/sql.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

class AccountsCliTest : public ::testing::Test
{
protected:
    // Each test gets a new set. sets create adds it as the administrator, and because the
    // bootstrap set holds id 1 the new one is lanx2. sets init then fixes year 2024, month 1 and
    // segments 4-3-3-2-2-2, so valid codes have 4, 7, 10, 12, 14 or 16 characters.
    void SetUp() override
    {
        m_connection = m_books.cliConnectionOptions();
        const CliRun created =
            cli(QStringList{"sets", "create", "--name", "丙"} + m_books.cliAdministrator());
        ASSERT_EQ(created.status, 0) << created.err.toStdString();
        const CliRun init = cli(
            {"sets", "init", "lanx2", "--year", "2024", "--month", "1", "--levels", "4-3-3-2-2-2"});
        ASSERT_EQ(init.status, 0) << init.err.toStdString();
        // A direct connection to lanx2 lets the tests seed rows and check tables behind the
        // command line.
        m_conn = m_books.open(QStringLiteral("lanx2"));
    }

    // Every run is a separate process, given the test books' connection options before its own
    // arguments.
    CliRun cli(const QStringList &arguments) const { return runCli(m_connection + arguments); }
    // All account commands act on lanx2 as 管理员, the operator that a fresh set is created with.
    CliRun accounts(const QStringList &arguments) const
    {
        return cli(QStringList{"accounts"} + arguments
                   + QStringList{"--set", "lanx2", "--operator", "管理员"});
    }
    // The refusal on standard error, without the login's reminder of the empty password.
    static QString refusal(const CliRun &run)
    {
        QString text = run.err;
        // A fresh set's administrator has an empty password, so every login prints this reminder,
        // which would otherwise break the exact message checks.
        text.remove(QStringLiteral("当前密码为空，请尽快修改用户密码\n"));
        return text.trimmed();
    }
    QSqlDatabase db() const { return m_conn->db(); }

    TestBooks m_books;
    QStringList m_connection;
    std::unique_ptr<DbConnection> m_conn;
};

TEST_F(AccountsCliTest, SetsUpAChartFromAScript)
{
    // --currency accepts only a name already in moneyhl, so 美元 is added first.
    Sql::exec(db(), QStringLiteral("insert into moneyhl (name,hl) values ('美元',7.1)"));
    // Parents are added before children. The first name carries a quote and a percent sign, to
    // show that both reach the database unchanged.
    const QList<QStringList> script = {
        {"add", "1003", "存放'同业'款项 100%"},
        {"add", "1003001", "工商银行", "--cash", "--dept", "--erp", "E1003"},
        {"add", "1003002", "美元户", "--currency", "美元", "--cash", "--cashflow"},
        {"add", "1003002001", "花旗", "--project", "--direction", "贷"},
        {"add", "6999", "其他", "--category", "5"},
    };
    for (const QStringList &step : script) {
        const CliRun run = accounts(step);
        ASSERT_EQ(run.status, 0) << step.join(u' ').toStdString() << refusal(run).toStdString();
    }
    const CliRun edited =
        accounts({"edit", "1003001", "--name", "工行", "--dept", "0", "--code", "1003009"});
    ASSERT_EQ(edited.status, 0) << refusal(edited).toStdString();

    const CliRun listed = accounts({"list", "--level", "3"});
    ASSERT_EQ(listed.status, 0);
    const QStringList lines = listed.out.split(u'\n');
    EXPECT_EQ(lines.first(),
              QStringLiteral("itembm\titemmc\tzl\tjhd\tbmhs\txmhs\twbhs\twbmc\txjyh\t"
                             "xjll\tljzj\tkmjc\terpKmcode"));
    // Matches the code followed by a tab, so that 1003 does not pick up the 1003009 line.
    auto line = [&](const QString &code) {
        for (const QString &l : lines) {
            if (l.startsWith(code + u'\t'))
                return l;
        }
        return QString();
    };
    EXPECT_EQ(line("1003"),
              QStringLiteral("1003\t存放'同业'款项 100%\t1\t1\t0\t0\t0\t\t0\t0\t0\t1\t"));
    EXPECT_EQ(line("1003009"), QStringLiteral("1003009\t工行\t1\t1\t0\t0\t0\t\t1\t0\t0\t2\tE1003"));
    EXPECT_EQ(line("1003002"),
              QStringLiteral("1003002\t美元户\t1\t1\t0\t0\t1\t美元\t1\t1\t0\t2\t"));
    // 贷 as direction turns jhd to 0 and --project sets xmhs. kmjc is 3 because the code has 10
    // characters.
    EXPECT_EQ(line("1003002001"),
              QStringLiteral("1003002001\t花旗\t1\t0\t0\t1\t0\t\t0\t0\t0\t3\t"));
    EXPECT_EQ(line("6999"), QStringLiteral("6999\t其他\t5\t1\t0\t0\t0\t\t0\t0\t0\t1\t"));
    EXPECT_TRUE(accounts({"list", "--level", "1"}).out.contains(QStringLiteral("\n1003\t")));
    EXPECT_FALSE(accounts({"list", "--level", "1"}).out.contains(QStringLiteral("\n1003009\t")));
    // 1003, 1003009, 1003002 and 1003002001 each got a 2024 balance row, giving 4. 6999 lies
    // outside the pattern.
    EXPECT_EQ(
        Sql::scalar(db(), QStringLiteral("select count(*) from account_ye where kjnf=2024 and "
                                         "itembm like '1003%'"))
            .toInt(),
        4);
}

TEST_F(AccountsCliTest, RefusesBadInputWithTheSystemsMessages)
{
    // 1003001 carries ERP code E1 so that a later account can collide with it.
    ASSERT_EQ(accounts({"add", "1003", "存放款项"}).status, 0);
    ASSERT_EQ(accounts({"add", "1003001", "甲", "--erp", "E1"}).status, 0);
    struct Case
    {
        QStringList arguments;
        int status;
        const char *message;
    };
    // Status 1 comes with the system's message and status 2 is checked for status only. 10031 has
    // no valid length, and 10030a1 has a valid length but a letter; both get the length message.
    const QList<Case> cases = {
        {{"add", "10031", "短"}, 1, "科目编码的长度有错误"},
        {{"add", "10030a1", "字母"}, 1, "科目编码的长度有错误"},
        {{"add", "1003001", "重复"}, 1, "科目已经被使用"},
        {{"add", "1003002", " "}, 1, "请输入科目名称"},
        {{"add", "1003001001010101010", "七级"}, 1, "科目最多6级。"},
        {{"add", "1999001", "无上级"}, 1, "上级科目不存在"},
        {{"add", "1003002", "重复映射", "--erp", "E1"}, 1, "D8AZO的科目：,E1重复设置！"},
        {{"add", "1003002", "币", "--currency", "英镑"}, 1, "外币种类不存在：英镑"},
        {{"add", "1003002", "方向", "--direction", "左"}, 2, nullptr},
        {{"add", "1003002", "类别", "--category", "2"}, 2, nullptr},
        {{"add", "1003002", "选项", "--frob"}, 2, nullptr},
        {{"edit", "1003", "--erp", "E9"}, 1, "汇总科目不能设置对应ERP科目编码"},
        {{"edit", "1003001", "--code", "1004001"}, 1, "只能修改本级科目编码"},
        {{"edit", "1009"}, 1, "科目不存在：1009"},
        {{"delete", "1003"}, 1, "不能删除汇总科目。"},
        {{"delete", "1003001"}, 1, "科目删除后不可恢复，确认要删除？"},
        {{"list", "--level", "7"}, 2, nullptr},
    };
    // Taken before the loop, so the final comparison shows that no refused command changed the
    // chart.
    const QString before = accounts({"list"}).out;
    for (const Case &c : cases) {
        const CliRun run = accounts(c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments.join(u' ').toStdString();
        if (c.message) {
            EXPECT_EQ(refusal(run), QString::fromUtf8(c.message))
                << c.arguments.join(u' ').toStdString();
        }
    }
    EXPECT_EQ(accounts({"list"}).out, before);

    // An operator other than 管理员 is refused with status 1, even for a listing.
    const CliRun noRight = cli({"accounts", "list", "--set", "lanx2", "--operator", "记帐员"});
    EXPECT_EQ(noRight.status, 1);
    // delete answers with the confirmation question until --yes is given, as the status-1 case
    // above shows.
    EXPECT_EQ(accounts({"delete", "1003001", "--yes"}).status, 0);
    EXPECT_FALSE(accounts({"list"}).out.contains(QStringLiteral("\n1003001\t")));
}

TEST_F(AccountsCliTest, ASubAccountUnderAUsedAccountNeedsYesAndTakesTheLines)
{
    // A posted voucher line and its opening debit make 1001 a used account.
    Sql::exec(db(), QStringLiteral("insert into account (kjnf,kjyf,pzbh,pzfl,itembm,jfje) values "
                                   "(2024,1,1,1,'1001',12.5)"));
    Sql::exec(db(), QStringLiteral("update account_ye set jf1=12.5 where itembm='1001'"));
    const CliRun asked = accounts({"add", "1001001", "人民币"});
    EXPECT_EQ(asked.status, 1);
    EXPECT_EQ(
        refusal(asked),
        QStringLiteral("科目已使用，若增加下级科目则系统会在退出模块时自动复制凭证至下级科目！"));
    // With --yes the sub-account is created, and 1001001 ends up with the voucher line and a jf1
    // above 12.
    const CliRun added = accounts({"add", "1001001", "人民币", "--yes"});
    ASSERT_EQ(added.status, 0) << refusal(added).toStdString();
    EXPECT_EQ(
        Sql::scalar(db(), QStringLiteral("select count(*) from account where itembm='1001001'"))
            .toInt(),
        1);
    EXPECT_EQ(Sql::scalar(db(), QStringLiteral("select count(*) from account_ye where "
                                               "itembm='1001001' and jf1 > 12"))
                  .toInt(),
              1);
    // The sub-account that took those lines is now used itself, so even --yes cannot delete it.
    EXPECT_EQ(refusal(accounts({"delete", "1001001", "--yes"})),
              QStringLiteral("科目已使用不能删除。"));
}

// A chart moved in from another system: children before their parents in the file, one
// transaction, and any refused row leaves the chart as it was with add's message and its line.
TEST_F(AccountsCliTest, ImportsAChartInAnyOrderOrNothing)
{
    Sql::exec(db(), QStringLiteral("insert into moneyhl (name,hl) values ('美元',7.1)"));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("chart.csv"));
    // Rewrites the same file each time, truncating it so that no rows from an earlier case remain,
    // then imports it.
    const auto import = [&](const char *text) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        file.close();
        return accounts({"import", path});
    };
    const QString before = accounts({"list"}).out;
    struct Case
    {
        const char *file;
        int status;
        const char *message;
    };
    // Rule refusals give status 1 with add's message, prefixed by the row number. A bad switch
    // value or an unmatched quote gives status 2. After each refusal the listing equals the one
    // taken before, so no row of a failed file is kept.
    const Case refusals[] = {
        // The last row's parent is missing: the rows before it go too.
        {"1003001,工行,,,1\n1003,存放款项\n1999001,无上级\n", 1, "第3行：上级科目不存在"},
        {"1003,存放款项\n1003,又一个\n", 1, "第2行：科目已经被使用"},
        {"1003,存放款项\n1003002,美元户,,,,,英镑\n", 1, "第2行：外币种类不存在：英镑"},
        {"1003,存放款项,,,maybe\n", 2, "第1行：开关须为1或0：maybe"},
        {"1003,\"未闭合\n", 2, "第1行：引号没有配对"},
    };
    for (const Case &c : refusals) {
        const CliRun run = import(c.file);
        EXPECT_EQ(run.status, c.status) << c.file;
        EXPECT_EQ(refusal(run), QString::fromUtf8(c.message)) << c.file;
        EXPECT_EQ(accounts({"list"}).out, before) << c.file;
    }

    // The header row naming the ten columns is recognised and not imported. Empty cells keep add's
    // defaults, yes is accepted as a switch, and children come before their parents.
    const CliRun run = import("科目编码,科目名称,类别,方向,部门,项目,外币,现金,现金流量,ERP编码\n"
                              "1003002001,花旗,,贷,,1\n"
                              "1003001,工商银行,,,1,,,yes,,E1003\n"
                              "1003,存放款项\n"
                              "1003002,美元户,,,,,美元,1,1\n"
                              "6999,其他,5\n");
    ASSERT_EQ(run.status, 0) << refusal(run).toStdString();
    // Prints the table name and the count of rows added, which is 5 without the header.
    EXPECT_EQ(run.out, QStringLiteral("accounts\n5\n"));
    const QString listed = accounts({"list"}).out;
    for (const char *line : {"1003\t存放款项\t1\t1\t0\t0\t0\t\t0\t0\t0\t1\t\n",
                             "1003001\t工商银行\t1\t1\t1\t0\t0\t\t1\t0\t0\t2\tE1003\n",
                             "1003002\t美元户\t1\t1\t0\t0\t1\t美元\t1\t1\t0\t2\t\n",
                             "1003002001\t花旗\t1\t0\t0\t1\t0\t\t0\t0\t0\t3\t\n",
                             "6999\t其他\t5\t1\t0\t0\t0\t\t0\t0\t0\t1\t\n"})
        EXPECT_TRUE(listed.contains(QString::fromUtf8(line))) << line;
}
