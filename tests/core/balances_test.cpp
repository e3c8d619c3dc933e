/*
 * Exercises the Balances reading functions on books built by the LedgerBooksTest fixture: month
 * boundary dates, the figure kinds AccountFigure derives from an account's yearly balance row,
 * openings and prior sums read singly or through a YearBalances batch, sub-account sums split by
 * the side a leaf's balance lies on, carry-forward totals, department and project figures, and
 * exact cent arithmetic. A balance row holds the year opening (ncye), the accumulation before the
 * books began (ljjf, ljdf) and monthly columns (jf1, df1 and so on); the traced results treat
 * every column a test leaves unset as zero.
 */
#include "ledgerbooks.h"

using namespace Balances;

class BalancesTest : public LedgerBooksTest
{
protected:
    // Fixes the year to the fixture's Year and keeps AccountFigure's argument order, where the
    // kind sits between the first and the last month.
    Money figure(const QString &code, const char *kind, int from, int to)
    {
        return AccountFigure(db(), code, Year, from, QString::fromUtf8(kind), to);
    }
};

// 2008 is a leap year and 2007 is not, so February ends on the 29th and the 28th; December checks
// the last month of the year.
TEST(BalancesMonths, FirstAndLastDays)
{
    EXPECT_EQ(MonthFirstDay(2024, 3), QDate(2024, 3, 1));
    EXPECT_EQ(MonthLastDay(2008, 2), QDate(2008, 2, 29));
    EXPECT_EQ(MonthLastDay(2007, 2), QDate(2007, 2, 28));
    EXPECT_EQ(MonthLastDay(2007, 12), QDate(2007, 12, 31));
}

// ncye 1000, accumulated before the books began 200 debit and 50 credit, January 10 and 30.
TEST_F(BalancesTest, AccountFiguresOfADebitAndACreditAccount)
{
    account(QStringLiteral("9101"), Side::Debit);
    account(QStringLiteral("9102"), Side::Credit);
    // Both accounts get identical rows, so any difference between their cases comes only from the
    // side each was declared with.
    for (const char *code : {"9101", "9102"}) {
        yearRow(QString::fromLatin1(code),
                {{"ncye", "1000"}, {"ljjf", "200"}, {"ljdf", "50"}, {"jf1", "10"}, {"df1", "30"}});
    }
    struct Case
    {
        const char *code;
        const char *kind;
        int from, to;
        const char *expected;
    };
    // The debit account opens January at 1000 + 200 − 50 = 1150 and closes it at 1150 + 10 − 30 =
    // 1130, which is also February's opening; the credit account reverses the signs, 1000 − 200 +
    // 50 = 850 and 850 − 10 + 30 = 870. The year opening stays 1000, the yearly sums take the
    // January columns, months 2 to 12 have no debits, and an unknown kind yields zero.
    const Case cases[] = {
        {"9101", "期初余额", 2, 2, "1130"},   {"9101", "期末余额", 1, 1, "1130"},
        {"9101", "期初余额", 1, 1, "1150"},   {"9101", "年初余额", 1, 12, "1000"},
        {"9101", "本年借方累计", 1, 1, "10"}, {"9101", "本年贷方累计", 1, 12, "30"},
        {"9101", "本期借方累计", 2, 12, "0"}, {"9101", "本期贷方累计", 1, 1, "30"},
        {"9102", "期初余额", 2, 2, "870"},    {"9102", "期末余额", 1, 3, "870"},
        {"9102", "期初余额", 1, 1, "850"},    {"9101", "不是关键字", 1, 12, "0"},
        {"9199", "期末余额", 1, 12, "0"}, // no row for the year: never another account's figures
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + c.kind);
        EXPECT_EQ(figure(QString::fromUtf8(c.code), c.kind, c.from, c.to), yuan(c.expected));
    }
}

