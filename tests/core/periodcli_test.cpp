// lanx-cli period review|unreview|renumber and vouchers review: the review and renumbering of
// the screens from a script, with their checks, messages, right and usage-log entries.

#include "clirun.h"
#include "testbooks.h"

#include "core/db/sql.h"

#include <gtest/gtest.h>

// Each test starts from the same books: a set is created and initialised as lanx2 for 2024-05 with
// code levels 4-3-2-2-2-2, two operators are added, and 管理员 enters three two-line vouchers, so the
// month holds six lines. All of them have 管理员 as maker, which is what lets the tests see the
// maker-may-not-review refusal.
class PeriodCliTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // These connection options are put in front of every command that cli() runs.
        m_connection = m_books.cliConnectionOptions();
        // The create and init commands run through cli() directly, since they do not take the
        // --set and --operator options that as() appends.
        ASSERT_EQ(cli(QStringList{"sets", "create", "--name", "复核"} + m_books.cliAdministrator())
                      .status,
                  0);
        const CliRun init = cli(
            {"sets", "init", "lanx2", "--year", "2024", "--month", "5", "--levels", "4-3-2-2-2-2"});
        ASSERT_EQ(init.status, 0) << init.err.toStdString();
        // 复核员 gets right bz3, which the review commands accept, and 出纳 gets only bz1, which they
        // refuse with the authorisation message.
        for (const auto &[name, right] : {std::pair{"复核员", "bz3"}, std::pair{"出纳", "bz1"}}) {
            const CliRun added = as("管理员", {"operators", "add", name, "--rights", right});
            ASSERT_EQ(added.status, 0) << added.err.toStdString();
        }
        // Three vouchers of one debit and one credit line each give the six lines and voucher
        // numbers 1 to 3 that the later checks count and address.
        for (int i = 0; i < 3; ++i) {
            const CliRun add = as("管理员", {"vouchers", "add", "--date", "2024-05-10", "--line",
                                             "收款|1001|100|", "--line", "收款|1122||100"});
            ASSERT_EQ(add.status, 0) << add.err.toStdString();
        }
        // This direct connection is opened only after the command-line runs and is used to read,
        // and once to alter, the account and Oplog tables behind the program's back.
        m_conn = m_books.open(QStringLiteral("lanx2"));
    }

    CliRun cli(const QStringList &arguments) const
    {
        CliRun run = runCli(m_connection + arguments);
        // The warning about an empty password is removed so that the expected err texts need to
        // hold only the command's own messages.
        run.err.remove(QStringLiteral("当前密码为空，请尽快修改用户密码\n"));
        return run;
    }
    // The set and operator options follow the command's own arguments, and the operator name is
    // read as UTF-8 because the tests pass narrow literals.
    CliRun as(const char *operatorName, const QStringList &arguments) const
    {
        return cli(arguments
                   + QStringList{"--set", "lanx2", "--operator", QString::fromUtf8(operatorName)});
    }
    // Gives one entry per line of that voucher in 2024-05, in line (pzfl) order: the reviewer fh
    // when fhbz is 1, else "-", joined with commas. For example, an unreviewed two-line voucher
    // gives "-,-", and a number with no lines gives an empty string.
    QString reviewersOf(int number) const
    {
        QSqlQuery query = Sql::exec(db(),
                                    QStringLiteral("select fhbz,fh from account where kjnf=2024 "
                                                   "and kjyf=5 and pzbh=? order by pzfl"),
                                    {number});
        QStringList reviewers;
        while (query.next())
            reviewers.append(query.value(0).toInt() == 1 ? query.value(1).toString() : "-");
        return reviewers.join(',');
    }
    // Counts rows with this title over the whole Oplog table, so the figure includes every earlier
    // command of the same test, refused ones among them.
    int logEntries(const QString &title) const
    {
        return Sql::scalar(db(), QStringLiteral("select count(*) from Oplog where title=?"),
                           {title})
            .toInt();
    }
    QSqlDatabase db() const { return m_conn->db(); }

    TestBooks m_books;
    QStringList m_connection;
    std::unique_ptr<DbConnection> m_conn;
};

