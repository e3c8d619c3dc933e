/*
 * Gives each test a fresh home on the chosen backend and the handles it needs: settings, the
 * bootstrapped master list, new account sets, connections and lanx-cli options. On PostgreSQL the
 * constructor first checks that the server carries the throwaway cluster's mark, then drops the
 * program's databases left by earlier runs. The store is made on first use and shared by createSet
 * and cliAdministrator.
 */
#include "testbooks.h"

#include "core/context/homefolder.h"
#include "core/db/dberror.h"
#include "core/db/sql.h"
#include "core/login/accountsetsetup.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QSqlQuery>

#include <cstdio>
#include <cstdlib>

namespace {

// Set by scripts/pg-cluster.sh on the servers it starts, and by nothing else.
const QString ThrowawayMark = QStringLiteral("lanx.throwaway_cluster");

} // namespace

// Any other value, unset included, picks SQLite.
Provider TestBooks::provider()
{
    return qEnvironmentVariable("LANX_TEST_PROVIDER") == QLatin1String("postgresql")
               ? Provider::PostgreSQL
               : Provider::SQLite;
}

TestBooks::TestBooks()
{
    // An empty home, as a user would make one for --home; the program sets it up.
    m_home = m_dir.path() + QStringLiteral("/home");
    QDir().mkpath(m_home);
    m_settings.provider = provider();
    if (m_settings.provider == Provider::PostgreSQL) {
        // This replaces the whole settings, so testServerSettings sets the provider itself, and
        // dataFolder must be set after it.
        m_settings = testServerSettings();
        dropProgramDatabases(m_settings);
    }
    m_settings.dataFolder = HomeFolder::dataFolder(m_home);
}

ConnectionSettings TestBooks::testServerSettings()
{
    ConnectionSettings settings;
    settings.provider = Provider::PostgreSQL;
    const QString server = qEnvironmentVariable("LANX_TEST_PG");
    // The last colon splits host from port: "localhost:5433" gives server "localhost" and port
    // 5433.
    const qsizetype colon = server.lastIndexOf(u':');
    settings.server = server.left(colon);
    settings.port = server.mid(colon + 1).toInt();
    settings.user = qEnvironmentVariable("LANX_TEST_PG_USER", QStringLiteral("postgres"));
    return settings;
}

QString TestBooks::throwawayServerRefusal(const ConnectionSettings &settings)
{
    const QString server = QStringLiteral("%1:%2").arg(settings.server).arg(settings.port);
    try {
        DbConnection probe(QStringLiteral("test-mark-probe"), settings, QStringLiteral("postgres"));
        // With its second argument true, current_setting returns null instead of failing when the
        // setting is unknown, so an unmarked server ends in the refusal below.
        const QVariant mark = Sql::scalar(
            probe.db(), QStringLiteral("select current_setting(?, true)"), {ThrowawayMark});
        if (mark.toString() == QLatin1String("on"))
            return {};
    } catch (const DbError &error) {
        // A server that cannot be reached or queried is refused as well, with its own reason
        // instead of an exception.
        return QStringLiteral("cannot check the PostgreSQL server %1: %2")
            .arg(server, error.message());
    }
    return QStringLiteral("refusing to run on the PostgreSQL server %1: it was not started by "
                          "scripts/pg-cluster.sh (setting %2 is not on), and the tests drop the "
                          "program's databases on the server they use. Start the throwaway "
                          "cluster with: source scripts/pg-cluster.sh && pg_cluster_start")
        .arg(server, ThrowawayMark);
}

TestBooks::~TestBooks() = default;

void TestBooks::dropProgramDatabases(const ConnectionSettings &settings)
{
    // Checked again here, not only at start-up: benchmarks and other programs reach this too.
    if (const QString refusal = throwawayServerRefusal(settings); !refusal.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(refusal));
        // This ends the whole process, not only the running test, so no database is dropped on an
        // unmarked server.
        std::exit(EXIT_FAILURE);
    }
    DbConnection maintenance(QStringLiteral("test-maintenance"), settings,
                             QStringLiteral("postgres"));
    // It matches the two fixed names and any database whose name starts with "lanx".
    QSqlQuery names = Sql::exec(maintenance.db(),
                                QStringLiteral("select datname from pg_database where datname in "
                                               "('master','V8_URU_ZEZ') or datname like 'lanx%'"));
    // All names are read before any drop runs, so the drops do not share the connection with an
    // unfinished result. WITH (FORCE) ends other sessions still open on a database.
    QStringList databases;
    while (names.next())
        databases << names.value(0).toString();
    for (const QString &name : databases)
        Sql::exec(maintenance.db(), QStringLiteral("DROP DATABASE \"%1\" WITH (FORCE)").arg(name));
}

QStringList TestBooks::cliConnectionOptions() const
{
    QStringList options = {QStringLiteral("--home"), m_home};
    if (m_settings.provider == Provider::PostgreSQL)
        options << QStringLiteral("--provider") << QStringLiteral("postgresql")
                << QStringLiteral("--server")
                << QStringLiteral("%1:%2").arg(m_settings.server).arg(m_settings.port)
                << QStringLiteral("--user") << m_settings.user;
    return options;
}

AccountSetStore &TestBooks::store()
{
    // The store is bootstrapped only once, on the first call.
    if (!m_store) {
        m_store = std::make_unique<AccountSetStore>(m_settings, QStringLiteral("test-master"));
        m_store->bootstrap();
    }
    return *m_store;
}

AccountSet TestBooks::createSet(const QString &name)
{
    const Result<AccountSet> created = store().create(name);
    EXPECT_TRUE(created.ok()) << created.message().toStdString();
    return created.value();
}

QStringList TestBooks::cliAdministrator()
{
    const QString first = AccountSetStore::FirstSetCode;
    // Called for its bootstrap, so the first set exists before it is opened below.
    store();
    {
        const DbConnection set(QStringLiteral("test-first-set"), m_settings, first);
        // Initialising only when needed lets repeated calls keep an existing setup, and its year.
        if (!AccountSetSetup::isInitialised(set.db())) {
            AccountSetSetup::Settings settings;
            settings.year = 2024;
            EXPECT_TRUE(AccountSetSetup::initialise(set.db(), settings).ok());
        }
    }
    return {QStringLiteral("--set"), first, QStringLiteral("--operator"), QStringLiteral("管理员")};
}

std::unique_ptr<DbConnection> TestBooks::open(const QString &code, const QString &connectionName)
{
    return std::make_unique<DbConnection>(connectionName, m_settings, code);
}
