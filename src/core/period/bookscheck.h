#pragma once

#include "core/login/openbooks.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

// What must hold of any set of books whatever happened to it — several workstations at once, a
// program killed in the middle of posting or closing, a lost connection — read with a few
// grouped statements:
//   - every voucher balances, and its lines are all posted or all not;
//   - a posted line names its poster and an unposted one none;
//   - each month column of `account_ye` equals the posted lines of that month under the code, for
//     parents and leaves alike, and no balance row stands for a year after the current one;
//   - a month before the current period (closed) has every line posted and its vouchers numbered
//     without a gap, and a month after it has nothing posted;
//   - the trial balance of the current month balances debit against credit.
namespace BooksCheck {

struct Violation
{
    QString rule;  // which of the rules above: "voucher", "posting", "balance", "period", "trial"
    QString where; // the voucher ("2024-05 #12"), the account and month ("1002 2024-05"), ...
    QString what;  // what was found against what was expected
};

QList<Violation> run(const QSqlDatabase &db, const OpenBooks &books); // throws DbError

} // namespace BooksCheck
