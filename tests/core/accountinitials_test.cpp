/*
 * Checks the initials search over account names and the typed-text search over a small chart.
 * initialsOf gives the lowercase initials of every reading of one character. matches tests typed
 * letters against the start of a name's initials. matchTypedAccount runs a code-prefix or initials
 * search over a list of AccountRecord and returns the matching codes, the code to select first and
 * a category.
 */
#include "core/masterdata/accountinitials.h"

#include <gtest/gtest.h>

namespace {

// Builds one chart row, where parent holds another row's id, or -1 at level 1. The code is read as
// Latin-1 and the name as UTF-8, because only the names carry Chinese text.
AccountRecord account(int id, int parent, const char *code, const char *name, int zl)
{
    AccountRecord record;
    record.id = id;
    record.parent = parent;
    record.itembm = QString::fromLatin1(code);
    record.itemmc = QString::fromUtf8(name);
    record.zl = zl;
    return record;
}

// A piece of the template chart, by code as the chart reads it.
const QList<AccountRecord> Chart = {
    account(1, -1, "1001", "库存现金", 1),     account(2, -1, "1002", "银行存款", 1),
    account(3, 2, "1002001", "基本户", 1),     account(4, 2, "1002002", "一般户", 1),
    account(5, -1, "1405", "库存商品", 1),     account(6, -1, "2221", "应交税费", 2),
    account(7, 6, "2221001", "应交增值税", 2), account(8, -1, "5001", "主营业务收入", 5),
    account(9, -1, "5051", "其他业务收入", 5), account(10, -1, "5602", "管理费用", 5),
};

QStringList sorted(const QSet<QString> &codes)
{
    // QSet has no defined order, so the codes are sorted before they are compared with a fixed
    // list.
    QStringList list(codes.begin(), codes.end());
    list.sort();
    return list;
}

} // namespace

TEST(AccountInitials, ReadingsGiveTheInitialsOfEveryCharacter)
{
    EXPECT_EQ(AccountInitials::initialsOf(QChar(0x5E93)), QStringLiteral("k")); // 库
    // 行 is read háng in 银行 and xíng elsewhere: both initials count.
    EXPECT_TRUE(AccountInitials::initialsOf(QChar(0x884C)).contains(QLatin1Char('h')));
    EXPECT_TRUE(AccountInitials::initialsOf(QChar(0x884C)).contains(QLatin1Char('x')));
    // A Latin letter is its own initial, lowercased, while punctuation gives none.
    EXPECT_EQ(AccountInitials::initialsOf(QLatin1Char('B')), QStringLiteral("b"));
    EXPECT_EQ(AccountInitials::initialsOf(QLatin1Char('/')), QString());

    EXPECT_TRUE(AccountInitials::matches(QStringLiteral("库存现金"), QStringLiteral("kcxj")));
    // Typed letters match without regard to case and need only be a prefix of the name's initials.
    EXPECT_TRUE(AccountInitials::matches(QStringLiteral("库存现金"), QStringLiteral("KC")));
    EXPECT_TRUE(AccountInitials::matches(QStringLiteral("银行存款"), QStringLiteral("yhck")));
    // The Latin letter counts as an initial and the space adds none, so "A股 投资" reads agtz.
    EXPECT_TRUE(AccountInitials::matches(QStringLiteral("A股 投资"), QStringLiteral("agtz")));
    EXPECT_FALSE(AccountInitials::matches(QStringLiteral("库存现金"), QStringLiteral("kcxjx")));
    // The initials must start at the name's first character: cxj sits inside kcxj and is refused.
    EXPECT_FALSE(AccountInitials::matches(QStringLiteral("库存现金"), QStringLiteral("cxj")));
    EXPECT_FALSE(AccountInitials::matches(QStringLiteral("库存现金"), QString()));
}

TEST(AccountInitials, TypedTextFindsAccountsAndTheirCategory)
{
    struct Case
    {
        const char *typed;
        QStringList codes;
        const char *first;
        int category;
    };
    // In each case, codes is the expected set and first is the code expected to be preselected,
    // empty when nothing matches. Category is 0 when no code matches at any prefix. For kc, both
    // 1001 and 1405 are leaves and 1001 is expected first.
    const Case cases[] = {
        {"50", {"5001", "5051"}, "5001", 5},
        {"1002", {"1002", "1002001", "1002002"}, "1002001", 1}, // a leaf first
        {"5009", {}, "", 5}, // nothing under it: the category of "500"
        {"9", {}, "", 0},    // nothing at all
        {"kcxj", {"1001"}, "1001", 1},
        {"kc", {"1001", "1405"}, "1001", 1},
        {"yhck", {"1002", "1002001", "1002002"}, "1002001", 1}, // the names from level 1 down
        {"jbh", {"1002001"}, "1002001", 1},                     // or the account's own
        {"yjzzs", {"2221001"}, "2221001", 2},
        {"ywsr", {}, "", 0}, // 其他业务收入 does not begin with it
        {"zz", {}, "", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        // Digits search by code prefix and letters by initials. When nothing matches, the category
        // still comes from a shorter prefix: 5009 finds nothing, but 500 leads to 5001 and
        // category 5.
        const TypedAccountMatch match = matchTypedAccount(Chart, QString::fromLatin1(c.typed));
        EXPECT_EQ(sorted(match.codes), c.codes);
        EXPECT_EQ(match.first, QString::fromLatin1(c.first));
        EXPECT_EQ(match.category, c.category);
    }
}
