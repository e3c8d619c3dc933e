/*
 * Checks that logging in to a set through Tdm1 brings an older schema up to the current revision
 * without losing rows. It also checks that a set whose revision is newer than the program is
 * refused and left untouched. Each test creates a set with TestBooks and alters it over a direct
 * connection, which is closed before the login. The result is then read back.
 */
#include "testbooks.h"

#include "core/context/tdm1.h"
#include "core/db/dberror.h"
#include "core/db/schemaupgrade.h"
#include "core/db/sql.h"

#include <gtest/gtest.h>

namespace {

int count(const QSqlDatabase &db, const QString &table)
{
    return Sql::scalar(db, QStringLiteral("select count(*) from ") + table).toInt();
}

} // namespace

// A set made before revisions were recorded has a schema_version table without the revision:
// logging in upgrades it in place and every row stays.
TEST(SchemaUpgrade, AnOlderSetIsUpgradedAtLoginAndKeepsItsRows)
{
    TestBooks books;
    const AccountSet set = books.createSet();
    int accounts = 0;
    {
        auto conn = books.open(set.code);
        const QSqlDatabase db = conn->db();
        // Dropping the revision column makes the set look older, and revisionOf then reports 1.
        Sql::exec(db, QStringLiteral("alter table schema_version drop column revision"));
        // Rows in bmbm and account, and the iteminfo count, show that the upgrade keeps existing
        // data.
        Sql::exec(db, QStringLiteral("insert into bmbm (bmbm, bmmc) values ('01', '财务部')"));
        Sql::exec(db, QStringLiteral("insert into account (kjnf, kjyf, pzbh, pzfl, itembm, jfje) "
                                     "values (2024, 3, 1, 1, '1001', 12.34)"));
        accounts = count(db, QStringLiteral("iteminfo"));
        ASSERT_EQ(SchemaUpgrade::revisionOf(db), 1);
    }
    // The upgrade runs in connectSet, called after connectMaster.
    Tdm1 dm;
    dm.connectMaster(books.settings().prefix());
    dm.connectSet(books.settings().prefix(), set.code);
    const QSqlDatabase db = dm.ADOConnection1();
    EXPECT_EQ(SchemaUpgrade::revisionOf(db), SchemaUpgrade::CurrentRevision);
    // After the upgrade, schema_version holds a single row.
    EXPECT_EQ(count(db, QStringLiteral("schema_version")), 1);
    EXPECT_EQ(count(db, QStringLiteral("iteminfo")), accounts);
    EXPECT_EQ(Sql::scalar(db, QStringLiteral("select bmmc from bmbm where bmbm = '01'")).toString(),
              QStringLiteral("财务部"));
    EXPECT_EQ(Sql::scalar(db, QStringLiteral("select jfje from account where pzbh = 1")).toString(),
              QStringLiteral("12.34"));

    // A second login finds nothing to do.
    dm.connectSet(books.settings().prefix(), set.code);
    EXPECT_EQ(SchemaUpgrade::revisionOf(dm.ADOConnection1()), SchemaUpgrade::CurrentRevision);
}

TEST(SchemaUpgrade, ASetNewerThanTheProgramIsRefusedAndLeftAsItIs)
{
    TestBooks books;
    const AccountSet set = books.createSet();
    {
        auto conn = books.open(set.code);
        // Sets the stored revision one past CurrentRevision.
        Sql::exec(conn->db(), QStringLiteral("update schema_version set revision = ?"),
                  {SchemaUpgrade::CurrentRevision + 1});
    }
    Tdm1 dm;
    dm.connectMaster(books.settings().prefix());
    try {
        dm.connectSet(books.settings().prefix(), set.code);
        FAIL() << "a set newer than the program was opened";
    } catch (const DbError &error) {
        EXPECT_EQ(error.message(),
                  QStringLiteral("帐套的数据版本(%1)比本程序的(%2)新，请用新版程序打开。")
                      .arg(SchemaUpgrade::CurrentRevision + 1)
                      .arg(SchemaUpgrade::CurrentRevision));
    }
    // After the refusal no set connection remains, and the stored revision is unchanged.
    EXPECT_THROW(dm.ADOConnection1(), DbError) << "no set stays open";
    auto conn = books.open(set.code);
    EXPECT_EQ(SchemaUpgrade::revisionOf(conn->db()), SchemaUpgrade::CurrentRevision + 1);
}
