// Statements sent together through libpq's pipeline mode on the connection the Qt driver holds:
// the server answers them in order, and the client waits once for the lot.

#include "core/db/postgresdialect.h"
#include "core/db/postgresnative.h"

#include <QHash>
#include <QLocale>
#include <QMutex>

#include <vector>

namespace {

// "?" marks numbered as libpq wants them ($1, $2, ...); a mark inside a quoted text stays.
QByteArray numbered(const QString &statement)
{
    QString text;
    text.reserve(statement.size() + 16);
    int mark = 0;
    bool quoted = false;
    for (const QChar c : statement) {
        if (c == u'\'')
            quoted = !quoted;
        if (c == u'?' && !quoted)
            text += u'$' + QString::number(++mark);
        else
            text += c;
    }
    return text.toUtf8();
}

// As Qt's driver binds them: a null variant, and a null text, date or time, are NULL.
bool isNullValue(const QVariant &value)
{
    if (value.isNull())
        return true;
    switch (value.typeId()) {
    case QMetaType::QString:
        return static_cast<const QString *>(value.constData())->isNull();
    case QMetaType::QByteArray:
        return static_cast<const QByteArray *>(value.constData())->isNull();
    case QMetaType::QDate:
        return !value.toDate().isValid();
    case QMetaType::QDateTime:
        return !value.toDateTime().isValid();
    case QMetaType::QTime:
        return !value.toTime().isValid();
    default:
        return false;
    }
}

QByteArray textOf(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? "1" : "0";
    case QMetaType::Double:
    case QMetaType::Float:
        return QByteArray::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    default:
        return value.toString().toUtf8();
    }
}

// The values of one statement in libpq's text format, kept alive while it is sent.
class Parameters
{
public:
    explicit Parameters(const QVariantList &values)
    {
        m_texts.reserve(values.size());
        for (const QVariant &value : values) {
            const bool null = isNullValue(value);
            m_texts.push_back(null ? QByteArray() : textOf(value));
            m_pointers.push_back(null ? nullptr : m_texts.back().constData());
        }
    }
    int count() const { return int(m_pointers.size()); }
    const char *const *values() const { return m_pointers.data(); }

private:
    std::vector<QByteArray> m_texts;
    std::vector<const char *> m_pointers;
};

QSqlError errorOf(const PGresult *result)
{
    return QSqlError(QStringLiteral("QPSQL: Unable to execute statement"),
                     QString::fromUtf8(PQresultErrorMessage(result)).trimmed(),
                     QSqlError::StatementError,
                     QString::fromLatin1(PQresultErrorField(result, PG_DIAG_SQLSTATE)));
}

QSqlError connectionErrorOf(PGconn *conn)
{
    return QSqlError(QStringLiteral("QPSQL: Unable to execute statement"),
                     QString::fromUtf8(PQerrorMessage(conn)).trimmed(), QSqlError::ConnectionError);
}

QList<QVariantList> rowsOf(const PGresult *result)
{
    QList<QVariantList> rows;
    const int columns = PQnfields(result);
    for (int row = 0; row < PQntuples(result); ++row) {
        QVariantList values;
        values.reserve(columns);
        for (int column = 0; column < columns; ++column)
            values.append(PQgetisnull(result, row, column)
                              ? QVariant()
                              : QVariant(QString::fromUtf8(PQgetvalue(result, row, column))));
        rows.append(values);
    }
    return rows;
}

// The statements prepared on each server session, by text, so that a statement sent again is
// neither parsed nor planned again. A session is known by its connection and server process.
class PreparedNames
{
public:
    // The name of the statement on the session, and whether it still has to be prepared; an
    // empty name once the session holds as many as it may (the statement then runs unnamed).
    std::pair<QByteArray, bool> nameOf(PGconn *conn, const QByteArray &text)
    {
        QMutexLocker lock(&m_mutex);
        Session &session = m_sessions[conn];
        if (session.process != PQbackendPID(conn))
            session = Session{PQbackendPID(conn), {}, {}};
        if (const auto it = session.prepared.constFind(text); it != session.prepared.constEnd())
            return {*it, false};
        if (session.prepared.size() + session.pending.size() >= MaxPerSession)
            return {};
        const QByteArray name = "lanx_" + QByteArray::number(++m_counter);
        session.pending.insert(text, name);
        return {name, true};
    }
    // Records whether the server took the prepared statement.
    void settle(PGconn *conn, const QByteArray &text, bool prepared)
    {
        QMutexLocker lock(&m_mutex);
        Session &session = m_sessions[conn];
        const QByteArray name = session.pending.take(text);
        if (prepared && !name.isEmpty())
            session.prepared.insert(text, name);
    }

private:
    static constexpr qsizetype MaxPerSession = 256;
    struct Session
    {
        int process = 0;
        QHash<QByteArray, QByteArray> prepared;
        QHash<QByteArray, QByteArray> pending;
    };
    QMutex m_mutex;
    QHash<PGconn *, Session> m_sessions;
    quint64 m_counter = 0;
};

