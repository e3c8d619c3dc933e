#pragma once

#include "core/common/result.h"
#include "core/db/money.h"
#include "core/rowset/rowset.h"
#include "core/voucher/voucher.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>

// 凭证查询: the voucher lines of any period that a set of conditions selects, listed voucher by
// voucher, for the query screens and lanx-cli alike.
namespace VoucherQuery {

// A condition on a yes/no flag of the lines (fhbz, jzbz).
enum class Flag : quint8 { Any, Yes, No };

// The seven conditions of the query. Blank texts and zero amounts or numbers set no bound.
struct Conditions
{
    QDate from; // rq from .. to, both days included; both required
    QDate to;
    QString accountFrom; // itembm >= and <=, compared as text: 1001..1002 takes in 100101 but
    QString accountTo;   // not 100201 (trimmed)
    QString summary;     // a part of pzzy, taken literally; Latin letters in any case (trimmed)
    Money amountFrom;    // the line's amount whichever side it is on (jfje + dfje)
    Money amountTo;
    Flag reviewed = Flag::Any; // fhbz
    Flag posted = Flag::Any;   // jzbz
    int numberFrom = 0;        // pzbh, 0..9999
    int numberTo = 0;

    // What the condition window starts with: every line dated in that month.
    static Conditions ofMonth(int year, int month);
    bool operator==(const Conditions &) const = default;
};

// The refusals of conditions, worded for the user.
namespace Messages {
inline const QString NoDates = QStringLiteral("请输入查询的起止日期");
inline const QString FromAfterTo = QStringLiteral("起始日期不能晚于终止日期");
// %1: the text typed.
inline const QString BadAmount = QStringLiteral("金额应为数字，最多两位小数：%1");
inline const QString BadNumber = QStringLiteral("凭证编号应为0到9999的整数：%1");
} // namespace Messages

// Typed text as an amount or voucher number bound; blank text is 0 (no bound).
Result<Money> parseAmount(const QString &text);
Result<int> parseNumber(const QString &text);

// The checks of run(), in their order: dates given, from-date not after to-date, numbers
// within 0..9999, amounts within what the books hold.
Status check(const Conditions &conditions);

// The names of the columns of the result, in order. The columns the grid shows carry its
// headings as captions: 日期, 凭证号, 审核, 登帐, 科目编码, 科目名称, 摘要, 借方金额, 贷方金额.
QStringList columnNames();

// The lines the conditions select, ordered by kjnf, kjyf, pzbh, pzfl, with the columns kjnf,
// kjyf, pzbh, pzfl, rq (a date), itembm, pzzy, jfje, dfje (exact decimal texts), fhbz, jzbz,
// hh and kmmc (the account's own name from the chart; empty for a code not in it). hh numbers
// the vouchers of the list 1, 2, 3 ... so that the lines of one voucher share its parity. A
// refusal of check(); database failures are thrown as DbError.
Result<RowSet> run(const QSqlDatabase &db, const Conditions &conditions);

// Where the lines read so far end: the last one, and how many vouchers they hold.
struct ListEnd
{
    VoucherKey voucher;
    int line = 0; // pzfl; 0 before the first line
    int vouchers = 0;
};

// The same list read a page at a time, so that the first lines show at once however many the
// conditions select. Each page is one statement that goes on after the last line of the page
// before, in the voucher index's order; the vouchers are numbered (hh) on from page to page.
// Lines that another workstation changes meanwhile are seen as they are when their page is read.
class Pages
{
public:
    // A refusal of check().
    static Result<Pages> open(const QSqlDatabase &db, const Conditions &conditions);

    // Up to `limit` further lines with the columns of run(); none once the list is complete.
    // Throws DbError.
    RowSet next(int limit);
    bool atEnd() const { return m_atEnd; }

private:
    Pages(const QSqlDatabase &db, const Conditions &conditions);

    QSqlDatabase m_db;
    Conditions m_conditions;
    ListEnd m_end;
    bool m_atEnd = false;
};

// Whether the lines read so far (in the order of the list) reach the voucher `key` or go past
// it, so that reading on cannot list it any earlier.
bool reaches(const RowSet &rows, const VoucherKey &key);

// The row of `rows` (read by run or Pages) where the list stands after the voucher `key` was opened:
// its first listed line, or row 0 when it is no longer listed; -1 for an empty list.
int rowOfVoucher(const RowSet &rows, const VoucherKey &key);

} // namespace VoucherQuery
