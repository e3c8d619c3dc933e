#include "core/db/periodlock.h"

#include "core/db/sql.h"
#include "core/db/transaction.h"

#include <QtGlobal>

void PeriodLock::take(const QSqlDatabase &db, int year, int month)
{
    // Outside a transaction the row lock would end with the statement and protect nothing.
    Q_ASSERT(Transaction::depth(db) > 0);
    const Sql::Statement lock = statement(year, month);
    Sql::exec(db, lock.text, lock.values);
}

Sql::Statement PeriodLock::statement(int year, int month)
{
    return {QStringLiteral("insert into pz_numbering (kjnf,kjyf,saves) values (?,?,1) "
                           "on conflict (kjnf,kjyf) do update set saves=pz_numbering.saves+1"),
            {year, month}};
}