TEST_F(PeriodCliTest, ReviewsTheMonthAsTheLoggedInOperator)
{
    // The maker may not review his own vouchers in this set: all are left, and he is told.
    CliRun run = as("管理员", {"period", "review"});
    // A refused review still prints its summary row: the six lines looked at and none reviewed.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, QStringLiteral("kjnf\tkjyf\tlines\treviewed\n2024\t5\t6\t0\n"));
    EXPECT_EQ(run.err, QStringLiteral("制证、审核不能为同一个人！  \n"));

    run = as("出纳", {"period", "review"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, QStringLiteral("您没有使用授权！若需要请与管理员协商\n"));
    // Month 4 lies before the set's opening month 5, which is why it is refused.
    run = as("复核员", {"period", "review", "--year", "2024", "--month", "4"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, QStringLiteral("月份不能小于开帐日期\n"));
    // Exit status 2, not 1: --year without --month is a usage error, not a refusal by the review
    // itself.
    run = as("复核员", {"period", "review", "--year", "2024"});
    EXPECT_EQ(run.status, 2);

    run = as("复核员", {"period", "review", "--year", "2024", "--month", "5", "--only-unreviewed"});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("kjnf\tkjyf\tlines\treviewed\n2024\t5\t6\t6\n"));
    EXPECT_EQ(reviewersOf(2), QStringLiteral("复核员,复核员"));
    EXPECT_EQ(logEntries(QStringLiteral("进入复核凭证")), 3);
    // With no year or month the current period is used, and once every line is reviewed the
    // unreviewed-only pass finds no lines.
    run = as("复核员", {"period", "review", "--only-unreviewed"});
    EXPECT_EQ(run.out, QStringLiteral("kjnf\tkjyf\tlines\treviewed\n2024\t5\t0\t0\n"));

    // A reviewed voucher can be neither changed nor deleted: the line check of a batch review
    // over a stored list fails only on lines changed behind the program's back.
    Sql::exec(db(), QStringLiteral("update account set fhbz=0, fh='', pzzy='' where pzbh=3 "
                                   "and pzfl=2"));
    // A review without --only-unreviewed checks every line again, and the altered line, voucher
    // 3's second line and the sixth of the month, fails on its empty summary.
    run = as("复核员", {"period", "review"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, QStringLiteral("第6行 必须填写摘要\n"));
}

TEST_F(PeriodCliTest, ReviewsOneVoucherAndUnreviewsTheMonth)
{
    // Nothing is reviewed yet, and this unreview is refused with status 1 even though --yes is
    // given.
    CliRun run = as("复核员", {"period", "unreview", "--yes"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, QStringLiteral("如果凭证已登帐，请先进行反登帐操作！\n"));

    // The positional arguments are the year, month and voucher number, and the output echoes that
    // key.
    run = as("复核员", {"vouchers", "review", "2024", "5", "1"});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("kjnf\tkjyf\tpzbh\n2024\t5\t1\n"));
    EXPECT_EQ(reviewersOf(1), QStringLiteral("复核员,复核员"));
    EXPECT_EQ(reviewersOf(2), QStringLiteral("-,-"));
    run = as("复核员", {"vouchers", "review", "2024", "5", "1"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, QStringLiteral("该凭证已经复核过   \n"));
    run = as("管理员", {"vouchers", "review", "2024", "5", "2"});
    EXPECT_EQ(run.err, QStringLiteral("复核、制单不能是同一个人   \n"));
    // There is no voucher 9 in the month, so only the failing status is checked.
    run = as("复核员", {"vouchers", "review", "2024", "5", "9"});
    EXPECT_EQ(run.status, 1);
    run = as("出纳", {"vouchers", "review", "2024", "5", "2"});
    EXPECT_EQ(run.err, QStringLiteral("您没有使用授权！若需要请与管理员协商\n"));

    // Without --yes the confirmation question goes to err with status 1, and the vouchers are left
    // reviewed, as the next check shows.
    run = as("复核员", {"period", "unreview"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, QStringLiteral("确认进行反复核吗？  \n"));
    EXPECT_EQ(reviewersOf(1), QStringLiteral("复核员,复核员"));
    run = as("复核员", {"period", "unreview", "--yes"});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    // The count is in lines: voucher 1's two lines are the only reviewed ones.
    EXPECT_EQ(run.out, QStringLiteral("kjnf\tkjyf\tunreviewed\n2024\t5\t2\n"));
    EXPECT_EQ(reviewersOf(1), QStringLiteral("-,-"));
    EXPECT_EQ(logEntries(QStringLiteral("完成反复核")), 1);
}

TEST_F(PeriodCliTest, RenumbersTheCurrentPeriod)
{
    // Deleting voucher 1 leaves numbers 2 and 3, so the gap is at the very start.
    ASSERT_EQ(as("管理员", {"vouchers", "delete", "2024", "5", "1", "--yes"}).status, 0);
    CliRun run = as("复核员", {"period", "renumber"});
    EXPECT_EQ(run.status, 1);
    // Without --yes the command only asks, naming the number after which the gap begins, here 0.
    EXPECT_EQ(run.err, QStringLiteral("第0号凭证后出现断号，确认重排凭证吗？\n"));
    run = as("复核员", {"period", "renumber", "--yes"});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    // Two vouchers move down, 2 to 1 and 3 to 2, so the number 3 no longer exists afterwards.
    EXPECT_EQ(run.out, QStringLiteral("kjnf\tkjyf\tmoved\n2024\t5\t2\n"));
    EXPECT_EQ(run.err, QStringLiteral("重排凭证号完成。\n"));
    EXPECT_EQ(reviewersOf(2), QStringLiteral("-,-"));
    EXPECT_EQ(reviewersOf(3), QString());
    // Once there is no gap, the renumbering still exits with status 0, moves nothing and says so
    // on err.
    run = as("复核员", {"period", "renumber", "--yes"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, QStringLiteral("kjnf\tkjyf\tmoved\n2024\t5\t0\n"));
    EXPECT_EQ(run.err, QStringLiteral("没有发现本月凭证出现断号的现象，不需要重排凭证号。\n"));
    // One entry for each of the three renumber runs above, the one stopped at the question
    // included.
    EXPECT_EQ(logEntries(QStringLiteral("重排凭证号")), 3);
}