TEST_F(BalancesTest, OpeningsAndPriorSumsApplyTheAccumulationBeforeTheBooksBegan)
{
    yearRow(
        QStringLiteral("9101"),
        {{"ncye", "1000.01"}, {"ljjf", "200"}, {"ljdf", "50.02"}, {"jf1", "10"}, {"df1", "30"}});
    // January's opening applies the accumulation to the year opening, 1000.01 + 200 − 50.02 =
    // 1149.99, while debitsBefore and creditsBefore hold only that accumulation.
    const Opening january = ReadAccountOpening(db(), Year, 1, QStringLiteral("9101"), Side::Debit);
    EXPECT_TRUE(january.found);
    EXPECT_EQ(january.balance, yuan("1149.99"));
    EXPECT_EQ(january.debitsBefore, yuan("200"));
    EXPECT_EQ(january.creditsBefore, yuan("50.02"));
    // On the credit side February opens at 1000.01 − 200 + 50.02 − 10 + 30 = 870.03; the batch
    // read with Side::Credit must agree with it.
    const Opening february =
        ReadAccountOpening(db(), Year, 2, QStringLiteral("9101"), sideOfText(QStringLiteral("贷")));
    EXPECT_EQ(february.balance, yuan("870.03"));

    // For February the batch's creditsBefore adds January's 30 to the 50.02, giving 80.02, and an
    // account with no row is reported as not found.
    const YearBalances year(db(), Year);
    const Opening batch = year.ReadAccountOpening(2, QStringLiteral("9101"), Side::Credit);
    EXPECT_EQ(batch.balance, february.balance);
    EXPECT_EQ(batch.creditsBefore, yuan("80.02"));
    EXPECT_FALSE(year.ReadAccountOpening(2, QStringLiteral("9102"), Side::Debit).found);

    // Sums before February add the accumulation and January's columns: 200 + 10 = 210 and 50.02 +
    // 30 = 80.02.
    const PriorSums prior = ReadAccountPriorSums(db(), Year, 2, QStringLiteral("9101"));
    EXPECT_TRUE(prior.found);
    EXPECT_EQ(prior.debits, yuan("210"));
    EXPECT_EQ(prior.credits, yuan("80.02"));

    // A missing row gives found false and a zero balance; a year with no rows gives no prior sums.
    const Opening missing = ReadAccountOpening(db(), Year, 2, QStringLiteral("9102"), Side::Debit);
    EXPECT_FALSE(missing.found);
    EXPECT_EQ(missing.balance, Money());
    EXPECT_FALSE(ReadAccountPriorSums(db(), Year + 1, 2, QStringLiteral("9101")).found);
}

// Leaves of +500 (debit), −20 (debit) and −30 (credit) under 9201; the parent's own row and a
// balance row of an account missing from the chart do not count.
TEST_F(BalancesTest, SubAccountKindsSplitTheLeavesByTheSideTheirBalanceLiesOn)
{
    account(QStringLiteral("9201"), Side::Debit);
    account(QStringLiteral("920101"), Side::Debit);
    account(QStringLiteral("920102"), Side::Debit);
    account(QStringLiteral("920103"), Side::Credit);
    yearRow(QStringLiteral("9201"), {{"ncye", "450"}});
    yearRow(QStringLiteral("920101"), {{"ncye", "400"}, {"jf1", "100"}});
    yearRow(QStringLiteral("920102"), {{"ljdf", "20"}});
    yearRow(QStringLiteral("920103"), {{"ncye", "-30"}});
    yearRow(QStringLiteral("920199"), {{"ncye", "1000000"}});
    // At the end of January the first leaf holds 400 + 100 = 500 as a debit, the second leaf's −20
    // on a debit account lies on the credit side as 20, and the credit leaf's −30 lies on the
    // debit side as 30, so the debit kind gives 500 + 30 = 530.
    EXPECT_EQ(figure(QStringLiteral("9201"), "下级科目期末借方余额", 1, 1), yuan("530"));
    EXPECT_EQ(figure(QStringLiteral("9201"), "下级科目期末贷方余额", 1, 1), yuan("20"));
    // Before January's 100 the first leaf held 400.
    EXPECT_EQ(figure(QStringLiteral("9201"), "下级科目期初借方余额", 1, 1), yuan("430"));
    // The year-opening kinds already apply the accumulation before the books began, so the second
    // leaf's 20 of credits shows as a credit opening of 20 and the debit opening is 400 + 30 =
    // 430.
    EXPECT_EQ(figure(QStringLiteral("9201"), "下级科目年初借方余额", 1, 1), yuan("430"));
    EXPECT_EQ(figure(QStringLiteral("9201"), "下级科目年初贷方余额", 1, 1), yuan("20"));
    // A code with no leaves in the chart gives zero.
    EXPECT_EQ(figure(QStringLiteral("9299"), "下级科目期末借方余额", 1, 1), Money());
}

TEST_F(BalancesTest, CarryForwardKindsCountTheCarryForwardVouchersUnderTheCode)
{
    account(QStringLiteral("9301"), Side::Debit);  // an expense
    account(QStringLiteral("9302"), Side::Credit); // an income
    account(QStringLiteral("930201"), Side::Credit);
    const QString carry = QStringLiteral("sys_jzsy");
    // This carry-forward line is unposted and still counts for the expense account, giving 800.
    line({.month = 1,
          .number = 1,
          .code = "9301",
          .credit = "800",
          .posted = false,
          .origin = carry});
    // The line sits on the child 930201, and the figure for 9302 gathers it under its code.
    line({.month = 1, .number = 1, .code = "930201", .debit = "900", .origin = carry});
    line({.month = 2, .number = 1, .code = "930201", .debit = "100", .origin = carry});
    line({.month = 1, .number = 2, .code = "930201", .debit = "5000"}); // an ordinary voucher
    EXPECT_EQ(figure(QStringLiteral("9301"), "本期损益结转", 1, 1), yuan("800"));
    EXPECT_EQ(figure(QStringLiteral("9302"), "本期损益结转", 1, 1), yuan("900"));
    // With months 2 to 2 the yearly kind still takes January's 900 along with February's 100.
    EXPECT_EQ(figure(QStringLiteral("9302"), "本年损益结转", 2, 2), yuan("1000"));
    // No carry-forward lines exist from March on.
    EXPECT_EQ(figure(QStringLiteral("9302"), "本期损益结转", 3, 12), Money());
}

