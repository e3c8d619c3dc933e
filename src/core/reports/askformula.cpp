/*
 * Evaluates the ASK calls of statement cells and reads and writes the stored figures of rpt_data.
 * evaluateCell finds each call in a cell's text and has EvaluateAsk turn it into the figure's
 * text. It splices that text in and hands the result to DecimalExpr for exact arithmetic.
 * EvaluateAsk splits the call at its commas into a family (ZW ledger, XJ cash flow, LR stored), a
 * code, an item and a tail holding the previous-year flag, then fetches the figure for the
 * Context's year and period. ReportPeriod maps the nineteen period labels to their month spans and
 * rpt_data keys.
 */
#include "core/reports/askformula.h"

#include "core/cashflow/cashflowcodes.h"
#include "core/cashflow/cashflowworksheet.h"
#include "core/context/syspublic.h"
#include "core/db/dberror.h"
#include "core/db/sql.h"
#include "core/db/transaction.h"
#include "core/ledger/balances.h"

#include <QSqlRecord>

namespace {

enum class Family { Ledger, CashFlow, Stored };

// Codes are ASCII digits and capital letters only, as calls reach EvaluateAsk already upper case;
// empty text is refused.
bool isCodeText(const QString &code)
{
    if (code.isEmpty())
        return false;
    for (QChar c : code) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z')))
            return false;
    }
    return true;
}

// Where the item of a call ends: a comma wherever it stands comes first, so a previous-year
// flag written after the closing quote leaves the quote on the item and the call fails.
qsizetype itemEnd(const QString &text)
{
    for (QChar stop : {u',', u'"', u'\'', u')'}) {
        const qsizetype at = text.indexOf(stop);
        if (at >= 0)
            return at;
    }
    return -1;
}

// The exact cents become the figure's text, e.g. 150050 cents give "1500.5" and 200000 give
// "2000".
QString textOf(Money amount)
{
    return Decimal::fromMoney(amount).toText();
}

// rpt_data's figure columns are named in the statement text, so one is joined into a statement
// only once the table is known to hold it.
void requireColumn(const QSqlDatabase &db, const QString &column)
{
    if (!db.record(QStringLiteral("rpt_data")).contains(column))
        throw DbError(QStringLiteral("报表数据表 rpt_data 中没有列 %1").arg(column));
}

} // namespace

namespace AskFormula {

std::optional<ReportPeriod> ReportPeriod::ofLabel(const QString &label)
{
    // Each entry is label, first month, last month and rpt_data key.
    static const QList<ReportPeriod> spans = {
        {QStringLiteral("一季度"), 1, 3, 31}, {QStringLiteral("二季度"), 4, 6, 32},
        {QStringLiteral("三季度"), 7, 9, 33}, {QStringLiteral("四季度"), 10, 12, 34},
        {QStringLiteral("上半年"), 1, 6, 61}, {QStringLiteral("下半年"), 7, 12, 62},
        {QStringLiteral("全年"), 1, 12, 66},
    };
    const QString text = label.trimmed();
    // Month labels are matched exactly as "1月" to "12月", so "01月" is refused; a month's key is its
    // own number.
    for (int month = 1; month <= 12; ++month) {
        if (text == QStringLiteral("%1月").arg(month))
            return ReportPeriod{text, month, month, month};
    }
    for (const ReportPeriod &span : spans) {
        if (span.label == text)
            return span;
    }
    return std::nullopt;
}

QStringList ReportPeriod::labels()
{
    QStringList labels;
    for (int month = 1; month <= 12; ++month)
        labels << QStringLiteral("%1月").arg(month);
    labels << QStringLiteral("一季度") << QStringLiteral("二季度") << QStringLiteral("三季度")
           << QStringLiteral("四季度") << QStringLiteral("上半年") << QStringLiteral("下半年")
           << QStringLiteral("全年");
    return labels;
}

// Only a to z change, so Chinese text and every other character pass through untouched.
QString asciiUpper(const QString &text)
{
    QString upper = text;
    for (QChar &c : upper) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 'a' + 'A');
    }
    return upper;
}

