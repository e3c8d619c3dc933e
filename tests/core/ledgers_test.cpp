/*
 * Checks the core ledger builders directly against a database filled by LedgerBooksTest helpers.
 * account() adds chart entries with their side, yearRow() fills the per-code figures that
 * TrialBalance and GeneralLedger read, and line() adds the voucher lines AccountSummary sums.
 * TrialBalance and GeneralLedger work on a month or a range of months in the open books and refuse
 * months outside it. AccountSummary works between two dates under review, posting and number
 * filters. The tests flatten each returned RowSet to text and compare it whole.
 */
#include "ledgerbooks.h"

#include "core/ledger/generalledger.h"
#include "core/ledger/trialbalance.h"

using Balances::Side;

class TrialBalanceTest : public LedgerBooksTest
{
protected:
    // The row of the code as "qcjf qcdf bqjf bqdf qmjf qmdf bnjf bndf".
    static QString amounts(const RowSet &rows, const QString &code)
    {
        for (int row = 0; row < rows.rowCount(); ++row) {
            if (rows.value(row, QStringLiteral("itembm")).toString() != code)
                continue;
            QStringList texts;
            for (const char *column :
                 {"qcjf", "qcdf", "bqjf", "bqdf", "qmjf", "qmdf", "bnjf", "bndf"})
                texts << rows.value(row, QLatin1String(column)).toString();
            return texts.join(QLatin1Char(' '));
        }
        return QStringLiteral("(none)");
    }
};

TEST_F(TrialBalanceTest, RowsPlaceBalancesOnTheAccountsSideAndTotalTheFirstLevel)
{
    account(QStringLiteral("9101"), Side::Debit);
    account(QStringLiteral("9101001"), Side::Debit);
    account(QStringLiteral("9201"), Side::Credit);
    for (const char *code : {"9101", "9101001"}) {
        yearRow(QString::fromLatin1(code), {{"ncye", "1000"},
                                            {"ljjf", "200"},
                                            {"ljdf", "50"},
                                            {"jf1", "300"},
                                            {"df1", "100"},
                                            {"jf2", "40"},
                                            {"df2", "10"}});
    }
    // A credit account whose balance turned to the debit side.
    yearRow(QStringLiteral("9201"), {{"ncye", "100"}, {"jf1", "150"}});
    yearRow(QStringLiteral("9301"), {{"ncye", "5"}}); // not in the chart

    // Month 2 at level 1. For 9101 the opening is ncye 1000 + ljjf 200 − ljdf 50 + jf1 300 − df1
    // 100 = 1350, and the period takes jf2 40 and df2 10, closing at 1380. The year columns add
    // ljjf, jf1 and jf2 (540) against ljdf, df1 and df2 (160).
    const Result<RowSet> level1 = TrialBalance::build(db(), books(), Year, 2, 1);
    ASSERT_TRUE(level1) << level1.message().toStdString();
    EXPECT_EQ(amounts(level1.value(), QStringLiteral("9101")),
              QStringLiteral("1350.00 0.00 40.00 10.00 1380.00 0.00 540.00 160.00"));
    // 9201 is a credit account: 100 − 150 leaves −50, which stays signed in the credit columns
    // instead of moving to the debit ones.
    EXPECT_EQ(amounts(level1.value(), QStringLiteral("9201")),
              QStringLiteral("0.00 -50.00 0.00 0.00 0.00 -50.00 150.00 0.00"));
    EXPECT_EQ(amounts(level1.value(), QStringLiteral("9101001")), QStringLiteral("(none)"));
    // A code missing from the chart still gets a row, with its balance in the debit columns.
    EXPECT_EQ(amounts(level1.value(), QStringLiteral("9301")),
              QStringLiteral("5.00 0.00 0.00 0.00 5.00 0.00 0.00 0.00"));
    // The total adds only the level-1 rows, 9301 included: 1350 + 5 = 1355 opening, and 540 + 150
    // = 690 year debits.
    EXPECT_EQ(amounts(level1.value(), QStringLiteral("合计")),
              QStringLiteral("1355.00 -50.00 40.00 10.00 1385.00 -50.00 690.00 160.00"));
    // The total is the last row, and its hh equals its zero-based position.
    EXPECT_EQ(level1->value(level1->rowCount() - 1, QStringLiteral("hh")).toInt(),
              level1->rowCount() - 1);

    const Result<RowSet> level2 = TrialBalance::build(db(), books(), Year, 2, 2);
    ASSERT_TRUE(level2);
    // Level 2 adds only 9101001, whose figures equal its parent's; the total stays the same, so
    // sub-accounts are not counted twice.
    EXPECT_EQ(level2->rowCount(), level1->rowCount() + 1);
    EXPECT_EQ(amounts(level2.value(), QStringLiteral("9101001")),
              amounts(level1.value(), QStringLiteral("9101")));
    EXPECT_EQ(amounts(level2.value(), QStringLiteral("合计")),
              amounts(level1.value(), QStringLiteral("合计")));
}

