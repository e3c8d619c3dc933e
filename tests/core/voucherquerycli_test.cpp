// lanx-cli vouchers query: the voucher query's lines as tab-separated values, with hostile texts
// in the conditions and in the books.

#include "clirun.h"
#include "testbooks.h"

#include "core/db/sql.h"
#include "core/voucher/voucherquery.h"

#include <gtest/gtest.h>

// A set in May 2024 with three vouchers whose summaries look like SQL and LIKE patterns.
class VoucherQueryCliTest : public ::testing::Test
{
protected:
    // Builds the books every test reads: a set created with the administrator's options,
    // initialised as lanx2 from May 2024, then three balanced vouchers. Each --line gives
    // summary|account|debit|credit, as the expected output below shows. The third voucher is dated
    // 2024-06-01, so a query without conditions, which covers the current month, leaves it out.
    void SetUp() override
    {
        m_connection = m_books.cliConnectionOptions();
        // An ASSERT here only leaves SetUp, so gtest still runs the test body; the later ASSERT on
        // the row count stops it.
        ASSERT_EQ(cli(QStringList{"sets", "create", "--name", "查询"} + m_books.cliAdministrator())
                      .status,
                  0);
        const CliRun init = cli(
            {"sets", "init", "lanx2", "--year", "2024", "--month", "5", "--levels", "4-3-2-2-2-2"});
        ASSERT_EQ(init.status, 0) << init.err.toStdString();
        // The debit 1,000.50 with a thousands comma balances the credit 1000.50. The summaries
        // hold a quote with an SQL comment, a LIKE wildcard and a backslash, so the filters must
        // treat them as plain text.
        for (const QStringList &voucher : {
                 QStringList{"--date", "2024-05-10", "--line",
                             "x'; drop table account; --|1001|1,000.50|", "--line",
                             "100%|1122||1000.50"},
                 QStringList{"--date", "2024-05-31", "--line", "a\\b|1002001|7|", "--line",
                             "1000|1122||7"},
                 QStringList{"--date", "2024-06-01", "--line", "六月|1001|3|", "--line",
                             "六月|1122||3"},
             }) {
            const CliRun add = vouchers(QStringList{"add"} + voucher);
            ASSERT_EQ(add.status, 0) << add.err.toStdString();
        }
        // Opened after the vouchers exist; the first test uses it to count the account rows once
        // the hostile summaries have been stored and queried.
        m_conn = m_books.open(QStringLiteral("lanx2"));
    }

    CliRun cli(const QStringList &arguments) const
    {
        CliRun run = runCli(m_connection + arguments);
        // Removes the empty-password warning, so refusals can compare standard error exactly with
        // test.err + '\n'.
        run.err.remove(QStringLiteral("当前密码为空，请尽快修改用户密码\n"));
        return run;
    }
    CliRun vouchers(const QStringList &arguments) const
    {
        // Every voucher command runs on lanx2 as 管理员, with these options after the subcommand's
        // own.
        return cli(QStringList{"vouchers"} + arguments
                   + QStringList{"--set", "lanx2", "--operator", "管理员"});
    }
    // The lines printed by a query that succeeded, without the header.
    QStringList query(const QStringList &options) const
    {
        const CliRun run = vouchers(QStringList{"query"} + options);
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        // SkipEmptyParts drops the empty piece after the final newline. On empty output, value(0)
        // gives an empty string, so the header check fails instead of crashing, and mid(1) gives
        // an empty list.
        QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
        EXPECT_EQ(lines.value(0), VoucherQuery::columnNames().join('\t'));
        return lines.mid(1);
    }
    // The summaries of the lines printed.
    QStringList summaries(const QStringList &options) const
    {
        QStringList result;
        for (const QString &line : query(options))
            result << line.split('\t').value(6);
        return result;
    }

    TestBooks m_books;
    QStringList m_connection;
    std::unique_ptr<DbConnection> m_conn;
};

