#include "testbooks.h"

#include "core/db/sql.h"

#include <gtest/gtest.h>

// The tests drop the program's databases on the server they are given: they run only on the
// throwaway cluster of scripts/pg-cluster.sh, never on a server that may hold real books.
TEST(TestServer, RunsOnlyOnTheThrowawayCluster)
{
    if (TestBooks::provider() != Provider::PostgreSQL)
        GTEST_SKIP() << "only a PostgreSQL server can be mistaken for the test server";
    const ConnectionSettings marked = TestBooks::testServerSettings();
    EXPECT_EQ(TestBooks::throwawayServerRefusal(marked), QString());

    // A server without the mark, as it looks to the tests: the same cluster seen by a role whose
    // sessions do not carry the setting.
    {
        DbConnection admin(QStringLiteral("mark-admin"), marked, QStringLiteral("postgres"));
        Sql::exec(admin.db(), QStringLiteral("drop role if exists lanx_unmarked"));
        Sql::exec(admin.db(), QStringLiteral("create role lanx_unmarked login superuser"));
        Sql::exec(admin.db(),
                  QStringLiteral("alter role lanx_unmarked set lanx.throwaway_cluster = ''"));
    }
    ConnectionSettings unmarked = marked;
    unmarked.user = QStringLiteral("lanx_unmarked");
    const QString refusal = TestBooks::throwawayServerRefusal(unmarked);
    EXPECT_TRUE(refusal.contains(QLatin1String("refusing to run"))) << refusal.toStdString();
    EXPECT_TRUE(refusal.contains(QLatin1String("pg-cluster.sh"))) << refusal.toStdString();

    ConnectionSettings unreachable = marked;
    unreachable.port = 1;
    EXPECT_TRUE(
        TestBooks::throwawayServerRefusal(unreachable).startsWith(QLatin1String("cannot check")));
}
