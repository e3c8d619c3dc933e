/*
 * Checks that amounts stored in the account table come back to the cent, alone and summed, through
 * the connection's dialect. sumOf wraps a column in the dialect's sumCents expression and reads
 * the result as an integer count of cents. Every sum is therefore compared as Money, never as a
 * floating value. Each test starts from a newly created and opened set.
 */
#include "testbooks.h"

#include "core/db/money.h"
#include "core/db/sql.h"

#include <gtest/gtest.h>

class MoneyAggregate : public ::testing::Test
{
protected:
    // The fixture owns the connection for the whole test, and db() and dialect() both go through
    // it.
    void SetUp() override { m_conn = m_books.open(m_books.createSet().code); }
    QSqlDatabase db() const { return m_conn->db(); }
    Money sumOf(const QString &column)
    {
        const QString sql =
            QStringLiteral("select %1 from account").arg(m_conn->dialect().sumCents(column));
        // sumCents must yield the total as whole cents in an integer, which Money then wraps
        // directly.
        return Money::fromCents(Sql::scalar(db(), sql).toLongLong());
    }

    TestBooks m_books;
    std::unique_ptr<DbConnection> m_conn;
};

TEST_F(MoneyAggregate, AMillionCentsSumToExactlyTenThousand)
{
    // One month of 1,000 vouchers with 1,000 lines of 0.01 each.
    Sql::exec(db(),
              QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i+1 FROM n "
                             "WHERE i < 999999) "
                             "INSERT INTO account (kjnf,kjyf,pzbh,pzfl,itembm,jfje) "
                             "SELECT 2024, 1, i/1000+1, i%1000+1, '1001', CAST(? AS decimal(18,2)) "
                             "FROM n"),
              {Money::fromCents(1).toSqlValue()});
    EXPECT_EQ(sumOf(QStringLiteral("jfje")).toFixed(), QStringLiteral("10000.00"));
    // dfje is never given a value, and its sum must still equal a zero Money.
    EXPECT_EQ(sumOf(QStringLiteral("dfje")), Money());
}

TEST_F(MoneyAggregate, StoredAmountsAddUpToTheCent)
{
    const QString insert =
        QStringLiteral("insert into account (kjnf,kjyf,pzbh,pzfl,itembm,jfje,dfje) values "
                       "(2024,1,1,?,'1001',?,?)");
    // The debits total 0.10 + 0.20 + 9999999999999.99 − 0.01 = 10000000000000.28. fromSqlValue
    // reads these strings even past the limit parse enforces, so this sum reaches 16 significant
    // digits.
    const char *amounts[][2] = {
        {"0.10", "0"}, {"0.20", "0"}, {"0", "0.30"}, {"9999999999999.99", "0"}, {"-0.01", "0"}};
    int line = 1;
    for (const auto &pair : amounts)
        Sql::exec(db(), insert,
                  {line++, Money::fromSqlValue(QString::fromUtf8(pair[0])).toSqlValue(),
                   Money::fromSqlValue(QString::fromUtf8(pair[1])).toSqlValue()});
    EXPECT_EQ(sumOf(QStringLiteral("jfje")).toFixed(), QStringLiteral("10000000000000.28"));
    EXPECT_EQ(sumOf(QStringLiteral("dfje")).toFixed(), QStringLiteral("0.30"));
    EXPECT_EQ(sumOf(QStringLiteral("jfje")) - sumOf(QStringLiteral("dfje")),
              Money::fromSqlValue(QStringLiteral("9999999999999.98")));
    // A single stored amount reads back exactly, too.
    EXPECT_EQ(Money::fromSqlValue(
                  Sql::scalar(db(), QStringLiteral("select jfje from account where pzfl=2"))),
              *Money::parse(u"0.20"));
}

// Every amount the books accept comes back from the database exactly as it went in, alone and
// in a sum, on both backends (SQLite keeps decimals as doubles).
TEST_F(MoneyAggregate, EveryAcceptedAmountRoundTripsExactly)
{
    const char *amounts[] = {"0.01",
                             "-0.01",
                             "0.29",
                             "1234567.89",
                             "98765432109.87",
                             "123456789012.34",
                             "100000000000.01",
                             "999999999999.99",
                             "-999999999999.99",
                             "555555555555.55"};
    const QString insert = QStringLiteral(
        "insert into account (kjnf,kjyf,pzbh,pzfl,itembm,jfje) values (2024,1,1,?,'1001',?)");
    int line = 0;
    for (const char *text : amounts) {
        const std::optional<Money> amount = Money::parse(QString::fromLatin1(text));
        ASSERT_TRUE(amount) << text;
        // Line numbers run from 1 to 10, so each query reads only the row just inserted.
        Sql::exec(db(), insert, {++line, amount->toSqlValue()});
        const QVariant stored =
            Sql::scalar(db(), QStringLiteral("select jfje from account where pzfl=?"), {line});
        EXPECT_EQ(Money::fromSqlValue(stored), *amount) << text;
        const QString sum = QStringLiteral("select %1 from account where pzfl=?")
                                .arg(m_conn->dialect().sumCents(QStringLiteral("jfje")));
        // The sum over that one row must equal the parsed cents, including at both ends of the
        // accepted range.
        EXPECT_EQ(Sql::scalar(db(), sum, {line}).toLongLong(), amount->cents()) << text;
    }
}
