// The depreciation formulas and the monthly run's cut-off rules, without a database.

#include "core/assets/depreciation.h"
#include "core/assets/depreciationrun.h"
#include "core/assets/rate.h"

#include <gtest/gtest.h>

namespace {

namespace Method = DepreciationMethod;

// m parses a literal the cases always write as a valid amount and returns the Money itself.
Money m(const char *text)
{
    return *Money::parse(QString::fromLatin1(text));
}

// The parsed rate is a scaled integer with six decimals, so 1 percent is 1000000, as the Rate test
// shows.
qint64 rate(const char *text)
{
    return *Rate::parse(QString::fromLatin1(text));
}

// The arguments fill gzyz, yjczl, yjyf, ytyf and ljzj in that order, with ytyf and ljzj defaulting
// to 0. gzbh is always 0001.
AssetCard card(const char *gzyz, const char *yjczl, int yjyf, int ytyf = 0, const char *ljzj = "0")
{
    AssetCard c;
    c.gzbh = QStringLiteral("0001");
    c.gzyz = m(gzyz);
    c.ljzj = m(ljzj);
    c.yjczl = rate(yjczl);
    c.yjyf = yjyf;
    c.ytyf = ytyf;
    return c;
}

struct FormulaCase
{
    const char *what;
    AssetCard card;
    QString method;
    // An empty workload means there is no workload row, which yields a zero amount for the
    // workload method.
    std::optional<int> workload;
    const char *rate;   // monthly rate in percent
    const char *amount; // monthly amount
};

TEST(CalcDepreciation, WorkedValues)
{
    // Straight line takes the rate from the salvage but applies it to gzyz: (100 − 5) / 120 =
    // 0.7917 %, and 120000 × 0.7917 % = 950.04. Sum of years uses 100 % over the year's weight,
    // 5/15 / 12 = 2.7778 %, applied to gzyz less the 6000 salvage: 114000 × 2.7778 % = 3166.69.
    // Double declining applies 2/5 / 12 = 3.3333 % to the net value, 116000.04 × 3.3333 % =
    // 3866.63. Workload gives 114000 / 100000 × 1500 = 1710.
    const FormulaCase cases[] = {
        {"straight line", card("120000", "5", 120), Method::StraightLine, {}, "0.7917", "950.04"},
        {"straight line, thirds",
         card("1000", "0", 3),
         Method::StraightLine,
         {},
         "33.3333",
         "333.33"},
        {"sum of years, first year",
         card("120000", "5", 60, 0),
         Method::SumOfYears,
         {},
         "2.7778",
         "3166.69"},
        {"sum of years, last month of the first year",
         card("120000", "5", 60, 11),
         Method::SumOfYears,
         {},
         "2.7778",
         "3166.69"},
        {"sum of years, second year",
         card("120000", "5", 60, 12),
         Method::SumOfYears,
         {},
         "2.2222",
         "2533.31"},
        {"sum of years, second year's end",
         card("120000", "5", 60, 23),
         Method::SumOfYears,
         {},
         "2.2222",
         "2533.31"},
        {"sum of years, fifth year",
         card("120000", "5", 60, 48),
         Method::SumOfYears,
         {},
         "0.5556",
         "633.38"},
        {"double declining, new",
         card("120000", "5", 60),
         Method::DoubleDeclining,
         {},
         "3.3333",
         "3999.96"},
        {"double declining, on the net value",
         card("120000", "5", 60, 1, "3999.96"),
         Method::DoubleDeclining,
         {},
         "3.3333",
         "3866.63"},
        {"workload", card("120000", "5", 100000), Method::Workload, 1500, "0", "1710.00"},
        {"workload without a row", card("120000", "5", 100000), Method::Workload, {}, "0", "0"},
        {"unknown method", card("120000", "5", 120), QStringLiteral("直线法"), {}, "0", "0"},
        {"empty method", card("120000", "5", 120), QString(), {}, "0", "0"},
        {"life of 0", card("120000", "5", 0), Method::StraightLine, {}, "0", "0"},
        {"negative life", card("120000", "5", -12), Method::DoubleDeclining, {}, "0", "0"},
        {"total workload of 0", card("120000", "5", 0), Method::Workload, 10, "0", "0"},
        // Half a cent is rounded away from zero: 1000.5 × 0.5 = 500.25, 0.05 × 0.5 = 0.025.
        {"half a cent up", card("0.05", "0", 2), Method::StraightLine, {}, "50", "0.03"},
    };
    for (const FormulaCase &c : cases) {
        SCOPED_TRACE(c.what);
        const Depreciation d = CalcDepreciation(c.card, c.method, c.workload);
        // The rate is compared as text at four decimals, so a rate that rounds the same passes.
        EXPECT_EQ(Rate::toText(d.rate), QString::fromLatin1(c.rate));
        EXPECT_EQ(d.amount, m(c.amount)) << qPrintable(d.amount.toPlain());
    }
}

// (100 − 3.123456) / 7 = 13.839506, shown as 13.8395. The amount 999999999999.99 × 13.8395 % =
// 138394999999.9986 rounds to 138395000000, so neither rounding nor range loses the cents.
TEST(CalcDepreciation, LargeValuesStayExact)
{
    // 999,999,999,999.99 over 7 months at a salvage rate of 3.123456 %.
    const Depreciation d =
        CalcDepreciation(card("999999999999.99", "3.123456", 7), Method::StraightLine);
    EXPECT_EQ(Rate::toText(d.rate), QStringLiteral("13.8395"));
    EXPECT_EQ(d.amount, m("138395000000"));
}

TEST(Rate, TextRoundTrip)
{
    // One unit is 1000000. Seven decimals, as in 0.0000001, are refused rather than rounded.
    EXPECT_EQ(Rate::parse(u"0.7917"), 791700);
    EXPECT_EQ(Rate::parse(u"-1.5"), -1500000);
    EXPECT_EQ(Rate::parse(u"5"), 5000000);
    EXPECT_FALSE(Rate::parse(u"0.0000001"));
    EXPECT_FALSE(Rate::parse(u"abc"));
    EXPECT_FALSE(Rate::parse(u""));
    EXPECT_EQ(Rate::toText(791700, 4), QStringLiteral("0.7917"));
    EXPECT_EQ(Rate::toText(333333, 4), QStringLiteral("0.3333"));
    // Trailing zeros are dropped, so 5000000 prints as 5 and not 5.0000.
    EXPECT_EQ(Rate::toText(5000000, 4), QStringLiteral("5"));
    // fromSqlValue accepts both a double and decimal text.
    EXPECT_EQ(Rate::fromSqlValue(QVariant(0.7917)), 791700);
    EXPECT_EQ(Rate::fromSqlValue(QVariant(QStringLiteral("12.500000"))), 12500000);
}

TEST(AssetCard, SalvageValueIsRoundedToTheCent)
{
    EXPECT_EQ(card("120000", "5", 1).yjcz(), m("6000"));
    // yjcz is gzyz × yjczl rounded to the cent: 1000.01 × 3.3333 % = 33.3336, which gives 33.33.
    EXPECT_EQ(card("1000.01", "3.3333", 1).yjcz(), m("33.33"));
    EXPECT_EQ(card("0.15", "10", 1).yjcz(), m("0.02")); // 0.015 rounds up
}

// Besides the card and method, each case gives whether the asset's state depreciates, the
// workload, the expected amount and the expected step.
struct CutOffCase
{
    const char *what;
    AssetCard card;
    QString method;
    bool depreciates;
    std::optional<int> workload;
    const char *amount;
    int step;
};

// Months are counted as year × 12 + month, so before is February 2024.
constexpr int March2024 = 2024 * 12 + 3;

AssetCard entered(AssetCard c, int rzyf)
{
    c.rzyf = rzyf;
    return c;
}

TEST(DepreciationRun, CutOffRules)
{
    const int before = March2024 - 1;
    // The rest in the last month is 1000 − 666.66 = 333.34. Cards with ljzj 900 against a 100
    // salvage, or with ytyf equal to yjyf, give nothing. A regular 333.33 on top of 700 would
    // overshoot 1000, so only 300 is taken. Double declining in month 60 takes 120000 − 100000 −
    // 6000 = 14000. The last workload takes 114000 − 112860 = 1140. step is 1 per month, the units
    // for workload cards, and 0 when a workload card has no workload.
    const CutOffCase cases[] = {
        {"an ordinary month",
         entered(card("1000", "0", 3, 0), before),
         Method::StraightLine,
         true,
         {},
         "333.33",
         1},
        {"the last month takes the rest",
         entered(card("1000", "0", 3, 2, "666.66"), before),
         Method::StraightLine,
         true,
         {},
         "333.34",
         1},
        {"entered this month",
         entered(card("1000", "0", 3), March2024),
         Method::StraightLine,
         true,
         {},
         "0",
         1},
        {"a state that does not depreciate",
         entered(card("1000", "0", 3), before),
         Method::StraightLine,
         false,
         {},
         "0",
         1},
        {"fully depreciated",
         entered(card("1000", "10", 10, 9, "900"), before),
         Method::StraightLine,
         true,
         {},
         "0",
         1},
        {"life used up",
         entered(card("1000", "0", 3, 3, "500"), before),
         Method::StraightLine,
         true,
         {},
         "0",
         1},
        {"rounding would overshoot the salvage",
         entered(card("1000", "0", 3, 1, "700"), before),
         Method::StraightLine,
         true,
         {},
         "300",
         1},
        {"double declining ends at the salvage",
         entered(card("120000", "5", 60, 59, "100000"), before),
         Method::DoubleDeclining,
         true,
         {},
         "14000",
         1},
        {"a workload card without workload",
         entered(card("120000", "5", 100000), before),
         Method::Workload,
         true,
         {},
         "0",
         0},
        {"a workload card with workload", entered(card("120000", "5", 100000), before),
         Method::Workload, true, 1500, "1710", 1500},
        {"the last workload takes the rest",
         entered(card("120000", "5", 100000, 99000, "112860"), before), Method::Workload, true,
         1000, "1140", 1000},
    };
    for (const CutOffCase &c : cases) {
        SCOPED_TRACE(c.what);
        AssetCard withMethod = c.card;
        withMethod.zjff = c.method;
        // settle takes the card, whether it depreciates, the workload and the current month as
        // year × 12 + month.
        const DepreciationRun::Settled s =
            DepreciationRun::settle({withMethod, c.depreciates, c.workload}, March2024);
        EXPECT_EQ(s.amount, m(c.amount)) << qPrintable(s.amount.toPlain());
        EXPECT_EQ(s.step, c.step);
    }
}

} // namespace
