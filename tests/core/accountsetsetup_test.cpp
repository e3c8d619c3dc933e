/*
 * Checks setting up an account set. initialise writes the opening year, month, code segment
 * lengths and rules into a fresh set, and read returns them together with the current period.
 * isInitialised tells whether initialise has run. parseLevels turns a dashed list of six lengths
 * into Settings, leaving initialise to judge whether the values are allowed.
 */
#include "testbooks.h"

#include "core/db/sql.h"
#include "core/login/accountsetsetup.h"

#include <gtest/gtest.h>

TEST(AccountSetSetup, InitialisesOnceAndMovesTheBalanceRowsToTheOpeningYear)
{
    TestBooks books;
    auto conn = books.open(books.createSet().code);
    const QSqlDatabase db = conn->db();
    EXPECT_FALSE(AccountSetSetup::isInitialised(db));

    AccountSetSetup::Settings s;
    s.year = 2008;
    s.month = 7;
    // Only two segment lengths change and the others keep their defaults, as levels[3] reading
    // back 2 shows.
    s.levels[2] = 3;
    s.levels[5] = 3;
    s.editOthers = true;
    ASSERT_TRUE(AccountSetSetup::initialise(db, s).ok());

    const AccountSetSetup::Info info = AccountSetSetup::read(db);
    EXPECT_EQ(info.settings.year, 2008);
    EXPECT_EQ(info.settings.month, 7);
    EXPECT_EQ(info.currentYear, 2008);
    EXPECT_EQ(info.currentMonth, 7);
    EXPECT_EQ(info.settings.levels[2], 3);
    EXPECT_EQ(info.settings.levels[3], 2);
    EXPECT_EQ(info.settings.levels[5], 3);
    EXPECT_FALSE(info.settings.sameReviewer) << "an unticked rule keeps the template's value";
    EXPECT_TRUE(info.settings.editOthers);
    // Every balance row now sits under 2008, and more than 100 of them exist.
    EXPECT_EQ(
        Sql::scalar(db, QStringLiteral("select count(*) from account_ye where kjnf<>2008")).toInt(),
        0);
    EXPECT_GT(
        Sql::scalar(db, QStringLiteral("select count(*) from account_ye where kjnf=2008")).toInt(),
        100);

    s.year = 2009;
    // A second initialise is refused, and the stored year stays 2008.
    const Status again = AccountSetSetup::initialise(db, s);
    EXPECT_FALSE(again.ok()) << "a set is initialised exactly once";
    EXPECT_EQ(AccountSetSetup::read(db).settings.year, 2008);
}

TEST(AccountSetSetup, RefusesImpossibleSettingsAndChangesNothing)
{
    TestBooks books;
    auto conn = books.open(books.createSet().code);
    struct Case
    {
        int year;
        int month;
        const char *levels;
    };
    // Each case passes parseLevels, so the refusals come from initialise: month 0 or 13, year
    // 1900, and three segment lists that it rejects.
    const Case cases[] = {{2008, 0, "4-3-2-2-2-2"}, {2008, 13, "4-3-2-2-2-2"},
                          {1900, 1, "4-3-2-2-2-2"}, {2008, 1, "4-3-4-2-2-2"},
                          {2008, 1, "4-3-2-2-2-1"}, {2008, 1, "5-3-2-2-2-2"}};
    for (const Case &c : cases) {
        AccountSetSetup::Settings base;
        base.year = c.year;
        base.month = c.month;
        const auto parsed = AccountSetSetup::parseLevels(QString::fromLatin1(c.levels), base);
        ASSERT_TRUE(parsed) << c.levels;
        EXPECT_FALSE(AccountSetSetup::initialise(conn->db(), *parsed).ok())
            << c.year << c.month << c.levels;
    }
    // None of the refused calls marked the set as initialised.
    EXPECT_FALSE(AccountSetSetup::isInitialised(conn->db()));
    // parseLevels itself refuses five segments or a non-digit.
    EXPECT_FALSE(AccountSetSetup::parseLevels(QStringLiteral("4-3-2-2-2")));
    EXPECT_FALSE(AccountSetSetup::parseLevels(QStringLiteral("4-3-2-2-2-x")));
}
