// lanx-cli cashflow: the item codes, the split of a voucher, the opening values, the worksheet
// and the figures, with the rules and messages of the screens.

#include "clirun.h"
#include "testbooks.h"

#include "core/db/sql.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

// Runs the lanx-cli cashflow commands on a freshly made second set and checks each exit status,
// standard output and standard error against what the screens say. SetUp creates the set,
// initialises it as lanx2 for May 2024 with code levels 4-3-2-2-2-2, and opens a direct connection
// to it so tests can count rows after the commands. Every set command goes through run, which
// appends the set and operator, and then cli, which puts the backend's connection options in front
// and drops the empty-password reminder from standard error. Status 0 is success, 1 a refused rule
// and 2 a rejected command line.
class CashFlowCliTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Read first because every later cli call, the two below included, puts these options in
        // front.
        m_connection = m_books.cliConnectionOptions();
        // The first set already exists, so the new one gets the code lanx2, which init and run use
        // below.
        ASSERT_EQ(
            cli(QStringList{"sets", "create", "--name", "现金流量"} + m_books.cliAdministrator())
                .status,
            0);
        // Init names the set as an argument and takes no operator, so it goes through cli rather
        // than run.
        const CliRun init = cli(
            {"sets", "init", "lanx2", "--year", "2024", "--month", "5", "--levels", "4-3-2-2-2-2"});
        ASSERT_EQ(init.status, 0) << init.err.toStdString();
        // Opened only after init succeeded; the tests read the account and xjll_workSheet tables
        // through it.
        m_conn = m_books.open(QStringLiteral("lanx2"));
    }

    CliRun cli(const QStringList &arguments) const
    {
        CliRun run = runCli(m_connection + arguments);
        // Removing the reminder lets the cases compare standard error exactly, with only the
        // command's own message left.
        run.err.remove(QStringLiteral("当前密码为空，请尽快修改用户密码\n"));
        return run;
    }
    CliRun run(const QStringList &arguments) const
    {
        // Options after the command mean the same as before the group, so appending them works for
        // every subcommand.
        return cli(arguments + QStringList{"--set", "lanx2", "--operator", "管理员"});
    }
    QSqlDatabase db() const { return m_conn->db(); }

    TestBooks m_books;
    QStringList m_connection;
    std::unique_ptr<DbConnection> m_conn;
};

TEST_F(CashFlowCliTest, CodesFollowTheScreenRules)
{
    struct Case
    {
        QStringList arguments;
        int status;
        const char *out;
        const char *err;
    };
    // The cases share one set and run in order: 0103 is added as 流出, edit moves it to 0104 and
    // keeps that direction, delete without --yes only asks, and delete --yes removes it. 0101 is
    // already taken because init seeds the standard items, 010 breaks the two-digit level length,
    // and 0101030101 has five levels where four are allowed.
    const QList<Case> cases = {
        {{"cashflow", "codes", "add", "010103", "出口退税"},
         0,
         "bm\tmc\tfx\n010103\t出口退税\t流入\n",
         ""},
        {{"cashflow", "codes", "add", "0103", "其他", "--direction", "流出"},
         0,
         "bm\tmc\tfx\n0103\t其他\t流出\n",
         ""},
        {{"cashflow", "codes", "add", "0101", "重复"}, 1, "", "项目编码已经被使用\n"},
        {{"cashflow", "codes", "add", "010", "单数"}, 1, "", "每级编码长度为2位\n"},
        {{"cashflow", "codes", "add", "0104", " "}, 1, "", "请输入项目名称\n"},
        {{"cashflow", "codes", "add", "0104", "x", "--direction", "进"},
         1,
         "",
         "余额方向只能是流入或流出\n"},
        {{"cashflow", "codes", "add", "0101030101", "深"}, 1, "", "代码最多4级。\n"},
        {{"cashflow", "codes", "edit", "0103", "--code", "0104", "--name", "其他经营"},
         0,
         "bm\tmc\tfx\n0104\t其他经营\t流出\n",
         ""},
        {{"cashflow", "codes", "edit", "0101", "--code", "0109"},
         1,
         "",
         "汇总代码或已使用的代码不能修改。\n"},
        {{"cashflow", "codes", "edit", "0104", "--code", "0201"}, 1, "", "每级编码长度为2位\n"},
        {{"cashflow", "codes", "edit", "0199", "--name", "x"}, 1, "", "现金流量项目不存在：0199\n"},
        {{"cashflow", "codes", "delete", "01"}, 1, "", "     不能删除汇总代码。\n"},
        {{"cashflow", "codes", "delete", "0104"}, 1, "", "     确认要删除？   \n"},
        {{"cashflow", "codes", "delete", "0104", "--yes"}, 0, "", ""},
        {{"cashflow", "codes", "rename", "0101"}, 2, nullptr, nullptr},
    };
    for (const Case &c : cases) {
        const CliRun result = run(c.arguments);
        EXPECT_EQ(result.status, c.status) << c.arguments.join(' ').toStdString() << '\n'
                                           << result.err.toStdString();
        // A null out marks a command line rejected with status 2, where only the status is
        // compared.
        if (c.out) {
            EXPECT_EQ(result.out, QString::fromUtf8(c.out)) << c.arguments.join(' ').toStdString();
            EXPECT_EQ(result.err, QString::fromUtf8(c.err)) << c.arguments.join(' ').toStdString();
        }
    }
    // After the cases the list still starts with the seeded summary item 01 and holds 010103,
    // while 0104 is gone.
    const CliRun list = run({"cashflow", "codes", "list"});
    EXPECT_TRUE(
        list.out.startsWith(QStringLiteral("bm\tmc\tfx\n01\t经营活动产生的现金流量\t流入\n")));
    EXPECT_TRUE(list.out.contains(QStringLiteral("\n010103\t出口退税\t流入\n")));
    EXPECT_FALSE(list.out.contains(QStringLiteral("0104")));
}

