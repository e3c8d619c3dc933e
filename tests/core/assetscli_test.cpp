// lanx-cli assets: the dictionaries, the cards, the run and its reversal, the voucher, a
// reduction, workload, a query and a print, with the screens' messages.

#include "clirun.h"
#include "testbooks.h"

#include "core/db/sql.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

// Drives the lanx-cli assets commands end to end through runCli against a freshly created and
// initialised account set, checking exit status, stdout tables and exact error text. SetUp builds
// the set lanx2 opened at March 2024 and seeds one department, one category, an increase and a
// decrease method and a depreciating state, so each test starts from the same dictionaries. cli
// prefixes the connection options and drops the empty-password warning from stderr, and run adds
// the set and operator on top of that, so test bodies pass only the command words. cardOptions
// supplies a complete card whose original value, method and life in months a case can vary.
class AssetsCliTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The connection options are kept once so every cli call reuses the books that the
        // TestBooks fixture provides.
        m_connection = m_books.cliConnectionOptions();
        ASSERT_EQ(
            cli(QStringList{"sets", "create", "--name", "固定资产"} + m_books.cliAdministrator())
                .status,
            0);
        // Opening at month 3 of 2024 fixes the current period, which is why later queries for
        // earlier months are refused, and the levels string sets the account code lengths.
        const CliRun init = cli(
            {"sets", "init", "lanx2", "--year", "2024", "--month", "3", "--levels", "4-3-2-2-2-2"});
        ASSERT_EQ(init.status, 0) << init.err.toStdString();
        ASSERT_EQ(run({"dict", "departments", "add", "01", "行政部"}).status, 0);
        // The methods get codes 1 and 2 in the order they are added, which the methods list and
        // reduce --method 2 rely on.
        for (const QStringList &add : {QStringList{"categories", "add", "设备"},
                                       {"methods", "add", "购入", "--kind", "增加"},
                                       {"methods", "add", "出售", "--kind", "减少"},
                                       {"states", "add", "在用", "--kind", "计提折旧"}}) {
            const CliRun r = run(QStringList{"assets"} + add);
            ASSERT_EQ(r.status, 0) << r.err.toStdString();
        }
    }

    CliRun cli(const QStringList &arguments) const
    {
        CliRun run = runCli(m_connection + arguments);
        // The warning is printed on every call while the administrator password is empty, so
        // removing it lets the tests compare stderr exactly.
        run.err.remove(QStringLiteral("当前密码为空，请尽快修改用户密码\n"));
        return run;
    }
    CliRun run(const QStringList &arguments) const
    {
        // The set and operator go after the command's own arguments, so every subcommand acts on
        // lanx2 as 管理员.
        return cli(arguments + QStringList{"--set", "lanx2", "--operator", "管理员"});
    }
    // The card is dated 2024-01-10, before the March opening. With the defaults, it spreads its
    // value over 3 months by 年平均折旧法 and is charged to 5602005.
    static QStringList cardOptions(const char *gzyz, const char *zjff = "年平均折旧法",
                                   const char *yjyf = "3")
    {
        return {"--gzmc", "车床",   "--lbbm", "1",       "--bmbm", "01",        "--zjbm",
                "1",      "--zkbm", "1",      "--gzyz",  gzyz,     "--yjyf",    yjyf,
                "--zjff", zjff,     "--dykm", "5602005", "--rq",   "2024-01-10"};
    }

    TestBooks m_books;
    QStringList m_connection;
};

