/*
 * Opens a named connection through the dialect of its provider and registers it for prepared
 * statements; the second constructor first parses a stored connection string and turns a parse
 * failure into DbError.
 */
#include "core/db/dbconnection.h"

#include "core/db/dberror.h"
#include "core/db/sql.h"

namespace {

ConnectionSettings parsed(const QString &connectionString, QString *catalog)
{
    QString error;
    const std::optional<ConnectionSettings> settings =
        ConnectionSettings::parse(connectionString, catalog, &error);
    if (!settings)
        throw DbError(error);
    return *settings;
}

} // namespace

DbConnection::DbConnection(const QString &connectionName, const ConnectionSettings &settings,
                           const QString &catalog, bool create)
    : m_name(connectionName)
    , m_settings(settings)
    , m_catalog(catalog)
{
    m_db = dialect().open(connectionName, settings, catalog, create);
    Sql::keepPrepared(m_db);
}

DbConnection::DbConnection(const QString &connectionName, const QString &connectionString)
    : m_name(connectionName)
{
    m_settings = parsed(connectionString, &m_catalog);
    m_db = dialect().open(connectionName, m_settings, m_catalog, false);
    Sql::keepPrepared(m_db);
}

// The handle is emptied before removeDatabase because Qt warns and keeps the connection registered
// while any QSqlDatabase copy of it is still alive.
DbConnection::~DbConnection()
{
    Sql::forgetPrepared(m_db);
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}
