/*
 * Writes the three shipped statement rows, codes 101 to 103 with their names, into bb_excel in one
 * batch on the given connection.
 */
#include "core/db/statementlist.h"

#include "core/db/sql.h"

namespace StatementList {

void insertShipped(const QSqlDatabase &db)
{
    // Each inner list binds bm then name.
    Sql::execBatch(db, QStringLiteral("insert into bb_excel (bm,name) values (?,?)"),
                   {{QStringLiteral("101"), QStringLiteral("资产负债表")},
                    {QStringLiteral("102"), QStringLiteral("利润表")},
                    {QStringLiteral("103"), QStringLiteral("现金流量表")}});
}

} // namespace StatementList