TEST_F(AssetsCliTest, DictionariesAndCards)
{
    EXPECT_EQ(run({"assets", "methods", "list"}).out,
              QStringLiteral("code\tname\tkind\n1\t购入\t增加\n2\t出售\t减少\n"));
    // Each case pairs the arguments with an expected exit status and the start of stderr.
    struct Case
    {
        QStringList arguments;
        int status;
        const char *err;
    };
    // 12345678901 has 11 characters, one past the limit. 直线法 is not a method name the command
    // accepts. A non-numeric --gzyz fails argument parsing with status 2 rather than 1. Deleting a
    // card that does not exist still exits 0.
    const QList<Case> cases = {
        {{"assets", "categories", "add", "设备"}, 1, "类别名称重复,请重新输入。\n"},
        {{"assets", "states", "add", "停用", "--kind", "否"}, 1, "请输入是否折旧。     \n"},
        {QStringList{"assets", "cards", "add", "12345678901"} + cardOptions("1000"), 1,
         "固资编号不能超过10个字符"},
        {QStringList{"assets", "cards", "add", "0001"} + cardOptions("0"), 1,
         "请输入固定资产入帐原值。   \n"},
        {QStringList{"assets", "cards", "add", "0001"} + cardOptions("1000", "直线法"), 1,
         "折旧方法不正确。   \n"},
        {QStringList{"assets", "cards", "add", "0001"} + cardOptions("1000", "年平均折旧法", "0"),
         1, "请输入固定资产预计使用月份。   \n"},
        {QStringList{"assets", "cards", "add", "0001"} + cardOptions("abc"), 2, "--gzyz 应为金额"},
        {{"assets", "cards", "delete", "9999", "--yes"}, 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const CliRun r = run(c.arguments);
        EXPECT_EQ(r.status, c.status) << r.err.toStdString();
        const QString expected = QString::fromUtf8(c.err);
        // Only a prefix of stderr is compared, so an empty expected text leaves stderr unchecked,
        // and the expected messages keep their trailing spaces and newline.
        EXPECT_EQ(r.err.left(expected.size()), expected);
    }

    // A ten-character code is exactly at the limit and is accepted.
    const CliRun added =
        run(QStringList{"assets", "cards", "add", "ABCDEFGHIJ"} + cardOptions("1000"));
    ASSERT_EQ(added.status, 0) << added.err.toStdString();
    const QStringList lines = run({"assets", "cards", "list"}).out.split(u'\n');
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines.at(0).contains(QStringLiteral("yzjl\tyzje")));
    EXPECT_TRUE(
        lines.at(1).startsWith(QStringLiteral("ABCDEFGHIJ\t车床\t1\t\t01\t1\t1\t1000.00\t0.00")));
    // Worked example: 1000.00 over 3 months gives a monthly rate of 33.3333 and a monthly charge
    // of 333.33.
    EXPECT_TRUE(lines.at(1).contains(QStringLiteral("\t33.3333\t333.33\t5602005\t0")))
        << lines.at(1).toStdString();
    const CliRun edited = run({"assets", "cards", "edit", "ABCDEFGHIJ", "--gzyz", "1200"});
    ASSERT_EQ(edited.status, 0) << edited.err.toStdString();
    // Editing the original value to 1200 recomputes the monthly charge, 1200 / 3 = 400.00, which
    // the edit echoes.
    EXPECT_TRUE(edited.out.contains(QStringLiteral("\t400.00\t"))) << edited.out.toStdString();
}