TEST_F(TrialBalanceTest, MonthsOutsideTheBooksAreRefusedAndAnEmptyYearTotalsZero)
{
    struct Case
    {
        int year, month;
        const char *refusal;
    };
    // With the books opening in month 2, month 1 of Year and any month of the year before are too
    // early, while month 4 and the next year lie past the current month.
    OpenBooks opened = books();
    opened.startMonth = 2;
    const Case cases[] = {{Year, 1, "月份不能小于开帐日期"},
                          {2029, 12, "月份不能小于开帐日期"},
                          {Year, 4, "月份不能大于当前会计月份"},
                          {2031, 1, "月份不能大于当前会计月份"}};
    for (const Case &c : cases) {
        const Result<RowSet> rows = TrialBalance::build(db(), opened, c.year, c.month, 1);
        EXPECT_EQ(rows.message(), QString::fromUtf8(c.refusal)) << c.year << "-" << c.month;
    }
    // Month 3 at level 6 is not refused; it yields the total row alone, all zeros.
    const Result<RowSet> empty = TrialBalance::build(db(), opened, Year, 3, 6);
    ASSERT_TRUE(empty);
    ASSERT_EQ(empty->rowCount(), 1);
    EXPECT_EQ(amounts(empty.value(), QStringLiteral("合计")),
              QStringLiteral("0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00"));
}

TEST_F(TrialBalanceTest, AccountSummarySumsTheChosenLinesPerFirstLevelCode)
{
    line({.month = 1, .number = 1, .code = "1001", .debit = "10.10"});
    line({.month = 1, .number = 1, .code = "1002001", .credit = "10.10"});
    line({.month = 1, .number = 6, .code = "1001", .debit = "1.00", .posted = false});
    line({.month = 1, .number = 6, .code = "1002001", .credit = "1.00", .posted = false});
    line({.month = 2,
          .number = 5,
          .code = "1002002",
          .debit = "2.00",
          .posted = false,
          .reviewed = false});
    line({.month = 2,
          .number = 5,
          .code = "1001",
          .credit = "2.00",
          .posted = false,
          .reviewed = false});
    line({.month = 3, .number = 1, .code = "1001", .debit = "99.00"}); // after the range

    // The dates run from January 1 to February 28, which drops the March line. The last two
    // arguments bound the voucher numbers from and to, and 0 leaves that side open.
    const auto summary = [&](AccountSummary::Filter reviewed, AccountSummary::Filter posted,
                             int from, int to) {
        AccountSummary::Conditions conditions{
            QDate(Year, 1, 1), QDate(Year, 2, 28), reviewed, posted, from, to};
        const RowSet rows = AccountSummary::build(db(), books(), conditions);
        QStringList texts;
        for (int row = 0; row < rows.rowCount(); ++row) {
            texts << rows.value(row, QStringLiteral("itembm")).toString() + QLatin1Char(':')
                         + rows.value(row, QStringLiteral("jfje")).toString() + QLatin1Char('/')
                         + rows.value(row, QStringLiteral("dfje")).toString();
        }
        return texts.join(QLatin1Char(' '));
    };
    using F = AccountSummary::Filter;
    // All lines: 1001 debits 10.10 + 1.00 = 11.10 and credits 2.00, and 1002001 and 1002002 fold
    // into one 1002 row.
    EXPECT_EQ(summary(F::All, F::All, 0, 0), QStringLiteral("1001:11.10/2.00 1002:2.00/11.10"));
    // Reviewed but unposted picks voucher 6 only, since voucher 5 is not reviewed.
    EXPECT_EQ(summary(F::Yes, F::No, 0, 0), QStringLiteral("1001:1.00/0.00 1002:0.00/1.00"));
    // Unreviewed picks voucher 5 alone, whose 2.00 runs the other way.
    EXPECT_EQ(summary(F::No, F::All, 0, 0), QStringLiteral("1001:0.00/2.00 1002:2.00/0.00"));
    // Numbers up to 5 in every month of the range.
    EXPECT_EQ(summary(F::All, F::All, 0, 5), QStringLiteral("1001:10.10/2.00 1002:2.00/10.10"));
    // From 6 with no upper bound keeps voucher 6 alone.
    EXPECT_EQ(summary(F::All, F::All, 6, 0), QStringLiteral("1001:1.00/0.00 1002:0.00/1.00"));

    // With only the dates given, both January codes still appear, and row 0 is 1001.
    AccountSummary::Conditions one{QDate(Year, 1, 1), QDate(Year, 1, 31)};
    const RowSet named = AccountSummary::build(db(), books(), one);
    ASSERT_EQ(named.rowCount(), 2);
    EXPECT_EQ(named.value(0, QStringLiteral("kmmc")).toString(), QStringLiteral("库存现金"));
}

