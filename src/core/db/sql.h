#pragma once

#include "core/db/sqlstatement.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>
#include <QVariantList>

// Running statements: every value is bound as a positional parameter ("?"), never joined into
// the text. Each call throws DbError with the server's message when the statement fails.
//
// On a connection that keeps prepared statements (keepPrepared), a statement run again is not
// prepared again: scalar(), row() and rows() reuse theirs, and so does exec() for statements that
// return no rows. A query exec() returns for reading rows is always its own.
namespace Sql {

QSqlQuery exec(const QSqlDatabase &db, const QString &statement, const QVariantList &values = {});

// The first column of the first row, or an invalid QVariant when there is no row.
QVariant scalar(const QSqlDatabase &db, const QString &statement, const QVariantList &values = {});

// The columns of the first row, or an empty list when there is no row.
QVariantList row(const QSqlDatabase &db, const QString &statement, const QVariantList &values = {});

// Every row, each as its list of columns.
QList<QVariantList> rows(const QSqlDatabase &db, const QString &statement,
                         const QVariantList &values = {});

// Runs the statements in order, each seeing what the ones before it did, and returns the rows of
// each. On PostgreSQL they travel to the server together and come back together, one round trip
// for the lot; elsewhere, and while the connection is still reading an answer, they run one by
// one. The first that fails throws its DbError, and none after it runs.
QList<QList<QVariantList>> runTogether(const QSqlDatabase &db, const QList<Statement> &statements);

// Runs a statement prepared once with the rows of values given, one execution per row.
void execBatch(const QSqlDatabase &db, const QString &statement, const QList<QVariantList> &rows);

// Keeps the statements run on `db` prepared until forgetPrepared(db), which must come before the
// connection is removed. DbConnection does both.
void keepPrepared(const QSqlDatabase &db);
void forgetPrepared(const QSqlDatabase &db);

// The value to bind for a `datetime` column: the wall-clock time of the books as text without a
// zone ("2024-02-01T00:00:00.000", the form SQLite files have always held). A QDateTime bound as
// such reaches PostgreSQL converted to UTC, and a workstation east of the server's zone then
// stores the day before. NULL for an invalid value.
QVariant dateTimeValue(const QDateTime &when);
// A date as its midnight, as dateTimeValue.
QVariant dateValue(const QDate &date);
// The date of a date-time column as either backend hands it back: SQLite the stored text,
// PostgreSQL a date-time. Invalid for NULL.
QDate dateOf(const QVariant &value);

} // namespace Sql
