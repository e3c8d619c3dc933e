/*
 * Checks two ways the login code arrives at database connection settings against live test books.
 * One is a database-server settings file written to the books' home and read back; the other is a
 * login handed out by an application server running in a test thread. Each test ends by querying
 * the database it reached, so only a connection that actually works can pass.
 */
#include "core/context/scramble.h"
#include "appserverthread.h"
#include "core/db/sql.h"
#include "core/login/appserverlogin.h"
#include "core/login/dbserversettings.h"
#include "testbooks.h"

#include <gtest/gtest.h>

// The settings file of the database-server dialog leads to a working connection on this
// backend.
TEST(ServerLogin, SettingsFileConnectsToTheBooks)
{
    TestBooks books;
    books.store(); // the master list exists
    const ConnectionSettings &test = books.settings();

    DbServerSettings settings;
    settings.provider = test.provider;
    // Only PostgreSQL gets a server entry, written as host:port in one field; for other providers
    // the server stays unset.
    if (test.provider == Provider::PostgreSQL)
        settings.server = QStringLiteral("%1:%2").arg(test.server).arg(test.port);
    settings.user = test.user;
    settings.password = test.password;
    settings.integrated = false;
    ASSERT_TRUE(settings.write(books.home()));

    // The connection below is built from what was read back from the file, not from the test
    // settings, so it proves the write and read round trip.
    const Result<ConnectionSettings> read =
        DbServerSettings::read(books.home()).connectionSettings(books.home());
    ASSERT_TRUE(read.ok()) << read.message().toStdString();
    DbConnection master(QStringLiteral("settings-master"),
                        read->prefix() + QStringLiteral("master"));
    EXPECT_GE(Sql::scalar(master.db(), QStringLiteral("select count(*) from lxfs_ztmc")).toInt(),
              1);
}

// The database login handed out by the application server opens the books.
TEST(ServerLogin, ApplicationServerLoginOpensTheBooks)
{
    if (TestBooks::provider() != Provider::PostgreSQL)
        GTEST_SKIP() << "the application server hands out logins to a database server";
    TestBooks books;
    books.store();
    const ConnectionSettings &test = books.settings();
    // The thread serves one account, admin with password pw, paired with the test database's user,
    // password, server and port.
    AppServerThread server({{QStringLiteral("admin"), QStringLiteral("pw"), 1, test.user,
                             test.password, test.server, QString::number(test.port)}});

    AppServerLoginRequest request;
    request.hostText = QStringLiteral("localhost");
    request.portText = QString::number(server.port());
    request.userName = QStringLiteral("admin");
    request.password = QStringLiteral("pw");
    request.computerName = QStringLiteral("WS01");
    const AppServerLoginResult result = AppServerLogin::logIn(request);
    ASSERT_EQ(result.kind, AppServerLoginResult::Kind::LoggedIn);

    // The database is named by the prefix the login returned followed by V8_URU_ZEZ, so it is
    // reached only through what the application server handed out.
    DbConnection set(QStringLiteral("appserver-set"),
                     result.connPrefix + QStringLiteral("V8_URU_ZEZ"));
    EXPECT_EQ(Sql::scalar(set.db(), QStringLiteral("select name from op_detail where id=?"),
                          {result.operatorId})
                  .toString(),
              QStringLiteral("管理员"));
}