TEST_F(VoucherQueryCliTest, PrintsTheLinesOfTheConditionsGiven)
{
    // Without conditions: the current month.
    const QStringList may = query({});
    // Four lines are two per May voucher. may[3] is voucher 2's credit line on 1122, printed with
    // 0.00 debit and 7.00 credit.
    ASSERT_EQ(may.size(), 4);
    EXPECT_EQ(may[0], QStringLiteral("2024\t5\t1\t1\t2024-05-10\t1001\tx'; drop table account; --"
                                     "\t1000.50\t0.00\t0\t0\t1\t库存现金"));
    EXPECT_EQ(may[3], QStringLiteral("2024\t5\t2\t2\t2024-05-31\t1122\t1000\t0.00\t7.00\t0\t0\t2"
                                     "\t应收账款"));

    const struct
    {
        QStringList options;
        QStringList summaries;
    } cases[] = {
        {{"--from", "2024-05-31", "--to", "2024-06-30"}, {"a\\b", "1000", "六月", "六月"}},
        {{"--to", "2024-06-30", "--account-from", "1001", "--account-to", "1001"},
         {"x'; drop table account; --", "六月"}},
        {{"--account-from", "1002", "--account-to", "1002zz"}, {"a\\b"}},
        {{"--summary", "x'; drop table account; --"}, {"x'; drop table account; --"}},
        {{"--summary", "100%"}, {"100%"}},
        {{"--summary=%"}, {"100%"}},
        {{"--summary", "\\"}, {"a\\b"}},
        {{"--amount-from", "7", "--amount-to", "1,000.50"},
         {"x'; drop table account; --", "100%", "a\\b", "1000"}},
        {{"--amount-from", "7.01"}, {"x'; drop table account; --", "100%"}},
        {{"--number-from", "2", "--number-to", "2"}, {"a\\b", "1000"}},
        {{"--reviewed", "no", "--posted", "no", "--number-to", "1"},
         {"x'; drop table account; --", "100%"}},
        {{"--reviewed", "yes"}, {}},
        {{"--posted", "yes"}, {}},
    };
    // Appending the options to the message shows which case failed.
    for (const auto &test : cases)
        EXPECT_EQ(summaries(test.options), test.summaries) << test.options.join(' ').toStdString();
    // The table still holds six rows, so the summary quoted in the books and in --summary never
    // ran as SQL.
    EXPECT_EQ(Sql::scalar(m_conn->db(), QStringLiteral("select count(*) from account")).toInt(), 6);
}

// Status 1 is for ranges that parse but contradict each other, and 2 for values or options that
// don't parse. --to 2024-04-30 alone fails the range check because the default start is the
// current month, May. 1.005 has three decimals and 10000 is out of range.
TEST_F(VoucherQueryCliTest, RefusesBadConditionsWithAClearMessage)
{
    const struct
    {
        QStringList options;
        int status;
        QString err;
    } cases[] = {
        {{"--from", "2024-05-31", "--to", "2024-05-01"}, 1, VoucherQuery::Messages::FromAfterTo},
        {{"--to", "2024-04-30"}, 1, VoucherQuery::Messages::FromAfterTo},
        {{"--from", "2024-02-30"}, 2, QStringLiteral("日期无效：2024-02-30")},
        {{"--to", "31/05/2024"}, 2, QStringLiteral("日期无效：31/05/2024")},
        {{"--amount-from", "abc"}, 2, VoucherQuery::Messages::BadAmount.arg("abc")},
        {{"--amount-to", "1.005"}, 2, VoucherQuery::Messages::BadAmount.arg("1.005")},
        {{"--amount-to", "1'; --"}, 2, VoucherQuery::Messages::BadAmount.arg("1'; --")},
        {{"--amount-from", "99999999999999999"}, 2, Money::outOfRangeMessage()},
        {{"--number-from", "x"}, 2, VoucherQuery::Messages::BadNumber.arg("x")},
        {{"--number-to", "10000"}, 2, VoucherQuery::Messages::BadNumber.arg("10000")},
        {{"--number-to=-1"}, 2, VoucherQuery::Messages::BadNumber.arg("-1")},
        {{"--number-to", "2.5"}, 2, VoucherQuery::Messages::BadNumber.arg("2.5")},
        {{"--reviewed", "maybe"}, 2, QStringLiteral("--reviewed 应为 yes 或 no：maybe")},
        {{"--posted", "1"}, 2, QStringLiteral("--posted 应为 yes 或 no：1")},
        {{"--summary"}, 2, QStringLiteral("选项 --summary 缺少取值")},
        {{"--amount"}, 2, QStringLiteral("未知的选项：--amount")},
        {{"2024"}, 2, {}},
    };
    for (const auto &test : cases) {
        const CliRun run = vouchers(QStringList{"query"} + test.options);
        EXPECT_EQ(run.status, test.status) << test.options.join(' ').toStdString();
        // Standard output stays empty on every refusal, so no header is printed before the
        // conditions are checked.
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
        // Cases with an empty err, such as the stray argument 2024, check only the status.
        if (!test.err.isEmpty()) {
            EXPECT_EQ(run.err, test.err + '\n') << test.options.join(' ').toStdString();
        }
    }
}
