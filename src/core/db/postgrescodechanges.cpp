// Changes of the chart of accounts, the departments and the projects told to every connection
// through PostgreSQL's LISTEN/NOTIFY: a trigger on each table announces the change when it
// commits, and a listening connection finds the announcement in its input without a round trip.

#include "core/db/postgresdialect.h"
#include "core/db/postgresnative.h"
#include "core/db/sql.h"

namespace {

const char *const Channel = "lanx_codes";

} // namespace

QStringList PostgresDialect::codeChangeAnnouncements() const
{
    QStringList statements = {QStringLiteral(
        "create or replace function lanx_codes_changed() returns trigger language plpgsql as "
        "$$ begin perform pg_notify('lanx_codes', ''); return null; end $$")};
    // One announcement per statement (and one per transaction: the server folds repeats).
    for (const QString &table :
         {QStringLiteral("iteminfo"), QStringLiteral("bmbm"), QStringLiteral("xmbm")}) {
        statements << QStringLiteral("drop trigger if exists %1_changed on %1").arg(table)
                   << QStringLiteral("create trigger %1_changed after insert or update or delete "
                                     "or truncate on %1 for each statement execute procedure "
                                     "lanx_codes_changed()")
                          .arg(table);
    }
    return statements;
}

qint64 PostgresDialect::sessionOf(const QSqlDatabase &db) const
{
    return PQbackendPID(nativeHandle(db));
}

void PostgresDialect::listenForCodeChanges(const QSqlDatabase &db) const
{
    Sql::exec(db, QStringLiteral("listen %1").arg(QLatin1String(Channel)));
}

SqlDialect::CodeChanges PostgresDialect::takeCodeChanges(const QSqlDatabase &db) const
{
    PGconn *conn = nativeHandle(db);
    // Inside a transaction the announcements of others wait for its end, and this connection's
    // own changes are not announced yet; while a statement runs the input is its result's.
    if (PQtransactionStatus(conn) != PQTRANS_IDLE || PQconsumeInput(conn) == 0)
        return CodeChanges::Unknown;
    CodeChanges changes = CodeChanges::Unchanged;
    while (PGnotify *notify = PQnotifies(conn)) {
        if (qstrcmp(notify->relname, Channel) == 0)
            changes = CodeChanges::Changed;
        PQfreemem(notify);
    }
    return changes;
}

void PostgresDialect::endAnswer(const QSqlDatabase &db) const
{
    // Qt reads an answer row by row and leaves its end for the next statement to collect.
    PGconn *conn = nativeHandle(db);
    if (PQtransactionStatus(conn) != PQTRANS_ACTIVE)
        return;
    while (PGresult *rest = PQgetResult(conn))
        PQclear(rest);
}
