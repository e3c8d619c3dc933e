#pragma once

#include "core/db/money.h"
#include "core/reports/decimalexpr.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>

// The statement formula language: cells of a statement sheet hold calls of ASK joined by
// arithmetic, e.g. ASK("ZW,1001,年初余额")+ASK("ZW,1002,年初余额"). Generating a statement
// replaces every call by the figure it names and computes the arithmetic exactly.
namespace AskFormula {

// A period a statement is generated for: a month, a quarter, a half-year or the year.
struct ReportPeriod
{
    QString label;      // "3月", "一季度", "上半年", "全年"
    int firstMonth = 0; // the months it spans
    int lastMonth = 0;
    int key = 0; // its number in rpt_data.kjyf: 1..12, 31..34, 61, 62, 66

    // The period of a label (blanks around it ignored), or nothing for any other text.
    static std::optional<ReportPeriod> ofLabel(const QString &label);
    // The nineteen labels in the order the period dialog lists them.
    static QStringList labels();
};

// What every cell of one generation shares.
struct Context
{
    QSqlDatabase db;
    int year = 0;
    ReportPeriod period;
    QString setName; // the open account set's name, for ASK("公司名称")
};

// The text converted to upper case in its ASCII letters only.
QString asciiUpper(const QString &text);

// One call, from "ASK" up to and including its closing parenthesis, already upper case. Its
// value as text, or nothing when the call is malformed. Database failures throw DbError, among
// them an LR call naming a figure rpt_data does not hold.
std::optional<QString> EvaluateAsk(const Context &context, const QString &call);

// What a formula cell becomes: a number, or a text when the substituted formula is not
// arithmetic (a heading such as 2008年一季度).
struct CellValue
{
    bool isNumber = false;
    Decimal number;
    QString text; // the number in the general 15-digit format, or the text itself

    static CellValue ofText(const QString &text) { return {false, Decimal(), text}; }
    static CellValue ofNumber(const Decimal &number) { return {true, number, number.toText()}; }
};

// A cell's text (trimmed, upper case) with every call replaced and the arithmetic computed.
// Nothing when a call fails or the arithmetic cannot be computed (a division by zero).
std::optional<CellValue> evaluateCell(const Context &context, const QString &text);

// "第3行2列公式错误 " and the cell's text: the refusal of a failing formula cell.
QString cellErrorMessage(int row, int column, const QString &text);

// The rpt_data column of an LR code: "LR" and the code, with a 0 before a one-digit code.
QString reportColumnOf(const QString &code);
// The figure stored for the year and period key, zero when none is. A column rpt_data lacks
// throws DbError.
Money ReadReportValue(const QSqlDatabase &db, int year, int periodKey, const QString &column);
// Stores the figure for the year and period key, adding the row when there is none.
void SaveReportValue(const QSqlDatabase &db, int year, int periodKey, Money value,
                     const QString &column);

} // namespace AskFormula