TEST_F(BalancesTest, DepartmentsMatchAsPrefixesAndProjectsExactly)
{
    const QString code = QStringLiteral("9401");
    for (const char *dept : {"01", "0101", "0102", "02"}) {
        // Each string opens the column list of its table, so one insert text serves both
        // department and project openings; every code gets 10 under leaf 940101.
        for (const char *table : {"bmqc (kjnf,bmbm", "xmqc (kjnf,xmbm"}) {
            Sql::exec(db(),
                      QStringLiteral("insert into %1,itembm,qcye) values (?,?,?,10)")
                          .arg(QLatin1String(table)),
                      {Year, QString::fromUtf8(dept), QStringLiteral("940101")});
        }
    }
    // Departments match by prefix, so 01, 0101 and 0102 give 30; projects match exactly, so only
    // 01 gives 10; department 03 has no rows.
    EXPECT_EQ(ReadDeptOpening(db(), code, QStringLiteral("01"), Year), yuan("30"));
    EXPECT_EQ(ReadProjectOpening(db(), code, QStringLiteral("01"), Year), yuan("10"));
    EXPECT_EQ(ReadDeptOpening(db(), code, QStringLiteral("03"), Year), Money());

    line({.month = 1, .code = "940101", .debit = "1.10", .dept = "0101", .project = "01"});
    line({.month = 2,
          .code = "940101",
          .credit = "2.20",
          .posted = false,
          .dept = "0102",
          .project = "0101"});
    line({.month = 3, .code = "940102", .debit = "4.40", .dept = "02", .project = "01"});
    // The two trailing numbers bound the months as the traces show: 0, 12, 1 covers the year and
    // 0, 2, 1 stops before March. With a fifth argument of 0 the unposted 2.20 under 0102 counts;
    // with 1 it is left out.
    const LineSums all = ReadDeptSums(db(), code, QStringLiteral("01"), Year, 0, 12, 1);
    EXPECT_TRUE(all.found);
    EXPECT_EQ(all.debits, yuan("1.10"));
    EXPECT_EQ(all.credits, yuan("2.20"));
    const LineSums posted = ReadDeptSums(db(), code, QStringLiteral("01"), Year, 1, 12, 1);
    EXPECT_EQ(posted.credits, Money());
    // Starting at month 3 leaves only the March line, whose department 02 is outside 01, so
    // nothing is found.
    EXPECT_FALSE(ReadDeptSums(db(), code, QStringLiteral("01"), Year, 0, 12, 3).found);

    // Project 0101 is not project 01, so the credit does not count; through month 2 only January's
    // 1.10 does, and through December March's 4.40 joins it for 5.50.
    const LineSums project = ReadProjectSums(db(), code, QStringLiteral("01"), Year, 0, 2, 1);
    EXPECT_EQ(project.debits, yuan("1.10"));
    EXPECT_EQ(project.credits, Money());
    EXPECT_EQ(ReadProjectSums(db(), code, QStringLiteral("01"), Year, 0, 12, 1).debits,
              yuan("5.50"));
}

// Amounts that floating point cannot hold exactly still sum to the cent, and a balance that
// returns to nothing is exactly zero.
TEST_F(BalancesTest, SumsAreExact)
{
    // Thirty debits of 0.10 against one credit of 3.00 must cancel to exactly zero.
    for (int i = 0; i < 30; ++i)
        line({.number = i + 1, .code = "950101", .debit = "0.10", .dept = "01"});
    line({.number = 31, .code = "950101", .credit = "3.00", .dept = "01"});
    const LineSums sums =
        ReadDeptSums(db(), QStringLiteral("9501"), QStringLiteral("01"), Year, 0, 1, 1);
    EXPECT_EQ(sums.debits - sums.credits, Money());
    // 0.30 + 0.10 − 0.40 closes January at exactly zero.
    yearRow(QStringLiteral("9501"), {{"ncye", "0.30"}, {"jf1", "0.10"}, {"df1", "0.40"}});
    EXPECT_TRUE(figure(QStringLiteral("9501"), "期末余额", 1, 1).isZero());
}
