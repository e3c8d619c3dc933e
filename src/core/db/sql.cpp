#include "core/db/sql.h"

#include "core/db/dberror.h"
#include "core/db/sqldialect.h"

#include <QHash>
#include <QMutex>
#include <QSqlError>
#include <QSqlRecord>

#include <iterator>
#include <memory>

namespace {

[[noreturn]] void fail(const QSqlDatabase &db, const QSqlError &error, const QString &statement)
{
    throw DbError(
        QStringLiteral("数据库操作失败：%1\n%2").arg(error.text(), statement.simplified()),
        SqlDialect::of(db).errorKind(error));
}

[[noreturn]] void fail(const QSqlDatabase &db, const QSqlQuery &query, const QString &statement)
{
    fail(db, query.lastError(), statement);
}

// A second handle on a kept query, for the caller of exec(). Qt discourages copies since a copy
// shares the result; a statement that returns no rows has no result to share but its count.
QSqlQuery shared(const QSqlQuery &query)
{
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    return query;
    QT_WARNING_POP
}

void bindAll(QSqlQuery &query, const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values.at(i));
}

// Statements kept prepared on one connection. `owned` ones never leave this file, so they are
// free whenever a call begins; `shared` ones return no rows, so a copy the caller holds reads
// nothing that a later run could change under it.
struct Prepared
{
    QHash<QString, QSqlQuery> owned;
    QHash<QString, QSqlQuery> shared;
};

// Statements whose text is built from a count (a list of marks, rows of an insert) could fill
// the cache without end; past this many it starts afresh.
constexpr qsizetype MaxPrepared = 256;

QMutex cacheMutex;
QHash<QString, std::shared_ptr<Prepared>> &caches()
{
    static QHash<QString, std::shared_ptr<Prepared>> byConnection;
    return byConnection;
}

std::shared_ptr<Prepared> preparedOf(const QSqlDatabase &db)
{
    QMutexLocker lock(&cacheMutex);
    return caches().value(db.connectionName());
}

// Binds and runs a query prepared before; a failure forgets it, so that the next run prepares
// afresh (after a lost connection, say).
void run(const QSqlDatabase &db, QHash<QString, QSqlQuery> &cache, QSqlQuery &query,
         const QString &statement, const QVariantList &values)
{
    bindAll(query, values);
    if (!query.exec()) {
        const QSqlError error = query.lastError();
        cache.remove(statement);
        fail(db, error, statement);
    }
}

QSqlQuery &preparedIn(const QSqlDatabase &db, QHash<QString, QSqlQuery> &cache,
                      const QString &statement)
{
    auto it = cache.find(statement);
    if (it != cache.end())
        return *it;
    if (cache.size() >= MaxPrepared)
        cache.clear();
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(statement))
        fail(db, query, statement);
    return *cache.insert(statement, std::move(query));
}

QVariantList columnsOf(const QSqlQuery &query)
{
    QVariantList columns;
    const int count = query.record().count();
    columns.reserve(count);
    for (int i = 0; i < count; ++i)
        columns.append(query.value(i));
    return columns;
}

// Runs a statement, reusing the connection's prepared copy where there is one.
QSqlQuery execute(const QSqlDatabase &db, const QString &statement, const QVariantList &values)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (values.isEmpty()) {
        if (!query.exec(statement))
            fail(db, query, statement);
        return query;
    }
    const std::shared_ptr<Prepared> prepared = preparedOf(db);
    if (prepared) {
        const auto it = prepared->shared.find(statement);
        if (it != prepared->shared.end()) {
            run(db, prepared->shared, *it, statement, values);
            return shared(*it);
        }
    }
    if (!query.prepare(statement))
        fail(db, query, statement);
    bindAll(query, values);
    if (!query.exec())
        fail(db, query, statement);
    if (prepared && !query.isSelect()) {
        if (prepared->shared.size() >= MaxPrepared)
            prepared->shared.clear();
        return shared(*prepared->shared.insert(statement, std::move(query)));
    }
    return query;
}

