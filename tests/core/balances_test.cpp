#include "testbooks.h"

#include "core/db/sql.h"
#include "core/ledger/balances.h"

#include <gtest/gtest.h>

using namespace Balances;

namespace {

Money yuan(const char *text)
{
    return *Money::parse(QString::fromUtf8(text));
}

} // namespace

// An account set whose chart and figures each test writes itself, under codes the template
// does not use.
class BalancesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_set = m_books.createSet();
        m_connection = m_books.open(m_set.code);
    }

    QSqlDatabase db() const { return m_connection->db(); }

    void account(const QString &code, Side side)
    {
        Sql::exec(db(),
                  QStringLiteral("insert into iteminfo (itembm,itemmc,parent,zl,jhd,kmjc) "
                                 "values (?,?,-1,5,?,?)"),
                  {code, code, side == Side::Debit ? 1 : 0, code.size() <= 4 ? 1 : 2});
    }
    // A row of account_ye for 2024 with the given opening figures and turnover of month 1.
    void yearRow(const QString &code, const char *ncye, const char *ljjf = "0",
                 const char *ljdf = "0", const char *jf1 = "0", const char *df1 = "0")
    {
        Sql::exec(db(),
                  QStringLiteral("insert into account_ye (kjnf,itembm,ncye,ljjf,ljdf,jf1,df1) "
                                 "values (2024,?,?,?,?,?,?)"),
                  {code, yuan(ncye).toSqlValue(), yuan(ljjf).toSqlValue(), yuan(ljdf).toSqlValue(),
                   yuan(jf1).toSqlValue(), yuan(df1).toSqlValue()});
    }
    void line(int month, const QString &code, const char *debit, const char *credit,
              const QString &dept = {}, const QString &project = {}, int posted = 0,
              const QString &origin = {})
    {
        const int number = ++m_lines;
        Sql::exec(db(),
                  QStringLiteral("insert into account (kjnf,kjyf,pzbh,pzfl,itembm,jfje,dfje,bmbm,"
                                 "xmbm,jzbz,pzly) values (2024,?,?,1,?,?,?,?,?,?,?)"),
                  {month, number, code, yuan(debit).toSqlValue(), yuan(credit).toSqlValue(),
                   dept.isEmpty() ? QVariant() : dept, project.isEmpty() ? QVariant() : project,
                   posted, origin.isEmpty() ? QVariant() : origin});
    }
    Money figure(const QString &code, const char *kind, int from, int to)
    {
        return AccountFigure(db(), code, 2024, from, QString::fromUtf8(kind), to);
    }

    TestBooks m_books;
    AccountSet m_set;
    std::unique_ptr<DbConnection> m_connection;
    int m_lines = 0;
};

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
    yearRow(QStringLiteral("9101"), "1000", "200", "50", "10", "30");
    yearRow(QStringLiteral("9102"), "1000", "200", "50", "10", "30");
    struct Case
    {
        const char *code;
        const char *kind;
        int from, to;
        const char *expected;
    };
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
    yearRow(QStringLiteral("9101"), "1000.01", "200", "50.02", "10", "30");
    const Opening january = ReadAccountOpening(db(), 2024, 1, QStringLiteral("9101"), Side::Debit);
    EXPECT_TRUE(january.found);
    EXPECT_EQ(january.balance, yuan("1149.99"));
    EXPECT_EQ(january.debitsBefore, yuan("200"));
    EXPECT_EQ(january.creditsBefore, yuan("50.02"));
    const Opening february =
        ReadAccountOpening(db(), 2024, 2, QStringLiteral("9101"), sideOfText(QStringLiteral("贷")));
    EXPECT_EQ(february.balance, yuan("870.03"));

    const YearBalances year(db(), 2024);
    const Opening batch = year.ReadAccountOpening(2, QStringLiteral("9101"), Side::Credit);
    EXPECT_EQ(batch.balance, february.balance);
    EXPECT_EQ(batch.creditsBefore, yuan("80.02"));
    EXPECT_FALSE(year.ReadAccountOpening(2, QStringLiteral("9102"), Side::Debit).found);

    const PriorSums prior = ReadAccountPriorSums(db(), 2024, 2, QStringLiteral("9101"));
    EXPECT_TRUE(prior.found);
    EXPECT_EQ(prior.debits, yuan("210"));
    EXPECT_EQ(prior.credits, yuan("80.02"));

    const Opening missing = ReadAccountOpening(db(), 2024, 2, QStringLiteral("9102"), Side::Debit);
    EXPECT_FALSE(missing.found);
    EXPECT_EQ(missing.balance, Money());
    EXPECT_FALSE(ReadAccountPriorSums(db(), 2025, 2, QStringLiteral("9101")).found);
}

