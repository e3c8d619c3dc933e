// lanx-cli period carry-forward | close | reopen: the proposal as TSV and stored through the
// voucher core, the question about uncarried balances, and the period moving both ways.

#include "clirun.h"
#include "testbooks.h"

#include "core/db/sql.h"

#include <gtest/gtest.h>

// The fixture creates and initialises the set lanx2, opened in May 2024 with levels 4-3-2-2-2-2.
// It drives that set through the CLI and keeps a direct connection for SQL writes and checks.
class ClosingCliTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_connection = m_books.cliConnectionOptions();
        // Creating the set needs the administrator options. The ASSERT stops SetUp before init
        // when creation fails.
        ASSERT_EQ(cli(QStringList{"sets", "create", "--name", "结帐"} + m_books.cliAdministrator())
                      .status,
                  0);
        const CliRun init = cli(
            {"sets", "init", "lanx2", "--year", "2024", "--month", "5", "--levels", "4-3-2-2-2-2"});
        ASSERT_EQ(init.status, 0) << init.err.toStdString();
        // The connection is opened only after init succeeds, so direct SQL sees the initialised
        // tables.
        m_conn = m_books.open(QStringLiteral("lanx2"));
    }

    CliRun cli(const QStringList &arguments) const
    {
        // Every run gets the connection options first. Stripping the empty-password warning from
        // stderr lets tests compare err exactly.
        CliRun run = runCli(m_connection + arguments);
        run.err.remove(QStringLiteral("当前密码为空，请尽快修改用户密码\n"));
        return run;
    }
    CliRun onSet(const QStringList &arguments) const
    {
        // The set and operator options go after the caller's arguments on every call.
        return cli(arguments + QStringList{"--set", "lanx2", "--operator", "管理员"});
    }
    // A sale of `amount` on the date given, reviewed and posted.
    void postSale(const QString &date, const QString &amount) const
    {
        // The sale is one debit line on 1001 and one credit line on 5001001 for the same amount,
        // so the voucher balances.
        const CliRun add = onSet({"vouchers", "add", "--date", date, "--line",
                                  QStringLiteral("销售|1001|%1|").arg(amount), "--line",
                                  QStringLiteral("销售|5001001||%1").arg(amount)});
        ASSERT_EQ(add.status, 0) << add.err.toStdString();
        // If adding the voucher failed, the ASSERT above has already returned from postSale, so
        // nothing is posted.
        reviewAndPost();
    }
    void reviewAndPost() const
    {
        // The update sets fhbz and fh directly in the database on every line of account, lines
        // posted earlier included, before the CLI posts the period.
        Sql::exec(m_conn->db(), QStringLiteral("update account set fhbz=1,fh='复核'"));
        const CliRun post = onSet({"period", "post"});
        ASSERT_EQ(post.status, 0) << post.err.toStdString();
    }

    TestBooks m_books;
    QStringList m_connection;
    std::unique_ptr<DbConnection> m_conn;
};

TEST_F(ClosingCliTest, CarriesForwardClosesAndReopens)
{
    // With nothing posted in May, carry-forward is refused with status 1 and nothing is proposed.
    CliRun run = onSet({"period", "carry-forward"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, QStringLiteral("本月没有要结转的数据。    \n"));

    postSale(QStringLiteral("2024-05-10"), QStringLiteral("100.25"));
    run = onSet({"period", "carry-forward"});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    // Without --save the proposal is only printed as TSV under a header row: 100.25 moves out of
    // 5001001 into 3103. The count of 2 below shows that nothing was stored beyond the two sale
    // lines.
    EXPECT_EQ(run.out, QStringLiteral("itembm\tpzzy\tjfje\tdfje\tpzly\n"
                                      "3103\t结转本年利润\t0.00\t100.25\tsys_jzsy\n"
                                      "5001001\t结转本年利润\t100.25\t0.00\tsys_jzsy\n"));
    EXPECT_EQ(Sql::scalar(m_conn->db(), QStringLiteral("select count(*) from account")).toInt(), 2);

    // --save stores the proposal as voucher 2 of May 2024 and ends its output with that year,
    // month and pzbh.
    run = onSet({"period", "carry-forward", "--save"});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.endsWith(QStringLiteral("kjnf\tkjyf\tpzbh\n2024\t5\t2\n")))
        << run.out.toStdString();
    EXPECT_EQ(Sql::scalar(m_conn->db(), QStringLiteral("select count(*) from account where "
                                                       "pzbh=2 and pzly='sys_jzsy' and "
                                                       "kjyf=5 and rq is not null"))
                  .toInt(),
              2);
    // A second --save is refused while the stored carry-forward voucher is still unposted.
    run = onSet({"period", "carry-forward", "--save"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, QStringLiteral("凭证没有全部登帐。   \n"));

    // Closing waits for the carry-forward to be posted.
    run = onSet({"period", "close"});
    // The carry-forward voucher was saved but not posted, so close is refused until reviewAndPost
    // runs.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, QStringLiteral("本月凭证没有全部登帐。    \n"));
    reviewAndPost();
    run = onSet({"period", "close"});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    // A successful close moves the current period to June 2024 and prints the new year and month.
    EXPECT_EQ(run.out, QStringLiteral("月结成功！\nkjnf\tkjyf\n2024\t6\n"));
    run = onSet({"period", "status"});
    EXPECT_TRUE(run.out.contains(QStringLiteral("\n2024\t6\t0\t0\t0\n"))) << run.out.toStdString();

    // June keeps its revenue: the question needs --yes.
    postSale(QStringLiteral("2024-06-10"), QStringLiteral("7"));
    // June's sale of 7 was never carried forward, so close stops with a question and status 1
    // rather than waiting for an answer.
    run = onSet({"period", "close"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, QStringLiteral("发现本月还有损益科目没有结转，是否继续？\n"));
    // --yes answers the question and closes June, so the period moves to July.
    run = onSet({"period", "close", "--yes"});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.endsWith(QStringLiteral("2024\t7\n")));

    // Reopen steps the period back one month, from July to June.
    run = onSet({"period", "reopen"});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("反结帐成功！\nkjnf\tkjyf\n2024\t6\n"));
    // A second reopen, from June back to May, is refused with status 1.
    run = onSet({"period", "reopen"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, QStringLiteral("请使用反登帐恢复凭证登帐前状态。    \n"));
    // The count of ten equals the carry-forward, close and reopen runs above, four, four and two,
    // with refused runs included.
    EXPECT_EQ(Sql::scalar(m_conn->db(), QStringLiteral("select count(*) from Oplog where "
                                                       "title in ('进入月末结转','进入反结帐',"
                                                       "'进入结转损益')"))
                  .toInt(),
              10);
}
