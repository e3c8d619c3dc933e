#pragma once

#include "core/common/result.h"
#include "core/db/money.h"
#include "core/ledger/balances.h"
#include "core/login/openbooks.h"
#include "core/rowset/rowset.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>

// The department and project ledgers: for every department (or project) and every account
// flagged for it, a block of the figures of the account's lines that carry the department (or
// project), and its opening from `bmqc` (or `xmqc`). A summary block holds one row per month of
// the span (opening, debits, credits, closing); a detail block an opening row, the lines with
// the running balance and a total after each month.
//
// A department includes its sub-departments (its code is a prefix of theirs); a project stands
// alone. An account includes the accounts under it. Every figure comes from the voucher lines,
// posted only or all as asked, never from `account_ye`: the opening of a month includes the
// unposted lines of earlier months when unposted lines are asked for.
//
// The figures of every block come from a few grouped statements over the span; each block's
// rows are then built in memory. Departments and projects that voucher lines or openings name
// but the dictionary lacks get blocks of their own under an empty name, so no amount is lost.
namespace AuxiliaryLedger {

enum class Dimension { Department, Project };
enum class Kind { Summary, Detail };

// The eight ledgers: by department or project, summary or detail, browsed by the department
// (or project) or by the account.
enum class Member {
    DeptSummary,           // 部门总帐
    DeptDetail,            // 部门明细
    DeptAccountSummary,    // 部门科目总帐
    DeptAccountDetail,     // 部门科目明细
    ProjectSummary,        // 项目总帐
    ProjectDetail,         // 项目明细
    ProjectAccountSummary, // 项目科目总帐
    ProjectAccountDetail,  // 项目科目明细
};

struct MemberInfo
{
    Member member;
    Dimension dimension;
    Kind kind;
    bool byAccount;       // the window's selector filters on the account
    QString title;        // the menu entry and the window's caption
    QString family;       // the print template family
    QString variable;     // the third header variable of the print: "部门", "项目" or "科目"
    QString beforeStart;  // the span begins before the books do
    QString afterCurrent; // the span runs past the current period
    bool checksLastMonth; // the second check tests the last month (summaries), else the first
};
const MemberInfo &info(Member member);
Member memberOf(Dimension dimension, Kind kind, bool byAccount);
const QList<Member> &members();

struct Request
{
    Dimension dimension = Dimension::Department;
    int year = 0;
    int fromMonth = 1;
    int toMonth = 1;
    bool includeUnposted = false; // lines with jzbz 0 too
};

// The period checks of the member's conditions dialog.
Status checkPeriod(const OpenBooks &books, Member member, int year, int fromMonth, int toMonth);

// A department, project or flagged account as the selector lists it.
struct Entry
{
    QString code, name;
    Balances::Side side = Balances::Side::Debit; // accounts only
};

// The accounts flagged for the dimension (bmhs or xmhs), in code order.
QList<Entry> flaggedAccounts(const QSqlDatabase &db, Dimension dimension); // throws DbError

struct SummaryRow
{
    int block = 0; // hh: the account block's number within its department or project, from 0
    QString account, accountName;
    QString unit, unitName; // the department or project
    int month = 0;
    Money opening, debit, credit, closing;
    QString direction; // of the closing: "借", "贷" or "平"
};

enum class RowKind { Opening, Line, MonthTotal };

struct DetailRow
{
    RowKind kind = RowKind::Line;
    int year = 0;
    int month = 0;  // lines only
    QDate date;     // the first day of the span on the opening row, the month's last on totals
    int number = 0; // the voucher number of a line
    QString summary;
    QString account, accountName; // the block's, not the line's own
    QString unit, unitName;
    Money debit, credit, balance;
    QString direction;
};

// One run: the selector's lists and the rows, departments (projects) outermost, accounts within.
template <typename Row>
struct Ledger
{
    QList<Entry> units;    // the dictionary's entries and the unnamed codes the figures name
    QList<Entry> accounts; // the flagged accounts
    QList<Row> rows;
};

Ledger<SummaryRow> buildSummary(const QSqlDatabase &db,
                                const Request &request);                       // throws DbError
Ledger<DetailRow> buildDetail(const QSqlDatabase &db, const Request &request); // throws DbError

// The row sets of the windows and templates. Summary: hh, itembm, kmmc, yf, qcye, jfje, dfje,
// jhdmc, ye, bmbm|xmbm, bmmc|xmmc. Detail: kjnf, kjyf, rq, pzbh, pzzy, itembm, kmmc, bmbm|xmbm,
// bmmc|xmmc, jfje, dfje, jhdmc, ye. Amounts are exact decimal texts.
RowSet toRowSet(const QList<SummaryRow> &rows, Dimension dimension);
RowSet toRowSet(const QList<DetailRow> &rows, Dimension dimension);

// The rows of one member's run, filtered as its selector would: on the department (project)
// when `unit` is given, on the account when `account` is given. A code the run does not know is
// refused.
Result<RowSet> rowsOf(const QSqlDatabase &db, const OpenBooks &books, Member member,
                      const Request &request, const QString &unit,
                      const QString &account); // throws DbError

} // namespace AuxiliaryLedger
