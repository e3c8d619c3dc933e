#include "core/db/sql.h"

#include "core/db/dberror.h"
#include "core/db/sqldialect.h"

#include <QSqlError>

namespace {

[[noreturn]] void fail(const QSqlDatabase &db, const QSqlQuery &query, const QString &statement)
{
    const QSqlError error = query.lastError();
    throw DbError(
        QStringLiteral("数据库操作失败：%1\n%2").arg(error.text(), statement.simplified()),
        SqlDialect::of(db).errorKind(error));
}

void bindAll(QSqlQuery &query, const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values.at(i));
}

} // namespace

namespace Sql {

QSqlQuery exec(const QSqlDatabase &db, const QString &statement, const QVariantList &values)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (values.isEmpty()) {
        if (!query.exec(statement))
            fail(db, query, statement);
        return query;
    }
    if (!query.prepare(statement))
        fail(db, query, statement);
    bindAll(query, values);
    if (!query.exec())
        fail(db, query, statement);
    return query;
}

QVariant scalar(const QSqlDatabase &db, const QString &statement, const QVariantList &values)
{
    QSqlQuery query = exec(db, statement, values);
    return query.next() ? query.value(0) : QVariant();
}

void execBatch(const QSqlDatabase &db, const QString &statement, const QList<QVariantList> &rows)
{
    QSqlQuery query(db);
    if (!query.prepare(statement))
        fail(db, query, statement);
    for (const QVariantList &row : rows) {
        bindAll(query, row);
        if (!query.exec())
            fail(db, query, statement);
    }
}

QVariant dateTimeValue(const QDateTime &when)
{
    if (!when.isValid())
        return QVariant();
    return when.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

QVariant dateValue(const QDate &date)
{
    return date.isValid() ? dateTimeValue(QDateTime(date, QTime(0, 0))) : QVariant();
}

} // namespace Sql
