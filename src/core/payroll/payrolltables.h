#pragma once

#include "core/payroll/payrollitems.h"
#include "core/payroll/payrollmonth.h"
#include "core/rowset/rowset.h"

#include <QSqlDatabase>
#include <QString>

// The views of a payroll month: the entry grid, the payslips, the payroll sheet (the payslips
// and a total line) and the summary by department (and a grand total). Each has the columns
// 部门 / 编号 / 姓名 (the summary 部门 only) and then the items in use: the additions, gross pay,
// the deductions, total deductions and net pay. Amounts are exact decimal texts.
namespace PayrollTables {

inline const QString AllDepartments = QStringLiteral("全部部门");
inline const QString TotalText = QStringLiteral("合计");

// The item columns in their order, for the items in use.
QList<PayrollItems::Item> itemColumns(const QSqlDatabase &db);

// The month's rows for entry, in code order, the department's code in `bmbm`.
RowSet entryRows(const QSqlDatabase &db, PayrollMonth::Month month,
                 const QString &department = QString());
// The payslips: the month's rows by department and code; `department` (a code) keeps that
// department and its sub-departments.
RowSet payslips(const QSqlDatabase &db, PayrollMonth::Month month,
                const QString &department = QString());
// The payroll sheet: the payslips and a total line whose 编号 reads "合计".
RowSet sheet(const QSqlDatabase &db, PayrollMonth::Month month,
             const QString &department = QString());
// The summary: a line per department in code order, each over the department and its
// sub-departments, and a "合计" line over the month.
RowSet summary(const QSqlDatabase &db, PayrollMonth::Month month);

// The panel's text: "工资月份：2024年5月".
QString monthText(PayrollMonth::Month month);

} // namespace PayrollTables