// Runs a statement whose rows are read here and now: `read` gets the executed query.
template <typename Read>
auto ownedQuery(const QSqlDatabase &db, const QString &statement, const QVariantList &values,
                Read read)
{
    const std::shared_ptr<Prepared> prepared = values.isEmpty() ? nullptr : preparedOf(db);
    if (!prepared) {
        auto result = [&] {
            QSqlQuery query = execute(db, statement, values);
            return read(query);
        }();
        SqlDialect::of(db).endAnswer(db);
        return result;
    }
    QSqlQuery &query = preparedIn(db, prepared->owned, statement);
    run(db, prepared->owned, query, statement, values);
    auto result = read(query);
    query.finish(); // ends the read, so that SQLite keeps no snapshot open between runs
    SqlDialect::of(db).endAnswer(db);
    return result;
}

} // namespace

namespace Sql {

QSqlQuery exec(const QSqlDatabase &db, const QString &statement, const QVariantList &values)
{
    QSqlQuery query = execute(db, statement, values);
    // A statement without rows is over once it ran.
    if (!query.isSelect())
        SqlDialect::of(db).endAnswer(db);
    return query;
}

QVariant scalar(const QSqlDatabase &db, const QString &statement, const QVariantList &values)
{
    return ownedQuery(db, statement, values,
                      [](QSqlQuery &query) { return query.next() ? query.value(0) : QVariant(); });
}

QVariantList row(const QSqlDatabase &db, const QString &statement, const QVariantList &values)
{
    return ownedQuery(db, statement, values, [](QSqlQuery &query) {
        return query.next() ? columnsOf(query) : QVariantList();
    });
}

QList<QVariantList> rows(const QSqlDatabase &db, const QString &statement,
                         const QVariantList &values)
{
    return ownedQuery(db, statement, values, [](QSqlQuery &query) {
        QList<QVariantList> all;
        while (query.next())
            all.append(columnsOf(query));
        return all;
    });
}

QList<QList<QVariantList>> runTogether(const QSqlDatabase &db, const QList<Statement> &statements)
{
    const std::optional<SqlDialect::Together> together =
        SqlDialect::of(db).runTogether(db, statements);
    if (!together) {
        QList<QList<QVariantList>> rowsOfEach;
        for (const Statement &statement : statements)
            rowsOfEach.append(rows(db, statement.text, statement.values));
        return rowsOfEach;
    }
    if (together->failed >= 0)
        fail(db, together->error, statements.at(together->failed).text);
    return together->rows;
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

void keepPrepared(const QSqlDatabase &db)
{
    QMutexLocker lock(&cacheMutex);
    caches().insert(db.connectionName(), std::make_shared<Prepared>());
}

void forgetPrepared(const QSqlDatabase &db)
{
    std::shared_ptr<Prepared> prepared;
    {
        QMutexLocker lock(&cacheMutex);
        prepared = caches().take(db.connectionName());
    }
    // The queries go here, while their connection is still open.
}

QVariant dateTimeValue(const QDateTime &when)
{
    if (!when.isValid())
        return QVariant();
    return when.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

QVariant dateValue(const QDate &date)
{
    if (!date.isValid())
        return QVariant();
    if (date.year() < 1 || date.year() > 9999)
        return dateTimeValue(QDateTime(date, QTime(0, 0)));
    // The day's midnight in the text dateTimeValue writes, built without a date-time: every
    // voucher line stores one, and a local date-time asks the time zone each time (where the
    // clocks skip midnight it would not even be midnight).
    char16_t text[] = u"0000-00-00T00:00:00.000";
    const auto put = [&text](int at, int value, int digits) {
        for (int i = digits - 1; i >= 0; --i, value /= 10)
            text[at + i] = char16_t(u'0' + value % 10);
    };
    put(0, date.year(), 4);
    put(5, date.month(), 2);
    put(8, date.day(), 2);
    return QString(reinterpret_cast<const QChar *>(text), std::size(text) - 1);
}

QDate dateOf(const QVariant &value)
{
    if (value.isNull())
        return {};
    // Reading the date part of the text is much cheaper than parsing a date-time, and the lists
    // of a month or a year hold many lines.
    if (value.typeId() == QMetaType::QDate)
        return value.toDate();
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString();
        if (text.size() >= 10)
            return QDate(text.left(4).toInt(), text.mid(5, 2).toInt(), text.mid(8, 2).toInt());
    }
    const QDateTime dateTime = value.toDateTime();
    if (dateTime.isValid())
        return dateTime.date();
    return QDate::fromString(value.toString().left(10), Qt::ISODate);
}

} // namespace Sql
