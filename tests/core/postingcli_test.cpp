// lanx-cli period post|unpost|status and ledger balances: the posting window's rules, messages,
// rights and usage-log entries from a script.

#include "clirun.h"
#include "testbooks.h"

#include "core/db/sql.h"

#include <gtest/gtest.h>

// Drives the command-line program against a fresh set of books to check posting, unposting, the
// period status, ledger balances and the books check. SetUp creates the books as administrator,
// initialises the set lanx2 at May 2024 and keeps a direct database connection. The tests use that
// connection to mark vouchers reviewed, skew balance rows and count posted lines and usage-log
// entries. Every set command goes through onSet, which appends the set and operator options, and
// then through cli, which prepends the connection options and strips the empty-password warning
// from stderr.
class PostingCliTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_connection = m_books.cliConnectionOptions();
        ASSERT_EQ(cli(QStringList{"sets", "create", "--name", "登帐"} + m_books.cliAdministrator())
                      .status,
                  0);
        const CliRun init = cli(
            {"sets", "init", "lanx2", "--year", "2024", "--month", "5", "--levels", "4-3-2-2-2-2"});
        ASSERT_EQ(init.status, 0) << init.err.toStdString();
        m_conn = m_books.open(QStringLiteral("lanx2"));
    }

    CliRun cli(const QStringList &arguments) const
    {
        CliRun run = runCli(m_connection + arguments);
        // The administrator's password is empty, so every run prints this warning. Removing it
        // lets tests compare stderr with a command's own message exactly.
        run.err.remove(QStringLiteral("当前密码为空，请尽快修改用户密码\n"));
        return run;
    }
    CliRun onSet(const QStringList &arguments, const QString &who = QStringLiteral("管理员")) const
    {
        QStringList login{"--set", "lanx2", "--operator", who};
        // Only operators other than the administrator get a password, the same pw given when such
        // an operator is added.
        if (who != QStringLiteral("管理员"))
            login << "--password"
                  << "pw";
        return cli(arguments + login);
    }
    int count(const QString &statement) const
    {
        return Sql::scalar(m_conn->db(), statement).toInt();
    }

    TestBooks m_books;
    QStringList m_connection;
    std::unique_ptr<DbConnection> m_conn;
};

