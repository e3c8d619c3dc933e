// Texts users give: no control characters anywhere, and no more characters than the column
// holds, refused by the core with the same message on both backends.

#include "testbooks.h"

#include "core/db/sql.h"
#include "core/db/textfields.h"
#include "core/login/operators.h"
#include "core/masterdata/chartofaccounts.h"
#include "core/masterdata/currencies.h"
#include "core/masterdata/departments.h"
#include "core/masterdata/projects.h"
#include "core/masterdata/summaries.h"

#include <gtest/gtest.h>

#include <functional>

TEST(TextFields, WidthsComeFromTheSchema)
{
    // The table name matches whatever its case, and a column that is not text gives width 0.
    EXPECT_EQ(TextFields::width(QStringLiteral("iteminfo"), QStringLiteral("itemmc")), 60);
    EXPECT_EQ(TextFields::width(QStringLiteral("ACCOUNT"), QStringLiteral("pzzy")), 100);
    EXPECT_EQ(TextFields::width(QStringLiteral("lxfs_ztmc"), QStringLiteral("ztmc")), 50);
    EXPECT_EQ(TextFields::width(QStringLiteral("account"), QStringLiteral("jfje")), 0);
    // The limits the editors and their checks state must fit their columns.
    EXPECT_LE(Departments::NameMaxLength, TextFields::width("bmbm", "bmmc"));
    EXPECT_LE(Projects::NameMaxLength, TextFields::width("xmbm", "xmmc"));
    EXPECT_LE(Projects::CodeMaxLength, TextFields::width("xmbm", "xmbm"));
    EXPECT_LE(Currencies::NameMaxLength, TextFields::width("moneyhl", "name"));
    EXPECT_LE(Summaries::InfoMaxLength, TextFields::width("account_zy", "info"));
    EXPECT_LE(Operators::NameMaxLength, TextFields::width("op_detail", "name"));
}

class TextFieldsTest : public ::testing::Test
{
protected:
    // gtest builds a new fixture for each test, so each test gets a fresh account set and its own
    // connection.
    void SetUp() override
    {
        m_set = m_books.createSet();
        m_conn = m_books.open(m_set.code);
    }
    QSqlDatabase db() const { return m_conn->db(); }

    // The message of saving a new level-1 account named `name`, kept in `currency` when one is
    // given; empty when it was saved.
    QString saveAccount(const QString &name, const QString &currency = QString()) const
    {
        // A draft for code 1009 at level 1 under the 4-3-2-2-2-2 code layout; a refused draft
        // returns its message before any save.
        const ChartOfAccounts chart(db(), CodeLevels({4, 3, 2, 2, 2, 2}));
        Result<ChartOfAccounts::Draft> draft = chart.draftForCode(QStringLiteral("1009"), 1);
        if (!draft)
            return draft.message();
        ChartOfAccounts::Draft account = draft.value();
        account.account.itemmc = name;
        // wbhs is 1 only when a currency name is given, so an empty currency saves an account
        // without one.
        account.account.wbhs = currency.isEmpty() ? 0 : 1;
        account.account.wbmc = currency;
        const Result<AccountRecord> saved = chart.save(account, 1900);
        return saved ? QString() : saved.message();
    }

    TestBooks m_books;
    AccountSet m_set;
    std::unique_ptr<DbConnection> m_conn;
};

// The issue at hand on PostgreSQL was raw SQL from the server; on SQLite the text was kept.
TEST_F(TextFieldsTest, TextLongerThanItsColumnIsRefusedAlike)
{
    // Length is counted in characters, not bytes: 300 CJK characters and 61 ASCII ones get the
    // same 60-character refusal.
    EXPECT_EQ(saveAccount(QString(300, u'科')), QStringLiteral("科目名称不能超过60个字符"));
    EXPECT_EQ(saveAccount(QString(61, u'a')), QStringLiteral("科目名称不能超过60个字符"));
    // With an acceptable account name, the currency name is held to its own limit of 10
    // characters.
    EXPECT_EQ(saveAccount(QStringLiteral("外币"), QString(11, u'美')),
              QStringLiteral("外币名称不能超过10个字符"));
    // None of the three refused saves left a row for 1009.
    EXPECT_FALSE(
        Sql::scalar(db(), QStringLiteral("select 1 from iteminfo where itembm='1009'")).isValid());
    // Exactly 60 characters are accepted and read back unchanged, so the limit is inclusive.
    EXPECT_EQ(saveAccount(QString(60, u'科')), QString());
    EXPECT_EQ(Sql::scalar(db(), QStringLiteral("select itemmc from iteminfo where itembm='1009'"))
                  .toString(),
              QString(60, u'科'));
}

TEST_F(TextFieldsTest, ControlCharactersAreRefusedInEveryNameAndSummary)
{
    using Save = std::function<QString(const QString &)>;
    // Generic over the result types the core returns: an ok result maps to the empty text,
    // anything else to its message.
    const auto message = [](const auto &result) {
        return result.ok() ? QString() : result.message();
    };
    AccountSetStore &store = m_books.store();
    const QSqlDatabase set = db();
    // Each entry pairs a label, printed when a check fails, with a save that returns its refusal
    // or the empty text.
    const struct
    {
        const char *field;
        Save save;
    } fields[] = {
        {"set name", [&](const QString &t) { return message(store.create(t)); }},
        {"set rename", [&](const QString &t) { return message(store.rename(m_set.id, t)); }},
        {"account", [&](const QString &t) { return saveAccount(t); }},
        {"department",
         [&](const QString &t) { return message(Departments::add(set, QStringLiteral("01"), t)); }},
        {"project",
         [&](const QString &t) { return message(Projects::save(set, QStringLiteral("1"), t)); }},
        {"currency", [&](const QString &t) { return message(Currencies::add(set, t, 1.0)); }},
        {"summary",
         [&](const QString &t) { return message(Summaries::add(set, Summaries::GroupParent, t)); }},
        {"operator",
         [&](const QString &t) { return message(Operators::add(set, t, QString(), {})); }},
    };
    // Tab, line feed and carriage return set between letters, and escape at the end.
    const QString inputs[] = {QStringLiteral("a\tb"), QStringLiteral("a\nb"),
                              QStringLiteral("a\rb"), QStringLiteral("a") + QChar(0x1b)};
    for (const auto &field : fields) {
        for (const QString &input : inputs) {
            const QString refusal = field.save(input);
            EXPECT_TRUE(refusal.contains(QStringLiteral("不能含有制表符、换行等控制字符")))
                << field.field << " " << input.toStdString() << ": " << refusal.toStdString();
        }
    }
    // The refused set names created no set: the list still has two entries.
    EXPECT_EQ(store.list().size(), 2);
    // No refused name reached the department, project, currency or summary tables.
    for (const char *table : {"bmbm", "xmbm", "moneyhl", "account_zy"}) {
        EXPECT_EQ(Sql::scalar(db(), QStringLiteral("select count(*) from %1").arg(table)).toInt(),
                  0)
            << table;
    }
}
