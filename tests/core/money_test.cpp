/*
 * Tests Money, an amount held as a whole number of cents. The tests cover parsing of typed text,
 * the range the books accept and the three text forms it renders. They also cover conversion from
 * and to SQL values. Integer cents let sums avoid drift, and every backend value is rounded onto a
 * cent when read.
 */
#include "core/db/money.h"
#include "qtprinters.h"

#include <gtest/gtest.h>

TEST(Money, ParsesExactCentsAndRejectsWhatIsNotAnAmount)
{
    struct Case
    {
        const char *text;
        std::optional<qint64> cents;
    };
    // Accepted: an optional sign, thousands commas, surrounding blanks, and a dot with digits on
    // only one side; 0012.30 is 1230 cents. Refused: exponents, a leading comma, a third decimal
    // and full-width digits.
    const Case cases[] = {
        {"0", 0},
        {"12", 1200},
        {"0.1", 10},
        {"0.10", 10},
        {"-0.05", -5},
        {"+3.5", 350},
        {"1,234.56", 123456},
        {" 7.00 ", 700},
        {".5", 50},
        {"5.", 500},
        {"0012.30", 1230},
        {"999,999,999,999.99", Money::MaxAmountCents},
        {"-999999999999.99", -Money::MaxAmountCents},
        {"1.234", std::nullopt}, // more than two decimals
        {"", std::nullopt},
        {"-", std::nullopt},
        {".", std::nullopt},
        {"1e3", std::nullopt},
        {"12a", std::nullopt},
        {"1.2.3", std::nullopt},
        {",5", std::nullopt},
        {"１２", std::nullopt}, // full-width digits are not digits here
    };
    for (const Case &c : cases) {
        const std::optional<Money> parsed = Money::parse(QString::fromUtf8(c.text));
        ASSERT_EQ(parsed.has_value(), c.cents.has_value()) << c.text;
        if (c.cents) {
            EXPECT_EQ(parsed->cents(), *c.cents) << c.text;
        }
    }
}

// SQLite keeps 15 significant digits: amounts beyond what the books accept are refused, with a
// message of their own rather than as malformed text.
TEST(Money, AmountsBeyondTheExactRangeAreRefusedAsSuch)
{
    struct Case
    {
        const char *text;
        bool outOfRange;
    };
    // isOutOfRange flags only well-formed text beyond 999,999,999,999.99. Malformed text such as
    // 12a returns false, so a too-large amount can be told apart from a typo.
    const Case cases[] = {
        {"1234567890123456.78", true},
        {"9999999999999999.99", true},
        {"1000000000000", true},
        {"-1,000,000,000,000.00", true},
        {"99999999999999999999999", true},
        {"999999999999.99", false},
        {"12a", false},
        {"1.234", false},
        {"", false},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(Money::isOutOfRange(text), c.outOfRange) << c.text;
        if (c.outOfRange) {
            EXPECT_FALSE(Money::parse(text)) << c.text;
        }
    }
    // fromCents builds values outside the accepted range, and inRange is the separate check: true
    // at the negative limit, false one cent above the positive one.
    EXPECT_TRUE(Money::inRange(Money::fromCents(-Money::MaxAmountCents)));
    EXPECT_FALSE(Money::inRange(Money::fromCents(Money::MaxAmountCents + 1)));
    EXPECT_EQ(Money::outOfRangeMessage(),
              QStringLiteral("金额超出范围，绝对值不能超过999,999,999,999.99"));
}

TEST(Money, FormatsAsTheBooksShowAmounts)
{
    struct Case
    {
        qint64 cents;
        const char *plain;
        const char *fixed;
        const char *display;
    };
    // toPlain drops trailing zero decimals (50 cents is 0.5), toFixed always shows two, and
    // toDisplay adds thousands commas and shows zero as an empty string. MaxCents lies beyond the
    // accepted range yet formats without loss.
    const Case cases[] = {
        {0, "0", "0.00", ""},
        {5, "0.05", "0.05", "0.05"},
        {50, "0.5", "0.50", "0.50"},
        {123400, "1234", "1234.00", "1,234.00"},
        {-123456789, "-1234567.89", "-1234567.89", "-1,234,567.89"},
        {-105, "-1.05", "-1.05", "-1.05"},
        {100000, "1000", "1000.00", "1,000.00"},
        {Money::MaxCents, "9999999999999999.99", "9999999999999999.99", "9,999,999,999,999,999.99"},
        {-Money::MaxCents, "-9999999999999999.99", "-9999999999999999.99",
         "-9,999,999,999,999,999.99"},
    };
    for (const Case &c : cases) {
        const Money m = Money::fromCents(c.cents);
        EXPECT_EQ(m.toPlain(), QString::fromUtf8(c.plain));
        EXPECT_EQ(m.toFixed(), QString::fromUtf8(c.fixed));
        EXPECT_EQ(m.toDisplay(), QString::fromUtf8(c.display));
    }
}

TEST(Money, AddsWithoutFloatingPointDrift)
{
    const Money sum = *Money::parse(u"0.10") + *Money::parse(u"0.20");
    EXPECT_EQ(sum, *Money::parse(u"0.30"));
    Money total;
    // A million additions of one cent must reach exactly 10000.00.
    for (int i = 0; i < 1000000; ++i)
        total += Money::fromCents(1);
    EXPECT_EQ(total.toFixed(), QStringLiteral("10000.00"));
}

TEST(Money, ReadsEveryFormABackendReturns)
{
    EXPECT_EQ(Money::fromSqlValue(QVariant()).cents(), 0);
    // An integer is read as whole units, so 12 becomes 1200 cents, while a double such as 0.1 +
    // 0.2 rounds to the nearest cent, 30.
    EXPECT_EQ(Money::fromSqlValue(QVariant(qlonglong(12))).cents(), 1200);
    EXPECT_EQ(Money::fromSqlValue(QVariant(0.1 + 0.2)).cents(), 30); // a SQLite REAL
    EXPECT_EQ(Money::fromSqlValue(QVariant(1234567.89)).cents(), 123456789);
    EXPECT_EQ(Money::fromSqlValue(QVariant(-0.29)).cents(), -29);
    EXPECT_EQ(Money::fromSqlValue(QVariant(QStringLiteral("-10.05"))).cents(), -1005); // numeric
    // Unlike parse, fromSqlValue accepts a numeric string in exponent form: 1.0e+15 units are
    // 10^17 cents.
    EXPECT_EQ(Money::fromSqlValue(QVariant(QStringLiteral("1.0e+15"))).cents(),
              100000000000000000LL);
    // toSqlValue gives decimal text with two places.
    EXPECT_EQ(Money::fromCents(-1005).toSqlValue().toString(), QStringLiteral("-10.05"));
}
