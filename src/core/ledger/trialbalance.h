#pragma once

#include "core/common/result.h"
#include "core/login/openbooks.h"
#include "core/rowset/rowset.h"

#include <QDate>
#include <QSqlDatabase>

// The two read-only checks of the books: the trial balance of a month from the posted figures,
// and the account summary of the voucher lines of a date range per level-1 account.
namespace TrialBalance {

// The refusal of a month before the books began or after the current period.
Status checkMonth(const OpenBooks &books, int year, int month);

// Every account down to `level` that has a row for the year, in code order: hh (row number),
// itembm, kmmc, the opening (qcjf/qcdf), the month (bqjf/bqdf), the closing (qmjf/qmdf) and
// the year so far (bnjf/bndf), each balance on the side of the account's direction with its
// sign; then the row "合计" over the level-1 accounts, which reads the same at every level.
// An account missing from the chart keeps its row with an empty name, as a debit account of
// the level its code's length gives.
Result<RowSet> build(const QSqlDatabase &db, const OpenBooks &books, int year, int month,
                     int level); // throws DbError

} // namespace TrialBalance

namespace AccountSummary {

enum class Filter { All, Yes, No };

struct Conditions
{
    QDate from, to;
    Filter reviewed = Filter::All;
    Filter posted = Filter::All;
    int numberFrom = 0; // 0: no bound; a bound applies within every month of the range
    int numberTo = 0;
};

// itembm (the level-1 code), kmmc, jfje, dfje: the lines of the range summed per level-1 code.
RowSet build(const QSqlDatabase &db, const OpenBooks &books,
             const Conditions &conditions); // throws DbError

} // namespace AccountSummary