TEST_F(AssetsCliTest, MonthRunVoucherReductionAndQueries)
{
    // Card 0001 charges 1200 / 3 = 400.00 a month.
    ASSERT_EQ(run(QStringList{"assets", "cards", "add", "0001"} + cardOptions("1200")).status, 0);
    // Under the workload method, the third option is the estimated total workload, 100000 units,
    // against an original value of 120000.
    ASSERT_EQ(run(QStringList{"assets", "cards", "add", "W1"}
                  + cardOptions("120000", "工作量法", "100000"))
                  .status,
              0);
    // Before any run, both the voucher and the reversal are refused.
    EXPECT_EQ(run({"assets", "voucher"}).err, QStringLiteral("本月还没有折旧。   \n"));
    EXPECT_EQ(run({"assets", "undepreciate", "--yes"}).err,
              QStringLiteral("本月尚未做过折旧。 \n"));
    // Worked example: 120000 × 1500 / 100000 = 1800.00, so the month's run totals 400 + 1800 =
    // 2200.00 over 2 rows.
    const CliRun workload = run({"assets", "workload", "W1", "--amount", "1500"});
    ASSERT_EQ(workload.status, 0) << workload.err.toStdString();
    EXPECT_EQ(run({"assets", "depreciate"}).status, 1); // the dialog's 确定 is --yes
    const CliRun done = run({"assets", "depreciate", "--yes"});
    ASSERT_EQ(done.status, 0) << done.err.toStdString();
    EXPECT_EQ(done.out, QStringLiteral("折旧计算完毕！\nrows\tyzje\n2\t2200.00\n"));
    // A second run in the same month is refused, and once the month is depreciated its workload
    // can no longer change.
    EXPECT_EQ(run({"assets", "depreciate", "--yes"}).err, QStringLiteral("本月已经做过折旧。 \n"));
    EXPECT_EQ(run({"assets", "workload", "W1", "--amount", "1"}).err,
              QStringLiteral("本月已经折旧不能修改。 \n"));

    // --save stores the proposal as voucher 1 of March 2024. The depreciation is credited to 1602
    // and debited to the card's account, and both lines are tagged sys_jzzj.
    const CliRun voucher = run({"assets", "voucher", "--save"});
    ASSERT_EQ(voucher.status, 0) << voucher.err.toStdString();
    EXPECT_EQ(voucher.out, QStringLiteral("itembm\tpzzy\tjfje\tdfje\tpzly\n"
                                          "1602\t折旧费用\t0.00\t2200.00\tsys_jzzj\n"
                                          "5602005\t计提折旧费用\t2200.00\t0.00\tsys_jzzj\n"
                                          "kjnf\tkjyf\tpzbh\n2024\t3\t1\n"));
    // A second depreciation voucher for the same month is refused.
    EXPECT_EQ(run({"assets", "voucher"}).err,
              QStringLiteral("本月折旧凭证已生成过，如有必要删除后再做。\n"));

    const CliRun query =
        run({"assets", "query", "depreciation", "--by", "dept", "--year", "2024", "--month", "3"});
    ASSERT_EQ(query.status, 0) << query.err.toStdString();
    // The total line holds original values 1200 + 120000 = 121200.00, depreciation 2200.00 and net
    // value 121200 − 2200 = 119000.00.
    EXPECT_TRUE(query.out.endsWith(
        QStringLiteral("\t合计\t\t121200.00\t0.00\t\t2200.00\t2200.00\t119000.00\t0.00\n")))
        << query.out.toStdString();
    // January lies before the March opening date.
    EXPECT_EQ(run({"assets", "query", "assets", "--year", "2024", "--month", "1"}).err,
              QStringLiteral("年月不能小于开帐日期\n"));

    // Reducing 0001 at month end by method 2 (出售) with income 10.5 writes nothing to stderr.
    EXPECT_EQ(run({"assets", "reduce", "0001", "--date", "2024-03-31", "--method", "2", "--income",
                   "10.5"})
                  .err,
              QString());
    // The order matters here: while the month stays depreciated, a further reduction and undoing
    // the reduction are both refused, and only after the run is reversed does unreduce exit 0.
    EXPECT_EQ(run({"assets", "reduce", "0001", "--date", "2024-03-01"}).err,
              QStringLiteral("本月已经折旧不能修改。 \n"));
    EXPECT_EQ(run({"assets", "unreduce", "0001", "--yes"}).err,
              QStringLiteral("本月已经折旧不能删除。 \n"));
    const CliRun reversed = run({"assets", "undepreciate", "--yes"});
    ASSERT_EQ(reversed.status, 0) << reversed.err.toStdString();
    EXPECT_EQ(run({"assets", "unreduce", "0001", "--yes"}).status, 0);

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("cards.pdf"));
    const CliRun printed = run({"print", "rpt45", "--out", pdf});
    ASSERT_EQ(printed.status, 0) << printed.err.toStdString();
    // The PDF must exceed 1000 bytes, so an empty or near-empty file fails.
    EXPECT_GT(QFile(pdf).size(), 1000);
}
