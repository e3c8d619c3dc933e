/*
 * Tests the trial balance and the account summary against a fresh account set for each test. The
 * fixture writes rows straight into the chart (iteminfo), the year balances (account_ye) and the
 * voucher lines (account), with amounts parsed as money. It then builds reports for the books of
 * 2030 and compares each row's eight amounts as text.
 */
#include "testbooks.h"

#include "core/db/money.h"
#include "core/db/sql.h"
#include "core/ledger/trialbalance.h"

#include <gtest/gtest.h>

namespace {

QVariant yuan(const char *text)
{
    // The text must be a valid amount, as the parsed result is used without a check.
    return Money::parse(QString::fromUtf8(text))->toSqlValue();
}

// The books of 2030 opened in January with the current period in March, levels 4-3-2-2-2-2.
OpenBooks books2030()
{
    OpenBooks books;
    // A start in January 2030 and a current period of March 2030 bound the months a report may be
    // built for.
    books.startYear = 2030;
    books.startMonth = 1;
    books.curYear = 2030;
    books.curMonth = 3;
    const int levels[] = {4, 3, 2, 2, 2, 2};
    std::copy(std::begin(levels), std::end(levels), books.levels);
    return books;
}

} // namespace

class TrialBalanceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_set = m_books.createSet();
        m_connection = m_books.open(m_set.code);
    }

    QSqlDatabase db() const { return m_connection->db(); }

    void account(const char *code, const char *name, int jhd, int level)
    {
        // Each account gets parent -1 and zl 5; jhd picks the side its balance is shown on (1
        // debit, 0 credit), and kmjc is its level.
        Sql::exec(db(),
                  QStringLiteral("insert into iteminfo (itembm,itemmc,parent,zl,jhd,kmjc) "
                                 "values (?,?,-1,5,?,?)"),
                  {QString::fromUtf8(code), QString::fromUtf8(name), jhd, level});
    }
    void yearRow(const char *code, const char *ncye, const char *ljjf, const char *ljdf,
                 const char *jf1, const char *df1, const char *jf2, const char *df2)
    {
        // ljjf/ljdf count in both the opening of a period and the year totals; jf1/df1 and jf2/df2
        // are January's and February's debits and credits.
        Sql::exec(db(),
                  QStringLiteral("insert into account_ye (kjnf,itembm,ncye,ljjf,ljdf,jf1,df1,jf2,"
                                 "df2) values (2030,?,?,?,?,?,?,?,?)"),
                  {QString::fromUtf8(code), yuan(ncye), yuan(ljjf), yuan(ljdf), yuan(jf1),
                   yuan(df1), yuan(jf2), yuan(df2)});
    }
    void line(int month, int number, const char *code, const char *debit, const char *credit,
              int reviewed, int posted)
    {
        // Each line takes the next m_lines value as pzfl, so no two lines share one, and is dated
        // the 10th of its month.
        Sql::exec(db(),
                  QStringLiteral("insert into account (kjnf,kjyf,pzbh,pzfl,rq,itembm,jfje,dfje,"
                                 "fhbz,jzbz) values (2030,?,?,?,?,?,?,?,?,?)"),
                  {month, number, ++m_lines, Sql::dateValue(QDate(2030, month, 10)),
                   QString::fromUtf8(code), yuan(debit), yuan(credit), reviewed, posted});
    }
    // The row of the code as "qcjf qcdf bqjf bqdf qmjf qmdf bnjf bndf".
    static QString amounts(const RowSet &rows, const QString &code)
    {
        // Only the first row whose itembm equals the code is formatted.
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

    TestBooks m_books;
    AccountSet m_set;
    std::unique_ptr<DbConnection> m_connection;
    int m_lines = 0;
};

TEST_F(TrialBalanceTest, RowsPlaceBalancesOnTheAccountsSideAndTotalTheFirstLevel)
{
    account("9101", "应收测试", 1, 1);
    account("9101001", "甲公司", 1, 2);
    account("9201", "应付测试", 0, 1);
    yearRow("9101", "1000", "200", "50", "300", "100", "40", "10");
    yearRow("9101001", "1000", "200", "50", "300", "100", "40", "10");
    // A credit account whose balance turned to the debit side.
    yearRow("9201", "100", "0", "0", "150", "0", "0", "0");
    yearRow("9301", "5", "0", "0", "0", "0", "0", "0"); // not in the chart

    // For February at level 1, 9101 opens at 1000+200-50+300-100=1350, moves 40 and 10 in the
    // month and closes at 1380; its year totals are 200+300+40=540 and 50+100+10=160.
    const Result<RowSet> level1 = TrialBalance::build(db(), books2030(), 2030, 2, 1);
    ASSERT_TRUE(level1) << level1.message().toStdString();
    EXPECT_EQ(amounts(level1.value(), QStringLiteral("9101")),
              QStringLiteral("1350.00 0.00 40.00 10.00 1380.00 0.00 540.00 160.00"));
    // 100 less the 150 debited in January leaves -50, kept on the credit side as a negative
    // amount.
    EXPECT_EQ(amounts(level1.value(), QStringLiteral("9201")),
              QStringLiteral("0.00 -50.00 0.00 0.00 0.00 -50.00 150.00 0.00"));
    EXPECT_EQ(amounts(level1.value(), QStringLiteral("9101001")), QStringLiteral("(none)"));
    // A year row with no chart entry is still listed, on the debit side.
    EXPECT_EQ(amounts(level1.value(), QStringLiteral("9301")),
              QStringLiteral("5.00 0.00 0.00 0.00 5.00 0.00 0.00 0.00"));
    // Only level-1 rows are totalled: qcjf 1350+0+5=1355 and bnjf 540+150+0=690.
    EXPECT_EQ(amounts(level1.value(), QStringLiteral("合计")),
              QStringLiteral("1355.00 -50.00 40.00 10.00 1385.00 -50.00 690.00 160.00"));
    // The total is the last row, and its hh equals the number of rows above it.
    EXPECT_EQ(level1->value(level1->rowCount() - 1, QStringLiteral("hh")).toInt(),
              level1->rowCount() - 1);

    const Result<RowSet> level2 = TrialBalance::build(db(), books2030(), 2030, 2, 2);
    ASSERT_TRUE(level2);
    // Level 2 adds the one child row, whose amounts equal its parent's, and the total stays the
    // same.
    EXPECT_EQ(level2->rowCount(), level1->rowCount() + 1);
    EXPECT_EQ(amounts(level2.value(), QStringLiteral("9101001")), amounts(level1.value(), QStringLiteral("9101")));
    EXPECT_EQ(amounts(level2.value(), QStringLiteral("合计")), amounts(level1.value(), QStringLiteral("合计")));
}

