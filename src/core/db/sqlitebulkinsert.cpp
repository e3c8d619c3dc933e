// Bulk rows on SQLite: one statement prepared once on the connection the Qt driver holds, its
// values bound and the statement stepped for every row, as the engine's own import does.

#include "core/db/bulkinsert.h"
#include "core/db/dberror.h"
#include "core/db/sqlitedialect.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QStringEncoder>

#include <sqlite3.h>

namespace {

sqlite3 *nativeHandle(const QSqlDatabase &db)
{
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        throw DbError(QStringLiteral("数据库操作失败：连接不是SQLite连接"));
    return *static_cast<sqlite3 *const *>(handle.constData());
}

class SqliteBulkInsert : public BulkInsert
{
public:
    SqliteBulkInsert(const QSqlDatabase &db, const QString &table, const QStringList &columns)
        : m_db(nativeHandle(db))
        , m_texts(columns.size())
        , m_statement(QStringLiteral("insert into %1 (%2) values (%3)")
                          .arg(table, columns.join(u','),
                               QStringList(columns.size(), QStringLiteral("?")).join(u',')))
    {
        const QByteArray text = m_statement.toUtf8();
        if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &m_insert, nullptr)
            != SQLITE_OK)
            fail();
    }

    ~SqliteBulkInsert() override { sqlite3_finalize(m_insert); }

    void add(const QVariantList &row) override
    {
        for (int i = 0; i < int(row.size()); ++i)
            bind(i + 1, row.at(i));
        const int stepped = sqlite3_step(m_insert);
        sqlite3_reset(m_insert);
        if (stepped != SQLITE_DONE)
            fail();
    }

    void flush() override {}

private:
    void bind(int index, const QVariant &value)
    {
        int bound = SQLITE_OK;
        if (value.isNull()) {
            bound = sqlite3_bind_null(m_insert, index);
        } else {
            switch (value.typeId()) {
            case QMetaType::Int:
            case QMetaType::LongLong:
                bound = sqlite3_bind_int64(m_insert, index, value.toLongLong());
                break;
            case QMetaType::Double:
                bound = sqlite3_bind_double(m_insert, index, value.toDouble());
                break;
            default: {
                // Text in the database's own encoding, kept here until the column is bound
                // again: SQLite neither copies nor converts it.
                const QString string = value.toString();
                QByteArray &text = m_texts[index - 1];
                text.resize(m_toUtf8.requiredSpace(string.size()));
                const char *end = m_toUtf8.appendToBuffer(text.data(), string);
                bound = sqlite3_bind_text(m_insert, index, text.constData(),
                                          int(end - text.constData()), SQLITE_STATIC);
            }
            }
        }
        if (bound != SQLITE_OK)
            fail();
    }

    // SQLite's message and extended code, classified as the driver's errors are.
    [[noreturn]] void fail() const
    {
        const QString message = QString::fromUtf8(sqlite3_errmsg(m_db));
        const QSqlError error(QString(), message, QSqlError::StatementError,
                              QString::number(sqlite3_extended_errcode(m_db)));
        throw DbError(QStringLiteral("数据库操作失败：%1\n%2").arg(message, m_statement),
                      SqliteDialect().errorKind(error));
    }

    sqlite3 *m_db;
    QList<QByteArray> m_texts; // one per column, bound as they are
    QStringEncoder m_toUtf8{QStringEncoder::Utf8};
    sqlite3_stmt *m_insert = nullptr;
    QString m_statement;
};

} // namespace

std::unique_ptr<BulkInsert> SqliteDialect::bulkInsert(const QSqlDatabase &db, const QString &table,
                                                      const QStringList &columns) const
{
    return std::make_unique<SqliteBulkInsert>(db, table, columns);
}
