#pragma once

#include "core/db/accountsetstore.h"
#include "core/db/connectionsettings.h"
#include "core/db/dbconnection.h"
#include "qtprinters.h"

#include <QTemporaryDir>

#include <memory>

// A fresh home folder on the backend this test run is for: SQLite files in a temporary folder,
// or the throwaway PostgreSQL server named by LANX_TEST_PG ("host:port"), from which the
// databases of earlier runs are removed first. LANX_TEST_PROVIDER picks the backend.
// Removing databases is refused, and the program stopped, on a server that was not started by
// scripts/pg-cluster.sh: a LANX_TEST_PG pointing at real books by mistake must not destroy them.
class TestBooks
{
public:
    TestBooks();
    ~TestBooks();

    static Provider provider();
    // The settings of the PostgreSQL test server named by LANX_TEST_PG.
    static ConnectionSettings testServerSettings();
    // Empty when the server carries the mark of the throwaway test cluster, otherwise why it is
    // refused (the server cannot be reached, or is not the throwaway cluster).
    static QString throwawayServerRefusal(const ConnectionSettings &settings);
    // lanx-cli connection options for this backend.
    QStringList cliConnectionOptions() const;

    const QString &home() const { return m_home; }
    const ConnectionSettings &settings() const { return m_settings; }

    // The master list, bootstrapped (the first set exists).
    AccountSetStore &store();
    // A new account set, fresh from the template.
    AccountSet createSet(const QString &name = QStringLiteral("测试帐套"));
    // The first set initialised (January 2024 unless it was already) and the lanx-cli login of
    // its administrator, who has no password: what creating and restoring sets asks for.
    QStringList cliAdministrator();
    std::unique_ptr<DbConnection> open(const QString &code,
                                       const QString &connectionName = QStringLiteral("test-set"));

private:
    static void dropProgramDatabases(const ConnectionSettings &settings);

    QTemporaryDir m_dir;
    QString m_home;
    ConnectionSettings m_settings;
    std::unique_ptr<AccountSetStore> m_store;
};
