/*
 * Asks the dialect that the connection's driver name selects for the right bulk insert.
 */
#include "core/db/bulkinsert.h"

#include "core/db/sqldialect.h"

std::unique_ptr<BulkInsert> BulkInsert::into(const QSqlDatabase &db, const QString &table,
                                             const QStringList &columns)
{
    return SqlDialect::of(db).bulkInsert(db, table, columns);
}
