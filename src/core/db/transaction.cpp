#include "core/db/transaction.h"

#include "core/db/sql.h"
#include "core/db/sqldialect.h"

#include <QHash>
#include <QSqlQuery>

namespace {

// Guards open per connection name. A Qt connection belongs to the thread that made it, so the
// count is kept per thread.
thread_local QHash<QString, int> openGuards;

} // namespace

int Transaction::depth(const QSqlDatabase &db)
{
    return openGuards.value(db.connectionName());
}

Transaction::Transaction(const QSqlDatabase &db)
    : m_db(db)
{
    m_level = depth(m_db);
    Sql::exec(m_db, m_level == 0 ? SqlDialect::of(m_db).beginTransaction()
                                 : QStringLiteral("SAVEPOINT ") + savepoint());
    ++openGuards[m_db.connectionName()];
    m_open = true;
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
    close();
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
    try {
        Sql::exec(m_db, m_level == 0 ? QStringLiteral("COMMIT")
                                     : QStringLiteral("RELEASE SAVEPOINT ") + savepoint());
        close();
    } catch (...) {
        rollback();
        throw;
    }
}
