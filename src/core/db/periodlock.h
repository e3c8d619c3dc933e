#pragma once

#include "core/db/sqlstatement.h"

#include <QSqlDatabase>

// The one lock of a month of the books. Saving a voucher into the month, posting and un-posting
// it, renumbering it and closing it each take it inside their transaction, before they read what
// they will write, and re-check their preconditions after taking it: whoever comes second waits
// and then sees the first one's committed work.
//
// The lock is the month's row of `pz_numbering`, taken by an upsert: a row lock held until commit
// on PostgreSQL; on SQLite the transaction already holds the database's write lock, and the upsert
// leaves the same trace. Needs an open `Transaction` on `db`.
namespace PeriodLock {
void take(const QSqlDatabase &db, int year, int month); // throws DbError
// The statement that takes it, to run together with others (Sql::runTogether).
Sql::Statement statement(int year, int month);
} // namespace PeriodLock
