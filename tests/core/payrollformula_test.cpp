// The formula language of the wage items: the check the formula editor runs, and the exact
// computation of a checked formula.

#include "core/payroll/payrollformula.h"

#include <gtest/gtest.h>

namespace {

namespace M = PayrollFormula::Messages;
using PayrollFormula::Program;

// Names and Fields run in parallel: 基本工资 reads field 4 and 奖金 reads field 5.
const QStringList Names = {QStringLiteral("基本工资"), QStringLiteral("奖金")};
const QList<int> Fields = {4, 5};

TEST(PayrollFormulaCheck, FollowsTheEditorsRules)
{
    struct Case
    {
        const char *formula;
        QString message; // empty: passes
    };
    // Whitespace between tokens is allowed. Refused forms include two operands in a row (also a
    // name followed by digits), a number with a leading dot, and a unary minus, even inside
    // brackets. Full-width digits or brackets, unknown names, raw column names such as je4 and any
    // other character fail as illegal characters. Division by a literal zero is caught even when
    // written 0.00.
    const QList<Case> cases = {
        {"基本工资*0.1", {}},
        {"(基本工资+奖金)*12", {}},
        {"  基本工资 + 奖金 / 2  ", {}},
        {"((基本工资))", {}},
        {"基本工资 奖金", M::AdjacentOperands},
        {"基本工资12", M::AdjacentOperands},
        {"12 奖金", M::AdjacentOperands},
        {"基本工资+*奖金", M::AdjacentOperators},
        {"基本工资+.5", M::AdjacentOperators},
        {"基本工资/0", M::DivideByZero},
        {"基本工资/ 0.00", M::DivideByZero},
        {"()", M::Invalid},
        {"基本工资+", M::Invalid},
        {"-基本工资", M::Invalid},
        {"(-基本工资)", M::Invalid},
        {"(基本工资)奖金", M::Invalid},
        {"(基本工资", M::Parentheses},
        {"基本工资)", M::Parentheses},
        {"奖金*(基本工资+1))", M::Parentheses},
        {"基本工资 (奖金)", M::Parentheses},
        {"奖金*(基本工资+)", M::Parentheses},
        {"基本工资*２", M::IllegalCharacter},
        {"基本工资*（奖金）", M::IllegalCharacter},
        {"加班费*2", M::IllegalCharacter},
        {"基本工资;delete from gz_list", M::IllegalCharacter},
        {"je4*2", M::IllegalCharacter},
    };
    for (const Case &c : cases) {
        const Status checked = PayrollFormula::check(QString::fromUtf8(c.formula), Names);
        EXPECT_EQ(checked.ok(), c.message.isEmpty()) << c.formula;
        EXPECT_EQ(checked.message(), c.message) << c.formula;
    }
    // An empty formula fails without a message: the editor accepts it as "no formula".
    const Status empty = PayrollFormula::check(QStringLiteral("   "), Names);
    EXPECT_FALSE(empty.ok());
    EXPECT_TRUE(empty.message().isEmpty());
}

TEST(PayrollFormulaCheck, ANumberTheCheckPassesButNoDatabaseReadsIsRefusedWhenCompiled)
{
    // The check accepts 1.2.3 as a number, so only compile, which has to turn it into a value,
    // refuses it as Invalid.
    EXPECT_TRUE(PayrollFormula::check(QStringLiteral("基本工资*1.2.3"), Names).ok());
    const Result<Program> program =
        PayrollFormula::compile(QStringLiteral("基本工资*1.2.3"), Names, Fields);
    EXPECT_FALSE(program.ok());
    EXPECT_EQ(program.message(), M::Invalid);
}

Money m(const char *text)
{
    // Parses an amount literal; every literal these tests pass is a valid amount.
    return *Money::parse(QString::fromLatin1(text));
}

TEST(PayrollFormulaCompute, IsExactAndRoundsHalvesAwayFromZero)
{
    struct Case
    {
        const char *formula;
        const char *basic;
        const char *bonus;
        const char *expected;
    };
    // Worked numbers: 1234.55 × 0.1 = 123.455 rounds away from zero to 123.46, and to −123.46 when
    // negated. 100/3*3 gives 100.00 rather than 99.99, so the intermediate 33.333… is not rounded.
    // 8888.88 × 0.035 + 1000 × 0.0125 = 311.1108 + 12.5 = 323.6108, which gives 323.61.
    const QList<Case> cases = {
        {"基本工资*0.1", "1234.55", "0", "123.46"},
        {"0-基本工资*0.1", "1234.55", "0", "-123.46"},
        {"基本工资*0.1", "1234.54", "0", "123.45"},
        {"基本工资/3", "100.00", "0", "33.33"},
        {"基本工资/3*3", "100.00", "0", "100.00"},
        {"(基本工资+奖金)*12", "3000.10", "0.25", "36004.20"},
        {"基本工资-奖金*2", "10", "7.5", "-5.00"},
        {"10/4", "0", "0", "2.50"},
        {"基本工资*0.035+奖金*0.0125", "8888.88", "1000", "323.61"},
        {"0.005", "0", "0", "0.01"},
        {"0-0.005", "0", "0", "-0.01"},
    };
    for (const Case &c : cases) {
        const Result<Program> program =
            PayrollFormula::compile(QString::fromUtf8(c.formula), Names, Fields);
        ASSERT_TRUE(program.ok()) << c.formula << qPrintable(program.message());
        // RowValues is indexed by field id; only fields 4 and 5 are set here.
        PayrollFormula::RowValues row{};
        row[4] = m(c.basic);
        row[5] = m(c.bonus);
        // Failures come back through this out-parameter, separate from the returned amount.
        Program::Failure failure = Program::Failure::None;
        EXPECT_EQ(program->evaluate(row, &failure).toFixed(), QString::fromLatin1(c.expected))
            << c.formula;
        EXPECT_EQ(failure, Program::Failure::None) << c.formula;
    }
}

TEST(PayrollFormulaCompute, ReportsDivisionByZeroAndAmountsOutOfRange)
{
    PayrollFormula::RowValues row{};
    row[4] = m("100");
    Program::Failure failure = Program::Failure::None;
    // This passes the check because the divisor is no literal zero, but it divides by zero at run
    // time: the result is zero and the failure is DivideByZero.
    const Result<Program> divide =
        PayrollFormula::compile(QStringLiteral("基本工资/(奖金-奖金)"), Names, Fields);
    ASSERT_TRUE(divide.ok());
    EXPECT_TRUE(divide->evaluate(row, &failure).isZero());
    EXPECT_EQ(failure, Program::Failure::DivideByZero);

    // Cubing 99999999999999 leaves the range of an amount.
    row[4] = m("99999999999999");
    const Result<Program> huge =
        PayrollFormula::compile(QStringLiteral("基本工资*基本工资*基本工资"), Names, Fields);
    ASSERT_TRUE(huge.ok());
    huge->evaluate(row, &failure);
    EXPECT_EQ(failure, Program::Failure::OutOfRange);
    // Each field the formula reads is listed once, so using 基本工资 three times gives {4}.
    EXPECT_EQ(huge->columns(), QList<int>{4});
}

} // namespace
