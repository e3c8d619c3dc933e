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

// The multi-column ledger: the ledger of one summary account whose sub-accounts' amounts are
// spread over analysis columns of their own. A definition, kept in `dlz_info` one row per
// column, names the account and its columns, each with the side it analyses. A run shows an
// opening row, one row per voucher with the voucher's amounts in the account (its total
// columns) and in every column whose account holds the line, and after each month a month total
// and a year-to-date total per column.
//
// The opening and the year's turnover before the first month are the posted figures, as in the
// detail ledger. Every amount is exact.
namespace MultiColumnLedger {

struct Column
{
    QString code;    // columnbm: the analysed account, under the ledger's account
    QString caption; // columnmc
    Balances::Side side = Balances::Side::Debit; // fx: "借" analyses debits, "贷" credits
};

struct Definition
{
    QString name;          // unique across definitions
    QString account;       // itembm: a summary account
    QList<Column> columns; // in columnbm order once stored
};

QString sideText(Balances::Side side);

// The definitions as the list dialog shows them: name and account, by name.
struct Listed
{
    QString name, account;
};
QList<Listed> list(const QSqlDatabase &db); // throws DbError
// The stored definition of that name, its columns in columnbm order; nothing when none is.
std::optional<Definition> load(const QSqlDatabase &db, const QString &name); // throws DbError

// The account of a definition must have sub-accounts: else the code followed by "不是汇总科目!  ".
Status checkAccount(const QSqlDatabase &db, const QString &code); // throws DbError
// "自动编排": a column for every account below the account, at every level, analysing the
// side of the column account's own direction.
QList<Column> arrange(const QSqlDatabase &db, const QString &account); // throws DbError

// Checks the definition and stores it in place of the one called `oldName` (empty for a new
// one), in one transaction. The name is stored trimmed.
Status save(const QSqlDatabase &db, const Definition &definition,
            const QString &oldName);                      // throws DbError
void remove(const QSqlDatabase &db, const QString &name); // throws DbError

struct Request
{
    int year = 0;
    int fromMonth = 1;
    int toMonth = 1;
    bool includeUnposted = true; // lines with jzbz 0 too
};

enum class RowKind { Opening, Voucher, MonthTotal, YearTotal };

struct Row
{
    RowKind kind = RowKind::Voucher;
    int year = 0;
    int month = 0;  // voucher rows only
    QDate date;     // the first day of the span on the opening row, the month's last on totals
    int number = 0; // the voucher number
    QString summary;
    Money debit, credit;  // the account's own, all columns together
    QList<Money> columns; // one per analysis column, in definition order
    Money balance;        // not on year totals
    QString direction;    // "借", "贷" or "平"; empty on year totals
};

struct Ledger
{
    Definition definition;
    QString name, fullName; // of the ledger's account
    Balances::Side side = Balances::Side::Debit;
    QList<Row> rows;
};

// The period checks of the run: the first month within the books.
Status checkPeriod(const OpenBooks &books, int year, int fromMonth, int toMonth);

// The run of the named definition: "请选择多栏帐    " when there is none.
Result<Ledger> build(const QSqlDatabase &db, const OpenBooks &books, const Request &request,
                     const QString &name); // throws DbError
// The rows of a definition: one read of the account's lines and of the year's balance rows.
Ledger build(const QSqlDatabase &db, const OpenBooks &books, const Request &request,
             const Definition &definition); // throws DbError

// The row set kjnf, kjyf, rq, pzbh, pzzy, itembm, jfje, dfje, kmmc, kmmc_long, jhdmc, ye, d1..dn;
// each d column captioned with its column's caption. Amounts that are zero stay empty but for the
// balance of a voucher row.
RowSet toRowSet(const Ledger &ledger);

// The grid's columns left to right: 日期, 凭证号, 摘要, the analysis columns of the account's
// own side, the total of that side, those of the other side, its total, 方向, 余额.
struct GridColumn
{
    QString field, caption;
};
QList<GridColumn> gridColumns(const Ledger &ledger);

} // namespace MultiColumnLedger
