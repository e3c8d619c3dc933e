// lanx-cli ledger: the ledgers and checks of the books as TSV, with the refusals of their
// condition dialogs and the usage errors of a script.

#include "clirun.h"
#include "testbooks.h"

#include <gtest/gtest.h>

class LedgerCliTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_connection = m_books.cliConnectionOptions();
        // SetUp creates a set and initialises lanx2 to open in January 2030 with code levels
        // 4-3-2-2-2-2. A level-1 code therefore has four digits, and 2221001 rolls up to 2221. A
        // failed ASSERT here skips the test body, and init's stderr is shown.
        ASSERT_EQ(cli(QStringList{"sets", "create", "--name", "帐本"} + m_books.cliAdministrator())
                      .status,
                  0);
        const CliRun init = cli(
            {"sets", "init", "lanx2", "--year", "2030", "--month", "1", "--levels", "4-3-2-2-2-2"});
        ASSERT_EQ(init.status, 0) << init.err.toStdString();
    }

    CliRun cli(const QStringList &arguments) const
    {
        // Every call carries the connection options, so the command reaches the books SetUp
        // created.
        CliRun run = runCli(m_connection + arguments);
        // Strips the notice the CLI prints while the administrator's password is empty, so tests
        // can compare err with a refusal message exactly.
        run.err.remove(QStringLiteral("当前密码为空，请尽快修改用户密码\n"));
        return run;
    }
    CliRun onSet(const QStringList &arguments) const
    {
        // Adds the set and the operator after the command's own arguments.
        return cli(arguments + QStringList{"--set", "lanx2", "--operator", "管理员"});
    }

    TestBooks m_books;
    QStringList m_connection;
};

// A receipt of 300 into cash against sales 200 and tax 100, unposted: the expanded journal
// shows it through its two counter accounts, the summary per level-1 code.
TEST_F(LedgerCliTest, JournalSummaryAndFigureOfEnteredVouchers)
{
    // Each --line holds four |-separated fields, with one of the two amounts left empty.
    const CliRun add = onSet({"vouchers", "add", "--date", "2030-01-05", "--line", "收款|1001|300|",
                              "--line", "销售|5001001||200", "--line", "税|2221001||100"});
    ASSERT_EQ(add.status, 0) << add.err.toStdString();

    const CliRun journal = onSet({"ledger", "journal", "--year", "2030", "--from", "1", "--to", "1",
                                  "--account", "1001", "--unposted", "--expanded"});
    ASSERT_EQ(journal.status, 0) << journal.err.toStdString();
    QStringList rows;
    // Keeps six TSV columns by position, joined with |. The header line is part of the expected
    // rows, so a change in column order shows up as a mismatch.
    for (const QString &line : journal.out.split('\n', Qt::SkipEmptyParts)) {
        const QStringList cells = line.split('\t');
        rows << QStringList{cells.value(4), cells.value(6),  cells.value(7),
                            cells.value(8), cells.value(14), cells.value(15)}
                    .join('|');
    }
    // The expanded journal splits the 300.00 receipt into one line per counter account. The
    // balance ye runs 0.00, 200.00, 300.00, and the year row leaves its last two cells empty.
    EXPECT_EQ(rows, QStringList({"pzzy|dfkm|jfje|dfje|jhdmc|ye", "期初余额||||平|0.00",
                                 "销售|5001001|200.00||借|200.00", "税|2221001|100.00||借|300.00",
                                 "本月合计||300.00|0.00|借|300.00", "本年累计||300.00|0.00||"}));
    // Posted lines only: nothing was posted.
    const CliRun posted = onSet(
        {"ledger", "detail", "--year", "2030", "--from", "1", "--to", "1", "--account", "1001"});
    // Without --unposted the detail ledger has four lines: the journal's six minus its two voucher
    // lines.
    EXPECT_EQ(posted.out.count('\n'), 4) << posted.out.toStdString();

    const CliRun summary =
        onSet({"ledger", "summary", "--from", "2030-01-01", "--to", "2030-01-31"});
    // Sub-accounts roll up to their four-digit code, 2221001 to 2221 and 5001001 to 5001, and the
    // rows come in code order.
    EXPECT_EQ(summary.out, QStringLiteral("itembm\tkmmc\tjfje\tdfje\n1001\t库存现金\t300.00\t0.00\n"
                                          "2221\t应交税费\t0.00\t100.00\n"
                                          "5001\t主营业务收入\t0.00\t200.00\n"));
    const CliRun figure = onSet(
        {"ledger", "figure", "1001", "期末余额", "--year", "2030", "--from", "1", "--to", "1"});
    // Reads 0.00, although the unposted journal ends at 300.00.
    EXPECT_EQ(figure.out, QStringLiteral("0.00\n"));
}

TEST_F(LedgerCliTest, RefusalsAndUsageErrors)
{
    struct Case
    {
        QStringList arguments;
        int status;
        const char *message;
    };
    const QStringList span{"--year", "2030", "--from", "1", "--to", "1"};
    // The month cases rest on SetUp: the books open in January 2030 and the current month is still
    // January. So 2029 is too early and month 2 too late, while a from-month above the to-month is
    // caught as a usage error.
    const Case cases[] = {
        {QStringList{"detail"} + span + QStringList{"--account", "9999"}, 1, "科目不存在：9999"},
        {QStringList{"detail"} + span + QStringList{"--account", "1002", "--account-to", "1001"}, 1,
         "选择科目范围应按从小到大的次序"},
        {{"detail", "--year", "2029", "--from", "1", "--to", "1", "--account", "1001"},
         1,
         "起始月份不能小于开帐日期"},
        {{"general", "--year", "2030", "--from", "1", "--to", "2"},
         1,
         "终止月份不能大于当前会计月份"},
        {QStringList{"journal"} + span + QStringList{"--account", "5001"}, 1,
         "不是现金或银行科目：5001"},
        {{"trial-balance", "--year", "2030", "--month", "2"}, 1, "月份不能大于当前会计月份"},
        {{"detail", "--year", "2030", "--from", "2", "--to", "1", "--account", "1001"},
         2,
         "起始月份不能大于终止月份：2 > 1"},
        {{"summary", "--from", "2030-01-01", "--to", "2030-01-31", "--posted", "maybe"},
         2,
         "--posted 应为 yes 或 no：maybe"},
        {QStringList{"figure", "1001", "不是关键字"} + span, 2, "未知的取数关键字：不是关键字"},
    };
    // Each case must fail with its exact message on stderr and leave stdout empty.
    for (const Case &c : cases) {
        const CliRun run = onSet(QStringList{"ledger"} + c.arguments);
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.err.trimmed(), QString::fromUtf8(c.message));
        EXPECT_TRUE(run.out.isEmpty());
    }
}
