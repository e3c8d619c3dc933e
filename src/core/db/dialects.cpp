// The one unit that knows every dialect: the interface and the dialects themselves only know
// the interface, so that they do not include each other.

#include "core/db/postgresdialect.h"
#include "core/db/sqldialect.h"
#include "core/db/sqlitedialect.h"

const SqlDialect &SqlDialect::forProvider(Provider provider)
{
    static const SqliteDialect sqlite;
    static const PostgresDialect postgres;
    if (provider == Provider::PostgreSQL)
        return postgres;
    return sqlite;
}

const SqlDialect &SqlDialect::of(const QSqlDatabase &db)
{
    return forProvider(db.driverName() == QLatin1String("QPSQL") ? Provider::PostgreSQL
                                                                 : Provider::SQLite);
}
