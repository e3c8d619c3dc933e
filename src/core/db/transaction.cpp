#include "core/db/transaction.h"

#include "core/db/sql.h"
#include "core/db/sqldialect.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

namespace {

// Guards open per connection name. A Qt connection belongs to the thread that made it, so the
// count is kept per thread.
thread_local QHash<QString, int> openGuards;
// Connections whose outermost guard sends its start with its first statements, not yet sent.
thread_local QSet<QString> waitingStarts;

} // namespace

int Transaction::depth(const QSqlDatabase &db)
{
    return openGuards.value(db.connectionName());
}

Transaction::Transaction(const QSqlDatabase &db, Start start)
    : m_db(db)
{
    m_level = depth(m_db);
    const QString name = m_db.connectionName();
    // A guard inside one still waiting to start: the outer start goes first, alone.
    if (m_level > 0 && waitingStarts.remove(name))
        Sql::exec(m_db, SqlDialect::of(m_db).beginTransaction());
    if (m_level == 0 && start == Start::WithFirstStatements)
        waitingStarts.insert(name);
    else
        Sql::exec(m_db, startStatement());
    ++openGuards[name];
    m_open = true;
}

QString Transaction::startStatement() const
{
    return m_level == 0 ? SqlDialect::of(m_db).beginTransaction()
                        : QStringLiteral("SAVEPOINT ") + savepoint();
}

bool Transaction::takeWaitingStart()
{
    return m_level == 0 && waitingStarts.remove(m_db.connectionName());
}

bool Transaction::startWith(QList<Sql::Statement> &statements)
{
    if (!takeWaitingStart())
        return false;
    statements.prepend({startStatement(), {}});
    return true;
}

QList<QList<QVariantList>> Transaction::begin(const QList<Sql::Statement> &statements)
{
    QList<Sql::Statement> all = statements;
    const bool starting = startWith(all);
    QList<QList<QVariantList>> rows = Sql::runTogether(m_db, all);
    if (starting)
        rows.removeFirst();
    return rows;
}

Transaction::~Transaction()
{
    if (m_open)
        rollback();
}

QString Transaction::savepoint() const
{
    return QStringLiteral("lanx_nested_%1").arg(m_level);
}

void Transaction::close()
{
    m_open = false;
    int &open = openGuards[m_db.connectionName()];
    open = m_level;
    if (open == 0)
        openGuards.remove(m_db.connectionName());
}

void Transaction::rollback()
{
    const bool started = !takeWaitingStart();
    close();
    if (!started)
        return;
    // Errors are not thrown from here: this runs while an exception may be unwinding.
    if (m_level == 0) {
        QSqlQuery(m_db).exec(QStringLiteral("ROLLBACK"));
        return;
    }
    QSqlQuery(m_db).exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepoint());
    QSqlQuery(m_db).exec(QStringLiteral("RELEASE SAVEPOINT ") + savepoint());
}

void Transaction::commit()
{
    commitWith({});
}

void Transaction::commitWith(const QList<Sql::Statement> &statements)
{
    const QString end = m_level == 0 ? QStringLiteral("COMMIT")
                                     : QStringLiteral("RELEASE SAVEPOINT ") + savepoint();
    try {
        QList<Sql::Statement> all = statements;
        startWith(all);
        if (all.isEmpty()) {
            Sql::exec(m_db, end);
        } else {
            all.append({end, {}});
            Sql::runTogether(m_db, all);
        }
        close();
    } catch (...) {
        rollback();
        throw;
    }
}
