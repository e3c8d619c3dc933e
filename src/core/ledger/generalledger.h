#pragma once

#include "core/common/result.h"
#include "core/login/openbooks.h"
#include "core/rowset/rowset.h"

#include <QSqlDatabase>
#include <QString>

// The general ledger: per account of a code range down to a level, its opening at the start of
// a span of months and, for each month, the month's posted turnover with the balance at its end
// and the year's turnover so far. It reads the posted rows of account_ye only, afresh each run.
namespace GeneralLedger {

struct Request
{
    int year = 0;
    int fromMonth = 1;
    int toMonth = 1;
    QString first, last; // either may be empty
    int level = 1;
    bool hideWithoutActivity = false; // leave out accounts without turnover in the span
};

// Rows hh (the account block's number from 0), pzzy, itembm, kmmc, yf ("3月"), jfje, dfje,
// jhdmc, ye: per account "期初余额", then "本月合计" and "本年累计" of each month. An account
// missing from the chart keeps its block with an empty name.
Result<RowSet> build(const QSqlDatabase &db, const OpenBooks &books,
                     const Request &request); // throws DbError

} // namespace GeneralLedger
