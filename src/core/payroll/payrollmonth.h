#pragma once

#include "core/common/result.h"
#include "core/db/money.h"

#include <QSqlDatabase>
#include <QString>

// The monthly payroll (gz_list): one row per employee and month holding the values of every
// wage item. A month is opened from the books' opening month on, may start as a copy of the
// month before, is typed into, and is recalculated: its rows brought in line with the active
// employees, then every formula item computed in order, then the three totals.
namespace PayrollMonth {

namespace Messages {
inline const QString BeforeStart = QStringLiteral("不能小于开帐日期的");
inline const QString CopyQuestion = QStringLiteral("是否复制上月工资？   ");
inline const QString RecalcQuestion = QStringLiteral("确实要重新计算吗?   ");
inline const QString RemoveQuestion = QStringLiteral("确实要删除吗?   ");
// "公式定义错'<formula>'", followed by the check's message when the formula fails the check.
QString formulaError(const QString &formula, const QString &reason = QString());
// Our own words for a formula that cannot be computed for one employee; nothing is written.
QString divideByZero(const QString &item, const QString &formula, const QString &employee);
QString outOfRange(const QString &item, const QString &formula, const QString &employee);
// Our own words for what the entry grid cannot offer but a script can ask for.
inline const QString NotEnterable = QStringLiteral("该项目由公式计算或未使用，不能录入。");
QString noRow(const QString &employee); // "本月没有该员工的工资数据：…"
} // namespace Messages

// The payroll month and the opening month of the books.
struct Month
{
    int year = 0;
    int month = 0;
};

// A month before the books' opening month is refused.
Status checkMonth(Month month, Month opening);
Month previous(Month month);
int rowCount(const QSqlDatabase &db, Month month);

// Copies every row of the month before (whatever the employee's state) into an empty month;
// returns the number of rows copied (0 when the month has rows or the month before has none).
int copyPrevious(const QSqlDatabase &db, Month month);

// Stores a typed value of a hand-entered item in use (one without a formula, not a total).
Status setAmount(const QSqlDatabase &db, Month month, const QString &employee, int fieldId,
                 Money amount);
// The stored value of one item of one row (0 for an empty column or a missing row).
Money amount(const QSqlDatabase &db, Month month, const QString &employee, int fieldId);
// Deletes one row of the month.
void removeRow(const QSqlDatabase &db, Month month, const QString &employee);

struct Outcome
{
    int rows = 0;    // the month's rows after the recalculation
    int added = 0;   // rows added for active employees without one
    int removed = 0; // rows of employees no longer active
};

// The recalculation, all or nothing. Every formula is checked against the items in use before
// anything is written; a formula that fails is refused with the check's message.
Result<Outcome> recalculate(const QSqlDatabase &db, Month month);

} // namespace PayrollMonth