TEST_F(CashFlowCliTest, SplitOpeningWorksheetAndFigure)
{
    // Each --line reads summary, account, debit, credit; voucher 1 moves 1000 into cash account
    // 1001 and voucher 2 moves 500 from 1001 into 1002001.
    ASSERT_EQ(run({"vouchers", "add", "--date", "2024-05-10", "--line", "收款|1001|1000|", "--line",
                   "收款|5001001||1000"})
                  .status,
              0);
    ASSERT_EQ(run({"vouchers", "add", "--date", "2024-05-11", "--line", "存现|1002001|500|",
                   "--line", "存现|1001||500"})
                  .status,
              0);

    struct Case
    {
        QStringList arguments;
        int status;
        const char *out;
        const char *err;
    };
    // Voucher 1 differs by 1000 between debit and credit, so a split of 600 in and 0 out is
    // refused with the question, while 600 plus 400 matches and is stored. The negative amount
    // goes in the equals form so it is read as a value. An amount of seventeen digits and an item
    // without --out are both rejected as command lines. An empty --out counts as 0.00. Voucher 2
    // split with no items prints only the header.
    const QList<Case> cases = {
        {{"cashflow", "split", "2024", "5", "1", "--item", "010101", "--in", "600", "--out", "0"},
         1,
         "",
         "凭证的借方、贷方差值为(1000),与\n工作底稿的流入、流出差值(600)不等,是否继续?\n"},
        {{"cashflow", "split", "2024", "5", "1", "--item", "0101", "--in", "1000", "--out", "0"},
         1,
         "",
         "只能拆分到明细现金流量项目：0101\n"},
        {{"cashflow", "split", "2024", "5", "1", "--item", "0909", "--in", "1000", "--out", "0"},
         1,
         "",
         "现金流量项目不存在：0909\n"},
        {{"cashflow", "split", "2024", "5", "1", "--item", "010101", "--in=-1000", "--out", "0"},
         1,
         "",
         "流入、流出金额不能为负数：010101\n"},
        {{"cashflow", "split", "2024", "5", "1", "--item", "010101", "--in", "12345678901234567",
          "--out", "0"},
         2,
         nullptr,
         nullptr},
        {{"cashflow", "split", "2024", "5", "1", "--item", "010101", "--in", "1000"},
         2,
         nullptr,
         nullptr},
        {{"cashflow", "split", "2024", "5", "9", "--item", "010101", "--in", "1", "--out", "0"},
         1,
         "",
         "凭证不存在：2024年5月9号\n"},
        {{"cashflow", "split", "2024", "5", "1", "--item", "010101", "--in", "600", "--out", "0",
          "--item", "010102", "--in", "400", "--out", ""},
         0,
         "bm\tmc\tlrje\tlcje\n010101\t销售产成品、商品、提供劳务收到的现金\t600.00\t0.00\n"
         "010102\t收到其他与经营活动有关的现金\t400.00\t0.00\n",
         ""},
        {{"cashflow", "split", "2024", "5", "2"}, 0, "bm\tmc\tlrje\tlcje\n", ""},
        {{"cashflow", "opening", "--item", "010202", "--in", "0", "--out", "30.5"},
         0,
         "bm\tmc\tlrje\tlcje\n010202\t支付的职工薪酬\t0.00\t30.50\n",
         ""},
        {{"cashflow", "figure", "01", "流入", "--year", "2024", "--from", "1", "--to", "12"},
         0,
         "1000.00\n",
         ""},
        {{"cashflow", "figure", "0102", "流出", "--year", "2024", "--from", "1", "--to", "1"},
         0,
         "30.50\n",
         ""},
        {{"cashflow", "figure", "01", "净额", "--year", "2024", "--from", "1", "--to", "12"},
         2,
         nullptr,
         nullptr},
        {{"cashflow", "worksheet", "--year", "2024", "--from", "4", "--to", "5"},
         1,
         "",
         "起始月份不能小于开帐日期\n"},
    };
    // Null out means status 2, where only the status is compared.
    for (const Case &c : cases) {
        const CliRun result = run(c.arguments);
        EXPECT_EQ(result.status, c.status) << c.arguments.join(' ').toStdString() << '\n'
                                           << result.err.toStdString();
        if (c.out) {
            EXPECT_EQ(result.out, QString::fromUtf8(c.out)) << c.arguments.join(' ').toStdString();
            EXPECT_EQ(result.err, QString::fromUtf8(c.err)) << c.arguments.join(' ').toStdString();
        }
    }
    // The account flag is read straight from the table, where four rows carry xjllcf=1 after the
    // cases above.
    EXPECT_EQ(
        Sql::scalar(db(), QStringLiteral("select count(*) from account where xjllcf=1")).toInt(),
        4);

    // Both vouchers are split now: the worksheet lists them only with --include-split.
    CliRun list = run({"cashflow", "worksheet", "--year", "2024", "--from", "5", "--to", "5"});
    ASSERT_EQ(list.status, 0) << list.err.toStdString();
    // Both vouchers were split by the cases, so without --include-split only the header line is
    // printed.
    EXPECT_EQ(list.out.count('\n'), 1);
    EXPECT_TRUE(list.out.startsWith(QStringLiteral(
        "kjnf\tkjyf\tpzbh\tpzfl\trq\titembm\tkmmc\tpzzy\txjllcf\tjfje\tdfje\thh\n")));
    list = run(
        {"cashflow", "worksheet", "--year", "2024", "--from", "5", "--to", "5", "--include-split"});
    // One header plus the two lines of each of the two vouchers gives five lines.
    EXPECT_EQ(list.out.count('\n'), 5);
    EXPECT_TRUE(list.out.contains(
        QStringLiteral("2024\t5\t1\t1\t2024-05-10\t1001\t库存现金\t收款\t1\t1000.00\t0.00\t1\n")));

    // The worksheet prints through its template.
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("worksheet.csv"));
    // Report rpt24 takes the same year, months and --include-split as the worksheet command and
    // writes them as CSV.
    const CliRun printed = run({"print", "rpt24", "--out", csv, "--year", "2024", "--from", "5",
                                "--to", "5", "--include-split"});
    ASSERT_EQ(printed.status, 0) << printed.err.toStdString();
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // mid(3) skips the three-byte UTF-8 byte order mark before splitting on CR LF.
    const QStringList lines =
        QString::fromUtf8(file.readAll().mid(3)).split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines.value(0),
              QStringLiteral("日期,凭证号,已拆分,科目编码,科目名称,摘要,借方金额,贷方金额"));
    EXPECT_TRUE(lines.value(1).startsWith(QStringLiteral("2024-05-10,1,")));
    EXPECT_TRUE(lines.value(1).contains(QStringLiteral("库存现金")));

    // Deleting the voucher from the command line takes its split along.
    ASSERT_EQ(run({"vouchers", "delete", "2024", "5", "1", "--yes"}).status, 0);
    // Zero rows for voucher number 1 shows the split went with the voucher.
    EXPECT_EQ(Sql::scalar(db(), QStringLiteral("select count(*) from xjll_workSheet where pzbh=1"))
                  .toInt(),
              0);
    // The 1000 inflow of item 01 came only from voucher 1's split, so the figure falls to 0.00.
    EXPECT_EQ(
        run({"cashflow", "figure", "01", "流入", "--year", "2024", "--from", "1", "--to", "12"})
            .out,
        QStringLiteral("0.00\n"));
}

TEST_F(CashFlowCliTest, OpeningValuesAreRefusedForBooksOpenedInJanuary)
{
    // Called through cli, not run, so the command goes to the first set and not to lanx2.
    const QStringList first = m_books.cliAdministrator(); // the first set, opened in January
    const CliRun refused = cli(
        QStringList{"cashflow", "opening", "--item", "010101", "--in", "1", "--out", "0"} + first);
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, QStringLiteral("年初起用的帐套不用设置初值  \n"));
}