TEST_F(TrialBalanceTest, MonthsOutsideTheBooksAreRefusedAndAnEmptyYearTotalsZero)
{
    struct Case
    {
        int year, month;
        const char *refusal;
    };
    OpenBooks books = books2030();
    // With the books opened in February, January 2030 falls before the start.
    books.startMonth = 2;
    const Case cases[] = {{2030, 1, "月份不能小于开帐日期"},
                          {2029, 12, "月份不能小于开帐日期"},
                          {2030, 4, "月份不能大于当前会计月份"},
                          {2031, 1, "月份不能大于当前会计月份"}};
    // A month before the start or after the current period is refused, whether its year or its
    // month puts it out.
    for (const Case &c : cases) {
        const Result<RowSet> rows = TrialBalance::build(db(), books, c.year, c.month, 1);
        EXPECT_EQ(rows.message(), QString::fromUtf8(c.refusal)) << c.year << "-" << c.month;
    }
    // A valid month with no data still gives one row, a zero total.
    const Result<RowSet> empty = TrialBalance::build(db(), books, 2030, 3, 6);
    ASSERT_TRUE(empty);
    ASSERT_EQ(empty->rowCount(), 1);
    EXPECT_EQ(amounts(empty.value(), QStringLiteral("合计")),
              QStringLiteral("0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00"));
}

TEST_F(TrialBalanceTest, AccountSummarySumsTheChosenLinesPerFirstLevelCode)
{
    // Voucher 1 in January is reviewed and posted, voucher 6 in January only reviewed, voucher 5
    // in February neither; the March line lies past the dates.
    line(1, 1, "1001", "10.10", "0", 1, 1);
    line(1, 1, "1002001", "0", "10.10", 1, 1);
    line(1, 6, "1001", "1.00", "0", 1, 0);
    line(1, 6, "1002001", "0", "1.00", 1, 0);
    line(2, 5, "1002002", "2.00", "0", 0, 0);
    line(2, 5, "1001", "0", "2.00", 0, 0);
    line(3, 1, "1001", "99.00", "0", 1, 1); // after the range

    // The dates cover January and February; from and to bound voucher numbers, and 0 leaves that
    // side open.
    const auto summary = [&](AccountSummary::Filter reviewed, AccountSummary::Filter posted,
                             int from, int to) {
        AccountSummary::Conditions conditions{QDate(2030, 1, 1), QDate(2030, 2, 28), reviewed,
                                              posted, from, to};
        const RowSet rows = AccountSummary::build(db(), books2030(), conditions);
        QStringList texts;
        for (int row = 0; row < rows.rowCount(); ++row) {
            texts << rows.value(row, QStringLiteral("itembm")).toString() + QLatin1Char(':')
                         + rows.value(row, QStringLiteral("jfje")).toString() + QLatin1Char('/')
                         + rows.value(row, QStringLiteral("dfje")).toString();
        }
        return texts.join(QLatin1Char(' '));
    };
    using F = AccountSummary::Filter;
    // 1001 debits 10.10+1.00=11.10 and credits 2.00; 1002001 and 1002002 are summed under their
    // first-level code 1002.
    EXPECT_EQ(summary(F::All, F::All, 0, 0), QStringLiteral("1001:11.10/2.00 1002:2.00/11.10"));
    // Reviewed but not posted leaves only voucher 6.
    EXPECT_EQ(summary(F::Yes, F::No, 0, 0), QStringLiteral("1001:1.00/0.00 1002:0.00/1.00"));
    // Unreviewed leaves only the February voucher 5.
    EXPECT_EQ(summary(F::No, F::All, 0, 0), QStringLiteral("1001:0.00/2.00 1002:2.00/0.00"));
    // Numbers up to 5 in every month of the range.
    EXPECT_EQ(summary(F::All, F::All, 0, 5), QStringLiteral("1001:10.10/2.00 1002:2.00/10.10"));
    // From 6 with no upper bound keeps only voucher 6.
    EXPECT_EQ(summary(F::All, F::All, 6, 0), QStringLiteral("1001:1.00/0.00 1002:0.00/1.00"));

    // With only dates given, January yields rows for 1001 and 1002, and kmmc carries the chart's
    // name for 1001.
    AccountSummary::Conditions one{QDate(2030, 1, 1), QDate(2030, 1, 31)};
    const RowSet named = AccountSummary::build(db(), books2030(), one);
    ASSERT_EQ(named.rowCount(), 2);
    EXPECT_EQ(named.value(0, QStringLiteral("kmmc")).toString(), QStringLiteral("库存现金"));
}