PreparedNames &preparedNames()
{
    static PreparedNames names;
    return names;
}

} // namespace

std::optional<SqlDialect::Together>
PostgresDialect::runTogether(const QSqlDatabase &db, const QList<Sql::Statement> &statements) const
{
    PGconn *conn = nativeHandle(db);
    const PGTransactionStatusType status = PQtransactionStatus(conn);
    // Only on an idle connection: an answer Qt is still reading belongs to its query.
    if ((status != PQTRANS_IDLE && status != PQTRANS_INTRANS) || !PQenterPipelineMode(conn))
        return std::nullopt;
    Together together;
    // The texts prepared in this pipeline, by the index of the statement they serve.
    QHash<qsizetype, QByteArray> preparing;
    for (const Sql::Statement &statement : statements) {
        const Parameters parameters(statement.values);
        const QByteArray text = numbered(statement.text);
        const auto [name, prepare] = preparedNames().nameOf(conn, text);
        if (prepare) {
            if (!PQsendPrepare(conn, name.constData(), text.constData(), parameters.count(),
                               nullptr)) {
                preparedNames().settle(conn, text, false);
                together.failed = together.rows.size();
                together.error = connectionErrorOf(conn);
                break;
            }
            preparing.insert(together.rows.size(), text);
        }
        const bool sent = name.isEmpty()
                              ? PQsendQueryParams(conn, text.constData(), parameters.count(),
                                                  nullptr, parameters.values(), nullptr, nullptr, 0)
                              : PQsendQueryPrepared(conn, name.constData(), parameters.count(),
                                                    parameters.values(), nullptr, nullptr, 0);
        if (!sent) {
            together.failed = together.rows.size();
            together.error = connectionErrorOf(conn);
            break;
        }
        together.rows.append(QList<QVariantList>());
    }
    const qsizetype sent = together.rows.size();
    if (!PQpipelineSync(conn) && together.failed < 0) {
        together.failed = 0;
        together.error = connectionErrorOf(conn);
    }
    // Each statement's answer ends with a null result; after a failure the rest are aborted.
    for (qsizetype i = 0; i < sent; ++i) {
        // A statement the server cannot prepare fails as the statement itself.
        if (const auto it = preparing.constFind(i); it != preparing.constEnd()) {
            PGresult *prepared = PQgetResult(conn);
            const ExecStatusType state = prepared ? PQresultStatus(prepared) : PGRES_FATAL_ERROR;
            preparedNames().settle(conn, *it, state == PGRES_COMMAND_OK);
            if (state != PGRES_COMMAND_OK && state != PGRES_PIPELINE_ABORTED
                && together.failed < 0) {
                together.failed = i;
                together.error = prepared ? errorOf(prepared) : connectionErrorOf(conn);
            }
            PQclear(prepared);
            while (PGresult *rest = PQgetResult(conn))
                PQclear(rest);
        }
        PGresult *result = PQgetResult(conn);
        if (!result) {
            if (together.failed < 0) {
                together.failed = i;
                together.error = connectionErrorOf(conn);
            }
            break;
        }
        const ExecStatusType state = PQresultStatus(result);
        if (state == PGRES_TUPLES_OK) {
            together.rows[i] = rowsOf(result);
        } else if (state != PGRES_COMMAND_OK && together.failed < 0) {
            // An aborted statement always follows a failed one; should none have been reported,
            // the abort itself is the failure, never a success.
            together.failed = i;
            together.error =
                state == PGRES_PIPELINE_ABORTED ? connectionErrorOf(conn) : errorOf(result);
        }
        PQclear(result);
        while (PGresult *rest = PQgetResult(conn))
            PQclear(rest);
    }
    // The end of the pipeline, then back to the mode Qt's driver expects.
    while (PGresult *result = PQgetResult(conn)) {
        const bool synced = PQresultStatus(result) == PGRES_PIPELINE_SYNC;
        PQclear(result);
        if (synced)
            break;
    }
    PQexitPipelineMode(conn);
    if (together.failed >= 0)
        together.rows.resize(together.failed);
    return together;
}
