// COPY through libpq on the connection the Qt driver holds: rows travel as one stream of data
// instead of a statement each.

#include "core/db/bulkinsert.h"
#include "core/db/dberror.h"
#include "core/db/postgresdialect.h"
#include "core/db/postgresnative.h"

namespace {

// Sent to the server in pieces of about this size.
constexpr qsizetype SendSize = 1 << 20;

// One value in COPY's text format: \N for NULL; backslash, tab and line breaks escaped.
void appendValue(QByteArray &out, const QVariant &value)
{
    // NULL is tested before the type, so a null integer is sent as \N and not as 0.
    if (value.isNull()) {
        out.append("\\N");
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Int:
        out.append(QByteArray::number(value.toInt()));
        return;
    case QMetaType::LongLong:
        out.append(QByteArray::number(value.toLongLong()));
        return;
    case QMetaType::Double:
        // Seventeen significant digits let the server read back exactly the double that was sent.
        out.append(QByteArray::number(value.toDouble(), 'g', 17));
        return;
    default:
        break;
    }
    // Other types go as their UTF-8 string form. Checking byte by byte is sound because the
    // escaped characters are ASCII and never occur inside a multibyte sequence.
    const QByteArray text = value.toString().toUtf8();
    for (const char c : text) {
        switch (c) {
        case '\\':
            out.append("\\\\");
            break;
        case '\t':
            out.append("\\t");
            break;
        case '\n':
            out.append("\\n");
            break;
        case '\r':
            out.append("\\r");
            break;
        default:
            out.append(c);
        }
    }
}

class PostgresCopy : public BulkInsert
{
public:
    PostgresCopy(const QSqlDatabase &db, const QString &table, const QStringList &columns)
        : m_conn(nativeHandle(db))
        , m_statement(QStringLiteral("COPY %1 (%2) FROM STDIN").arg(table, columns.join(u',')))
    {}

    ~PostgresCopy() override
    {
        // Given up by an exception: end the stream so that the connection can roll back.
        if (m_copying) {
            // Ending with an error message makes the server fail the COPY, so no partial data is
            // written. Draining the results lets the connection take statements again, including
            // the rollback.
            PQputCopyEnd(m_conn, "abandoned");
            while (PGresult *result = PQgetResult(m_conn))
                PQclear(result);
        }
    }

    void add(const QVariantList &row) override
    {
        // The COPY starts lazily, so a flush with no rows added since the last one runs no
        // statement.
        if (!m_copying)
            start();
        for (qsizetype i = 0; i < row.size(); ++i) {
            if (i > 0)
                m_data.append('\t');
            appendValue(m_data, row.at(i));
        }
        m_data.append('\n');
        // Rows are buffered and sent in pieces of about a megabyte, which bounds memory on large
        // imports.
        if (m_data.size() >= SendSize)
            send();
    }

    void flush() override
    {
        if (!m_copying)
            return;
        send();
        // The flag is cleared before anything can throw, so the destructor does not end the stream
        // a second time.
        m_copying = false;
        if (PQputCopyEnd(m_conn, nullptr) != 1)
            fail(nullptr);
        PGresult *result = PQgetResult(m_conn);
        const bool done = PQresultStatus(result) == PGRES_COMMAND_OK;
        if (!done)
            fail(result);
        PQclear(result);
        // Results are read until libpq returns null. Only then does the connection accept new
        // statements, and the next add starts a fresh COPY.
        while ((result = PQgetResult(m_conn)))
            PQclear(result);
    }

private:
    void start()
    {
        PGresult *result = PQexec(m_conn, m_statement.toUtf8().constData());
        // Any other status, such as from an unknown column, throws before m_copying is set, so the
        // destructor leaves the connection alone.
        if (PQresultStatus(result) != PGRES_COPY_IN)
            fail(result);
        PQclear(result);
        m_copying = true;
    }

    void send()
    {
        if (!m_data.isEmpty() && PQputCopyData(m_conn, m_data.constData(), int(m_data.size())) != 1)
            fail(nullptr);
        m_data.clear();
    }

    // The server's message and SQLSTATE, classified as the driver's errors are.
    [[noreturn]] void fail(PGresult *result)
    {
        const QString message =
            QString::fromUtf8(result ? PQresultErrorMessage(result) : PQerrorMessage(m_conn))
                .trimmed();
        // The SQLSTATE goes into a QSqlError so that errorKind can sort it into permanent,
        // transient or conflict.
        const char *state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
        const QSqlError error(QString(), message,
                              PQstatus(m_conn) == CONNECTION_OK ? QSqlError::StatementError
                                                                : QSqlError::ConnectionError,
                              QString::fromLatin1(state ? state : ""));
        // PQclear does nothing on a null result, so the same path serves failures that have no
        // result.
        PQclear(result);
        while (PGresult *rest = PQgetResult(m_conn))
            PQclear(rest);
        throw DbError(QStringLiteral("数据库操作失败：%1\n%2").arg(message, m_statement),
                      PostgresDialect().errorKind(error));
    }

    PGconn *m_conn;
    QString m_statement;
    QByteArray m_data;
    bool m_copying = false;
};

} // namespace

std::unique_ptr<BulkInsert> PostgresDialect::bulkInsert(const QSqlDatabase &db,
                                                        const QString &table,
                                                        const QStringList &columns) const
{
    return std::make_unique<PostgresCopy>(db, table, columns);
}