// Leaves of +500 (debit), −20 (debit) and −30 (credit) under 9201; the parent's own row and a
// balance row of an account missing from the chart do not count.
TEST_F(BalancesTest, SubAccountKindsSplitTheLeavesByTheSideTheirBalanceLiesOn)
{
    account(QStringLiteral("9201"), Side::Debit);
    account(QStringLiteral("920101"), Side::Debit);
    account(QStringLiteral("920102"), Side::Debit);
    account(QStringLiteral("920103"), Side::Credit);
    yearRow(QStringLiteral("9201"), "450");
    yearRow(QStringLiteral("920101"), "400", "0", "0", "100");
    yearRow(QStringLiteral("920102"), "0", "0", "20");
    yearRow(QStringLiteral("920103"), "-30");
    yearRow(QStringLiteral("920199"), "1000000");
    EXPECT_EQ(figure(QStringLiteral("9201"), "下级科目期末借方余额", 1, 1), yuan("530"));
    EXPECT_EQ(figure(QStringLiteral("9201"), "下级科目期末贷方余额", 1, 1), yuan("20"));
    // Before January's 100 the first leaf held 400.
    EXPECT_EQ(figure(QStringLiteral("9201"), "下级科目期初借方余额", 1, 1), yuan("430"));
    EXPECT_EQ(figure(QStringLiteral("9201"), "下级科目年初借方余额", 1, 1), yuan("430"));
    EXPECT_EQ(figure(QStringLiteral("9201"), "下级科目年初贷方余额", 1, 1), yuan("20"));
    EXPECT_EQ(figure(QStringLiteral("9299"), "下级科目期末借方余额", 1, 1), Money());
}

TEST_F(BalancesTest, CarryForwardKindsCountTheCarryForwardVouchersUnderTheCode)
{
    account(QStringLiteral("9301"), Side::Debit);  // an expense
    account(QStringLiteral("9302"), Side::Credit); // an income
    account(QStringLiteral("930201"), Side::Credit);
    const QString carry = QStringLiteral("sys_jzsy");
    line(1, QStringLiteral("9301"), "0", "800", {}, {}, 0, carry);
    line(1, QStringLiteral("930201"), "900", "0", {}, {}, 1, carry);
    line(2, QStringLiteral("930201"), "100", "0", {}, {}, 0, carry);
    line(1, QStringLiteral("930201"), "5000", "0"); // an ordinary voucher
    EXPECT_EQ(figure(QStringLiteral("9301"), "本期损益结转", 1, 1), yuan("800"));
    EXPECT_EQ(figure(QStringLiteral("9302"), "本期损益结转", 1, 1), yuan("900"));
    EXPECT_EQ(figure(QStringLiteral("9302"), "本年损益结转", 2, 2), yuan("1000"));
    EXPECT_EQ(figure(QStringLiteral("9302"), "本期损益结转", 3, 12), Money());
}

TEST_F(BalancesTest, DepartmentsMatchAsPrefixesAndProjectsExactly)
{
    const QString code = QStringLiteral("9401");
    for (const char *dept : {"01", "0101", "0102", "02"}) {
        Sql::exec(db(),
                  QStringLiteral("insert into bmqc (kjnf,bmbm,itembm,qcye) values (2024,?,?,10)"),
                  {QString::fromUtf8(dept), QStringLiteral("940101")});
        Sql::exec(db(),
                  QStringLiteral("insert into xmqc (kjnf,xmbm,itembm,qcye) values (2024,?,?,10)"),
                  {QString::fromUtf8(dept), QStringLiteral("940101")});
    }
    EXPECT_EQ(ReadDeptOpening(db(), code, QStringLiteral("01"), 2024), yuan("30"));
    EXPECT_EQ(ReadProjectOpening(db(), code, QStringLiteral("01"), 2024), yuan("10"));
    EXPECT_EQ(ReadDeptOpening(db(), code, QStringLiteral("03"), 2024), Money());

    line(1, QStringLiteral("940101"), "1.10", "0", QStringLiteral("0101"), QStringLiteral("01"), 1);
    line(2, QStringLiteral("940101"), "0", "2.20", QStringLiteral("0102"), QStringLiteral("0101"));
    line(3, QStringLiteral("940102"), "4.40", "0", QStringLiteral("02"), QStringLiteral("01"), 1);
    const LineSums all = ReadDeptSums(db(), code, QStringLiteral("01"), 2024, 0, 12, 1);
    EXPECT_TRUE(all.found);
    EXPECT_EQ(all.debits, yuan("1.10"));
    EXPECT_EQ(all.credits, yuan("2.20"));
    const LineSums posted = ReadDeptSums(db(), code, QStringLiteral("01"), 2024, 1, 12, 1);
    EXPECT_EQ(posted.credits, Money());
    EXPECT_FALSE(ReadDeptSums(db(), code, QStringLiteral("01"), 2024, 0, 12, 3).found);

    const LineSums project = ReadProjectSums(db(), code, QStringLiteral("01"), 2024, 0, 2, 1);
    EXPECT_EQ(project.debits, yuan("1.10"));
    EXPECT_EQ(project.credits, Money());
    EXPECT_EQ(ReadProjectSums(db(), code, QStringLiteral("01"), 2024, 0, 12, 1).debits,
              yuan("5.50"));
}

// Amounts that floating point cannot hold exactly still sum to the cent, and a balance that
// returns to nothing is exactly zero.
TEST_F(BalancesTest, SumsAreExact)
{
    account(QStringLiteral("9501"), Side::Debit);
    for (int i = 0; i < 30; ++i)
        line(1, QStringLiteral("950101"), "0.10", "0", QStringLiteral("01"));
    line(1, QStringLiteral("950101"), "0", "3.00", QStringLiteral("01"));
    const LineSums sums =
        ReadDeptSums(db(), QStringLiteral("9501"), QStringLiteral("01"), 2024, 0, 1, 1);
    EXPECT_EQ(sums.debits - sums.credits, Money());
    yearRow(QStringLiteral("9501"), "0.30", "0", "0", "0.10", "0.40");
    EXPECT_TRUE(figure(QStringLiteral("9501"), "期末余额", 1, 1).isZero());
}