class GeneralLedgerTest : public LedgerBooksTest
{};

// ncye 100, January 10 debit, March 40 debit, April 30 credit, read for February to April.
TEST_F(GeneralLedgerTest, MonthByMonthFromThePostedRows)
{
    account(QStringLiteral("9101"), Side::Debit);
    account(QStringLiteral("9101001"), Side::Debit);
    account(QStringLiteral("9102"), Side::Debit);
    for (const char *code : {"9101", "9101001"})
        yearRow(QString::fromLatin1(code),
                {{"ncye", "100"}, {"jf1", "10"}, {"jf3", "40"}, {"df4", "30"}});
    yearRow(QStringLiteral("9102"), {{"ncye", "7"}}); // a balance but no turnover
    OpenBooks opened = books();
    opened.curMonth = 4;
    // The fields in order: the year, the from and to months, the first and last code of the range,
    // and the level.
    GeneralLedger::Request request{Year, 2, 4, QStringLiteral("9101"), QStringLiteral("9102"), 1};
    // A failed build records a test failure and yields an empty list, since the loop condition
    // checks rows first.
    const auto render = [&] {
        const Result<RowSet> rows = GeneralLedger::build(db(), opened, request);
        EXPECT_TRUE(rows) << rows.message().toStdString();
        QStringList texts;
        for (int row = 0; rows && row < rows->rowCount(); ++row) {
            QStringList cells;
            for (const QVariant &value : rows->row(row))
                cells << value.toString();
            texts << cells.join(QLatin1Char('|'));
        }
        return texts;
    };
    // Each account gets an opening row, then a month-total and a year-to-date row for every month,
    // and the first cell numbers the account. 9101 opens February at 100 + 10 = 110, reaches 150
    // in March and drops to 120 after April's 30.
    EXPECT_EQ(
        render(),
        QStringList({"0|期初余额|9101|9101|2月|||借|110.00", "0|本月合计|||2月|0.00|0.00|借|110.00",
                     "0|本年累计|||2月|10.00|0.00||", "0|本月合计|||3月|40.00|0.00|借|150.00",
                     "0|本年累计|||3月|50.00|0.00||", "0|本月合计|||4月|0.00|30.00|借|120.00",
                     "0|本年累计|||4月|50.00|30.00||", "1|期初余额|9102|9102|2月|||借|7.00",
                     "1|本月合计|||2月|0.00|0.00|借|7.00", "1|本年累计|||2月|0.00|0.00||",
                     "1|本月合计|||3月|0.00|0.00|借|7.00", "1|本年累计|||3月|0.00|0.00||",
                     "1|本月合计|||4月|0.00|0.00|借|7.00", "1|本年累计|||4月|0.00|0.00||"}));
    request.hideWithoutActivity = true;
    // Hiding inactive accounts drops 9102, whose seven rows carry only its balance. 9101 keeps all
    // seven, even though February has no turnover.
    EXPECT_EQ(render().size(), 7);
    request.level = 2;
    // Level 2 adds 9101001 with the same seven rows.
    EXPECT_EQ(render().size(), 14);

    request.toMonth = 5;
    // A to-month past curMonth 4 is refused before any row is built.
    EXPECT_EQ(GeneralLedger::build(db(), opened, request).message(),
              QStringLiteral("终止月份不能大于当前会计月份"));
    // A reversed code range is refused even though both months are valid.
    request = {Year, 1, 1, QStringLiteral("9200"), QStringLiteral("9100"), 1};
    EXPECT_EQ(GeneralLedger::build(db(), opened, request).message(),
              QStringLiteral("选择科目范围应按从小到大的次序"));
}
