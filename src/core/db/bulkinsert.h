#pragma once

#include <QSqlDatabase>
#include <QStringList>
#include <QVariantList>

#include <memory>

// Many rows into one table at the backend's own speed: COPY on PostgreSQL, one prepared
// statement run for every row on SQLite. The rows go into the transaction open on the
// connection. Values are bound or sent as data, never joined into a statement.
class BulkInsert
{
public:
    virtual ~BulkInsert() = default;

    // One row, its values in the order of the columns given. Throws DbError.
    virtual void add(const QVariantList &row) = 0;
    // The rows added so far are in the table when it returns, and the connection runs other
    // statements again; more rows may follow. Throws DbError with the database's message.
    virtual void flush() = 0;

    // The insert for the backend of `db`. `table` and `columns` are the program's own names.
    static std::unique_ptr<BulkInsert> into(const QSqlDatabase &db, const QString &table,
                                            const QStringList &columns);
};