std::optional<QString> EvaluateAsk(const Context &context, const QString &call)
{
    // Both words are matched anywhere in the call and before any parsing, so they win over every
    // family.
    if (call.contains(QStringLiteral("公司名称")))
        return context.setName;
    if (call.contains(QStringLiteral("期间")))
        return QStringLiteral("%1年%2").arg(context.year).arg(context.period.label);

    QString rest = call;
    const qsizetype familyEnd = rest.indexOf(u',');
    if (familyEnd < 0)
        return std::nullopt;
    // The family is looked for only up to the first comma, e.g. in ASK("ZW, for
    // ASK("ZW,1001,年初余额"); ZW is tested before XJ and LR.
    const QString familyPart = rest.left(familyEnd + 1);
    Family family;
    if (familyPart.contains(QStringLiteral("ZW")))
        family = Family::Ledger;
    else if (familyPart.contains(QStringLiteral("XJ")))
        family = Family::CashFlow;
    else if (familyPart.contains(QStringLiteral("LR")))
        family = Family::Stored;
    else
        return std::nullopt;
    rest = rest.mid(familyEnd + 1);

    const qsizetype codeEnd = rest.indexOf(u',');
    if (codeEnd < 0)
        return std::nullopt;
    const QString code = rest.left(codeEnd).trimmed();
    rest = rest.mid(codeEnd + 1);
    if (!isCodeText(code))
        return std::nullopt;

    // Trace ASK("ZW,1001,年初余额,1"): after the code, rest is 年初余额,1"), the comma ends the item 年初余额
    // and the tail 1") holds the flag, so the previous year is read; without the flag the quote
    // ends the item.
    const qsizetype end = itemEnd(rest);
    if (end < 0)
        return std::nullopt;
    const QString item = rest.left(end).trimmed();
    const QString tail = rest.mid(end + 1);
    if (item.isEmpty())
        return std::nullopt;

    // Any 1 anywhere in the tail counts as the flag.
    const bool previousYear = tail.contains(u'1');
    const int year = previousYear ? context.year - 1 : context.year;
    const ReportPeriod &period = context.period;
    switch (family) {
    case Family::Ledger:
        // An item Balances does not know as a figure kind makes the call malformed rather than
        // zero.
        if (!Balances::figureKindOf(item))
            return std::nullopt;
        return textOf(Balances::AccountFigure(context.db, code, year, period.firstMonth, item,
                                              period.lastMonth));
    case Family::CashFlow:
        // Only the inflow and outflow items of CashFlowCodes are accepted.
        if (item != CashFlowCodes::Inflow && item != CashFlowCodes::Outflow)
            return std::nullopt;
        return textOf(
            CashFlowFigure(context.db, code, year, period.firstMonth, item, period.lastMonth));
    case Family::Stored:
        // The flag means nothing to a stored figure: it belongs to its own year and period.
        return textOf(ReadReportValue(context.db, context.year, period.key, reportColumnOf(code)));
    }
    return std::nullopt;
}

std::optional<CellValue> evaluateCell(const Context &context, const QString &text)
{
    static const QString Ask = QStringLiteral("ASK");
    QString formula = text;
    // The search goes on after each value put in, so that a value holding the letters ASK (an
    // account-set name) is never taken for a call.
    qsizetype from = 0;
    // Each call ends at the first ) after its ASK, so a call cannot hold a parenthesis of its own.
    // Example: ASK("ZW,1001,年初余额")+ASK("ZW,1002,年初余额") with figures 1500.5 and 200 becomes
    // 1500.5+200, which evaluates to 1700.5.
    for (qsizetype at = formula.indexOf(Ask, from); at >= 0; at = formula.indexOf(Ask, from)) {
        const qsizetype close = formula.indexOf(u')', at);
        if (close < 0)
            return std::nullopt;
        const auto value = EvaluateAsk(context, formula.mid(at, close - at + 1));
        if (!value)
            return std::nullopt;
        formula = formula.left(at) + *value + formula.mid(close + 1);
        from = at + value->size();
    }
    // A substituted formula CheckExpression does not accept stays text, as for a heading built
    // from ASK("期间").
    if (!CheckExpression(formula))
        return CellValue::ofText(formula);
    // No resolver is passed, so only numbers, operators, parentheses and blanks can be computed; a
    // division by zero or an overflow gives nothing.
    const auto number = DecimalExpr::evaluate(formula);
    if (!number)
        return std::nullopt;
    return CellValue::ofNumber(*number);
}

QString cellErrorMessage(int row, int column, const QString &text)
{
    return QStringLiteral("第%1行%2列公式错误 %3").arg(row).arg(column).arg(text);
}

QString reportColumnOf(const QString &code)
{
    // Example: code 5 gives LR5, shorter than four characters, so LR05; code 12 gives LR12.
    const QString column = QStringLiteral("LR") + code;
    return column.size() < 4 ? QStringLiteral("LR0") + code : column;
}

Money ReadReportValue(const QSqlDatabase &db, int year, int periodKey, const QString &column)
{
    requireColumn(db, column);
    return Money::fromSqlValue(Sql::scalar(
        db, QStringLiteral("select %1 from rpt_data where kjnf=? and kjyf=?").arg(column),
        {year, periodKey}));
}

void SaveReportValue(const QSqlDatabase &db, int year, int periodKey, Money value,
                     const QString &column)
{
    requireColumn(db, column);
    // The count, the insert of a missing row and the update share one transaction committed only
    // after the update, so a new row is stored together with its figure.
    Transaction transaction(db);
    const QVariant count =
        Sql::scalar(db, QStringLiteral("select count(*) from rpt_data where kjnf=? and kjyf=?"),
                    {year, periodKey});
    // A period with no row yet gets one holding only its year and key, which the update then
    // fills.
    if (count.toInt() == 0)
        Sql::exec(db, QStringLiteral("insert into rpt_data (kjnf,kjyf) values (?,?)"),
                  {year, periodKey});
    Sql::exec(db, QStringLiteral("update rpt_data set %1=? where kjnf=? and kjyf=?").arg(column),
              {value.toSqlValue(), year, periodKey});
    transaction.commit();
}

} // namespace AskFormula