TEST_F(PostingCliTest, PostsShowsBalancesAndUnposts)
{
    // Two balanced vouchers, 100.25 and 50, each with a debit on 1002001 and a credit on 1122.
    for (const char *amount : {"100.25", "50"}) {
        const CliRun add = onSet({"vouchers", "add", "--date", "2024-05-10", "--line",
                                  QStringLiteral("收款|1002001|%1|").arg(QLatin1String(amount)),
                                  "--line", QStringLiteral("收款|1122||%1").arg(amount)});
        ASSERT_EQ(add.status, 0) << add.err.toStdString();
    }
    // Only voucher 1 is marked reviewed, so the status reads one unreviewed and one reviewed, and
    // posting takes just its two lines.
    Sql::exec(m_conn->db(), QStringLiteral("update account set fhbz=1,fh='复核' where pzbh=1"));

    CliRun run = onSet({"period", "status"});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.out,
              QStringLiteral("kjnf\tkjyf\tunreviewed\treviewed\tposted\n2024\t5\t1\t1\t0\n"));

    run = onSet({"period", "post"});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("lines\n2\n"));
    run = onSet({"period", "post"}); // nothing left: no message, nothing done
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, QStringLiteral("lines\n0\n"));
    // After posting, voucher 1 counts as posted and voucher 2 is still unreviewed: 1, 0, 1.
    EXPECT_EQ(onSet({"period", "status"}).out.split('\n').value(1),
              QStringLiteral("2024\t5\t1\t0\t1"));

    run = onSet({"ledger", "balances", "--year", "2024", "--month", "5"});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    QStringList rows = run.out.split('\n');
    EXPECT_EQ(rows.value(0), QStringLiteral("itembm\tncye\tjf5\tdf5\twbjf5\twbdf5"));
    // Only the 100.25 voucher reached the balances, and both the leaf 1002001 and its parent 1002
    // carry it.
    EXPECT_TRUE(rows.contains(QStringLiteral("1002\t0.00\t100.25\t0.00\t0.00\t0.00")));
    EXPECT_TRUE(rows.contains(QStringLiteral("1002001\t0.00\t100.25\t0.00\t0.00\t0.00")));
    EXPECT_TRUE(rows.contains(QStringLiteral("1122\t0.00\t0.00\t100.25\t0.00\t0.00")));

    // The books' invariants hold; a balance row changed behind posting's back is named.
    run = onSet({"period", "check"});
    EXPECT_EQ(run.status, 0) << run.out.toStdString() << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("rule\twhere\twhat\n"));
    // Adding 1 to the May debit of 1002001 makes its balance row disagree with the posted lines.
    // The check then exits 1 and names the account and period, and the change is undone before
    // going on.
    Sql::exec(
        m_conn->db(),
        QStringLiteral("update account_ye set jf5=jf5+1 where itembm='1002001' and kjnf=2024"));
    run = onSet({"period", "check"});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.out.contains(QStringLiteral("balance\t1002001 2024-05\t")))
        << run.out.toStdString();
    Sql::exec(
        m_conn->db(),
        QStringLiteral("update account_ye set jf5=jf5-1 where itembm='1002001' and kjnf=2024"));
    run = onSet({"ledger", "balances", "--year", "2024"});
    // With no month, the header holds itembm and ncye plus four columns for each of twelve months.
    EXPECT_EQ(run.out.split('\n').value(0).split('\t').size(), 2 + 48);

    // Without --yes, unposting only prints its prompt, exits 1 and leaves both lines posted.
    run = onSet({"period", "unpost"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, QStringLiteral("将本月已记帐凭证恢复到记帐前状态\n"));
    EXPECT_EQ(count("select count(*) from account where jzbz=1"), 2);
    run = onSet({"period", "unpost", "--yes"});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("lines\n2\n"));
    run = onSet({"ledger", "balances", "--year", "2024", "--month", "5"});
    EXPECT_TRUE(run.out.split('\n').contains(QStringLiteral("1002\t0.00\t0.00\t0.00\t0.00\t0.00")));
    // Posting exits 0 when nothing is left, but unposting with nothing posted exits 1.
    run = onSet({"period", "unpost", "--yes"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, QStringLiteral("没有找到要反登帐的凭证    \n"));

    // Each run writes one entry, refused and empty runs included: two post runs and three unpost
    // runs.
    EXPECT_EQ(count("select count(*) from Oplog where title='进入凭证登帐'"), 2);
    EXPECT_EQ(count("select count(*) from Oplog where title='进入反登帐'"), 3);
}

TEST_F(PostingCliTest, RefusalsRightsAndUsage)
{
    ASSERT_EQ(onSet({"vouchers", "add", "--date", "2024-05-10", "--line", "a|1001|5|", "--line",
                     "a|1122||5"})
                  .status,
              0);
    Sql::exec(m_conn->db(), QStringLiteral("update account set fhbz=1,fh='复核'"));
    // Moving every balance row to 2023 leaves no ledger open for 2024, so posting refuses and
    // posts nothing.
    Sql::exec(m_conn->db(), QStringLiteral("update account_ye set kjnf=2023"));
    CliRun run = onSet({"period", "post"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, QStringLiteral("没有打开总帐\n"));
    EXPECT_EQ(count("select count(*) from account where jzbz=1"), 0);

    // An operator with only bz1 and bz2 is refused posting but may still read the status.
    ASSERT_EQ(
        onSet({"operators", "add", "会计", "--new-password", "pw", "--rights", "bz1,bz2"}).status,
        0);
    run = onSet({"period", "post"}, QStringLiteral("会计"));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, QStringLiteral("您没有使用授权！若需要请与管理员协商\n"));
    EXPECT_EQ(onSet({"period", "status"}, QStringLiteral("会计")).status, 0);

    // Usage errors exit 2: a month of 13, balances without --year, and --yes given to post.
    EXPECT_EQ(onSet({"ledger", "balances", "--year", "2024", "--month", "13"}).status, 2);
    EXPECT_EQ(onSet({"ledger", "balances"}).status, 2);
    EXPECT_EQ(onSet({"period", "post", "--yes"}).status, 2);
}
