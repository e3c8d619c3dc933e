#pragma once

#include "core/common/result.h"
#include "core/reports/askformula.h"
#include "sheet/workbook.h"

#include <QSqlDatabase>
#include <QString>

// The workbooks of the financial statements: table/<code>.xlsx in the home folder, one per
// report of bb_excel, each with its formula sheet "报表公式". Generating a statement for a
// period copies the formula sheet to a sheet named after the period and computes its formulas.
namespace StatementBook {

inline const QString FormulaSheet = QStringLiteral("报表公式");
inline const QString Generated = QStringLiteral("帐转表完成     ");
inline const QString NoFormulaSheet = QStringLiteral("没有发现'报表公式'页，无法生成报表！     ");
inline const QString Missing = QStringLiteral("报表不存在！");
// The income statement, whose net profit the cash-flow statement reads.
inline const QString IncomeStatement = QStringLiteral("102");

// The workbook of a report: <home>/table/<code>.xlsx.
QString workbookPath(const QString &home, const QString &code);
// A report code names its workbook file: refused when it is empty or holds anything but
// letters, digits, "_" and "-" (no slashes, dots or blanks).
Status checkCode(const QString &code);

// Reads a workbook; refused with a message naming the file when it is missing, not a zip
// file or not a workbook.
Result<Sheet::Workbook> read(const QString &path);
// Writes the workbook through a temporary file renamed over the old one: on any failure the
// file on disk is as it was.
Status write(const Sheet::Workbook &book, const QString &path);

// A new workbook holding only an empty formula sheet.
Status createEmpty(const QString &path);

struct Request
{
    QString code; // the report, e.g. "102"
    int year = 0;
    AskFormula::ReportPeriod period;
    QString setName;
};

// Generates the report for the period: the period sheet (replaced when it exists, else put
// after the first sheet) becomes a copy of the formula sheet with every formula cell computed,
// and the workbook is saved. The income statement stores its net profit in rpt_data.LR01.
// Refusals leave the workbook and rpt_data as they were; database failures throw DbError.
Status generate(const QSqlDatabase &db, const QString &home, const Request &request);

// The period sheet of a generated report, with the workbook it belongs to (its number formats).
struct PeriodSheet
{
    Sheet::Workbook book;
    Sheet::Worksheet sheet;
};
Result<PeriodSheet> generatedSheet(const QString &home, const QString &code,
                                   const QString &periodLabel);

} // namespace StatementBook
