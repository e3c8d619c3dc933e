/*
 * Checks three small core helpers. The digit test and the arithmetic-expression check are run over
 * lists of accepted and refused texts. The menu states are derived from an operator row of bz1 to
 * bz20 flags, and the single-instance guard is tried over a lock file in a temporary directory.
 */
#include "core/context/rights.h"
#include "core/context/singleinstanceguard.h"
#include "core/context/syspublic.h"

#include <gtest/gtest.h>

#include <QSqlField>
#include <QTemporaryDir>

TEST(SysPublic, IsAllDigits)
{
    // Only ASCII digits count: the refused list below has the empty text, spaces, letters, a
    // point, a sign and a full-width digit.
    EXPECT_TRUE(IsAllDigits(QStringLiteral("0123456789")));
    for (const char *text : {"", " 1", "1 ", "12a", "1.0", "-1", "１"})
        EXPECT_FALSE(IsAllDigits(QString::fromUtf8(text))) << text;
}

TEST(SysPublic, CheckExpressionAcceptsOnlyWhatTheDatabaseCanEvaluate)
{
    // Accepted forms include a leading unary sign, nested parentheses and spaces around an
    // operator.
    const char *arithmetic[] = {"1200.5+300", "-(100-20)*2", "1",  "((1+2))", "(1+2)*3",
                                "10 / 4",     "-5",          "+5", "1-(2)",   "3*(4-1)/2"};
    for (const char *text : arithmetic)
        EXPECT_TRUE(CheckExpression(QString::fromUtf8(text))) << text;

    // Refused: empty or blank text, exponents, thousands separators, leading or trailing operators
    // or points, doubled operators, empty or unbalanced parentheses, implied multiplication,
    // letters and quotes.
    const char *notArithmetic[] = {"",       "   ",  "(1+2) *3", "1E-15",  "2008年一季度", "1,000",
                                   "*2",     ".5",   "/2",       "2*",     "2+",           "2-",
                                   "2.",     "2/",   "2**3",     "2*/3",   "2..3",         "()",
                                   "2(1+1)", "(*2)", "(/2)",     "(1+)",   "(1*)",         "(1+2)3",
                                   "(1+2",   "1+2)", ")1+2(",    "(1+2))", "abc",          "'1'"};
    for (const char *text : notArithmetic)
        EXPECT_FALSE(CheckExpression(QString::fromUtf8(text))) << text;
}

TEST(Rights, GatesFollowTheOperatorRow)
{
    QSqlRecord row;
    // Every flag starts at 1; the next lines withhold three of them with 0, 2 and null, so each
    // kind of withheld value is covered.
    for (int i = 1; i <= 20; ++i) {
        QSqlField field(QStringLiteral("bz%1").arg(i), QMetaType(QMetaType::Int));
        field.setValue(1);
        row.append(field);
    }
    row.setValue(QStringLiteral("bz13"), 0);
    row.setValue(QStringLiteral("bz4"), 2); // anything but 1 withholds the right
    row.setNull(QStringLiteral("bz6"));
    // The hash holds only gated entries, so a missing key is told apart from a false one with
    // contains().
    const QHash<QString, bool> states = Rights::menuStates(row);
    EXPECT_FALSE(states.value(QStringLiteral("MenuItem18")));
    EXPECT_FALSE(states.value(QStringLiteral("mnPzDengzhang")));
    EXPECT_FALSE(states.value(QStringLiteral("N101")));
    EXPECT_TRUE(states.value(QStringLiteral("mnPzNew")));
    EXPECT_TRUE(states.value(QStringLiteral("MenuItem67")));
    EXPECT_FALSE(states.contains(QStringLiteral("MenuItem66"))) << "修改密码 is never gated";
}

TEST(SingleInstanceGuard, OnlyTheFirstCopyRuns)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("instance.lock"));
    {
        // The second guard on the same path is refused while the first is alive; once both leave
        // the scope, a new guard acquires the path again.
        SingleInstanceGuard first(path);
        EXPECT_TRUE(first.acquired());
        SingleInstanceGuard second(path);
        EXPECT_FALSE(second.acquired());
    }
    SingleInstanceGuard afterExit(path);
    EXPECT_TRUE(afterExit.acquired());
}
