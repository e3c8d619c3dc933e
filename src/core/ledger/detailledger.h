#pragma once

#include "core/common/result.h"
#include "core/db/money.h"
#include "core/login/openbooks.h"
#include "core/rowset/rowset.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The three-column detail ledger of a range of accounts and the cash and bank journal of one
// account: per account a block of an opening row, the voucher lines of the account and every
// account under it with the running balance, and after each month with lines a month total and
// a year-to-date total.
//
// The opening and the year's turnover before the first month come from the posted figures, so
// they are the same whether unposted lines are shown or not. Every amount is Money: a running
// balance that returns to nothing is exactly zero and shows "平".
namespace DetailLedger {

enum class RowKind { Opening, Line, MonthTotal, YearTotal };

struct Row
{
    RowKind kind = RowKind::Line;
    int year = 0;
    int month = 0;  // lines only
    QDate date;     // the first day of the span on the opening row, the month's last on totals
    int number = 0; // the voucher number of a line
    QString summary;
    QString code; // the ledger's account, not the line's own
    QString name, fullName;
    QString counter; // dfkm: the line's opposite-account text, or the counter code when expanded
    Money debit, credit, foreignDebit, foreignCredit;
    double rate = 0;
    Money balance, foreignBalance; // not on year totals
    QString direction;             // "借", "贷" or "平"; empty on year totals

    bool isVoucherLine() const { return kind == RowKind::Line; }
};

struct Request
{
    int year = 0;
    int fromMonth = 1;
    int toMonth = 1;
    bool includeUnposted = true;         // lines with jzbz 0 too
    bool showWithoutActivity = true;     // a block even for an account without lines or balance
    bool expandByCounterAccount = false; // journal: show each line through its counter lines
};

// The period checks of both conditions dialogs: the first month within the books.
Status checkPeriod(const OpenBooks &books, int year, int fromMonth);

// The accounts of a detail ledger run, parents and leaves, in code order ("itembm-itemmc" is
// the selector's text). Either end may be empty, not both; a given range runs upward.
struct Account
{
    QString code, name;
};
Result<QList<Account>> accountsInRange(const QSqlDatabase &db, const QString &first,
                                       const QString &last); // throws DbError
// The cash and bank accounts a journal may be kept for.
QList<Account> journalAccounts(const QSqlDatabase &db); // throws DbError

// The blocks of the accounts, in the order given, built from one read of the lines of them all.
// An account without a block (no lines, a zero opening, showWithoutActivity false) adds nothing.
QList<Row> build(const QSqlDatabase &db, const OpenBooks &books, const Request &request,
                 const QStringList &codes); // throws DbError

// The rows under the names of the ledger row set: kjnf, kjyf, rq, pzbh, pzzy, itembm, dfkm,
// jfje, dfje, wbjf, wbdf, hl, kmmc, kmmc_long, jhdmc, ye, wbye. Fields a row does not fill are
// null; amounts are exact decimal texts.
RowSet toRowSet(const QList<Row> &rows);

} // namespace DetailLedger
