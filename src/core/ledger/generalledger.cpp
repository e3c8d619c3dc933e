/*
 * Builds the general ledger straight from the year's balance rows. After checking the span against
 * the open books, build keeps the rows whose code lies between first and last and joins them to
 * the chart for name, side and level. Each account that passes the activity and level filters then
 * gets an opening row and, for each month, a month-total row and a year-to-date row, all numbered
 * by block.
 */
#include "core/ledger/generalledger.h"

#include "core/db/sql.h"
#include "core/ledger/balances.h"
#include "core/masterdata/accountcodes.h"

#include <QHash>

using Balances::Side;

namespace {

struct ChartEntry
{
    QString name;
    Side side = Side::Debit;
    // Taken from kmjc, and compared against the request's level.
    int level = 0;
};

QString directionOf(Money balance, Side side)
{
    if (balance.isZero())
        return QStringLiteral("平");
    return side == Side::Debit ? QStringLiteral("借") : QStringLiteral("贷");
}

// True when some month of the span has a posted amount; amounts of a span that cancel out
// are turnover all the same.
bool hasTurnover(const Balances::YearRow &row, int from, int to)
{
    // jf and df are indexed from 0, so month 1 is element 0.
    for (int month = from; month <= to; ++month) {
        if (!row.jf[month - 1].isZero() || !row.df[month - 1].isZero())
            return true;
    }
    return false;
}

QString monthLabel(int month)
{
    return QString::number(month) + QStringLiteral("月");
}

} // namespace

Result<RowSet> GeneralLedger::build(const QSqlDatabase &db, const OpenBooks &books,
                                    const Request &request)
{
    const int year = request.year;
    // The first month is checked against the books' start and the last month against the current
    // month.
    if (year < books.startYear || (year == books.startYear && request.fromMonth < books.startMonth))
        return Refusal{QStringLiteral("起始月份不能小于开帐日期")};
    if (year > books.curYear || (year == books.curYear && request.toMonth > books.curMonth))
        return Refusal{QStringLiteral("终止月份不能大于当前会计月份")};

    QList<const Balances::YearRow *> chosen;
    const Balances::YearBalances balances(db, year);
    for (const Balances::YearRow &row : balances.rows()) {
        // Plain string comparison: with last "1002", "100201" is left out because it sorts after
        // "1002", while with first "1002" it is kept.
        const bool afterFirst = request.first.isEmpty() || row.code >= request.first;
        const bool beforeLast = request.last.isEmpty() || row.code <= request.last;
        if (afterFirst && beforeLast)
            chosen.append(&row);
    }
    // The refusal covers any range that matches no balance row, including one given upside down.
    if (chosen.isEmpty())
        return Refusal{QStringLiteral("选择科目范围应按从小到大的次序")};

    QHash<QString, ChartEntry> chart;
    QSqlQuery query = Sql::exec(db, QStringLiteral("select itembm,itemmc,jhd,kmjc from iteminfo"));
    while (query.next()) {
        chart.insert(query.value(0).toString(),
                     {query.value(1).toString(), Balances::sideOfJhd(query.value(2).toInt()),
                      query.value(3).toInt()});
    }
    const CodeLevels levels = CodeLevels::fromBooks(books);

    RowSet rows({{QStringLiteral("hh")},
                 {QStringLiteral("pzzy"), QStringLiteral("摘要")},
                 {QStringLiteral("itembm"), QStringLiteral("科目编码")},
                 {QStringLiteral("kmmc"), QStringLiteral("科目名称")},
                 {QStringLiteral("yf"), QStringLiteral("月份")},
                 {QStringLiteral("jfje"), QStringLiteral("借方金额")},
                 {QStringLiteral("dfje"), QStringLiteral("贷方金额")},
                 {QStringLiteral("jhdmc"), QStringLiteral("方向")},
                 {QStringLiteral("ye"), QStringLiteral("余额")}});
    int block = 0;
    for (const Balances::YearRow *row : chosen) {
        if (request.hideWithoutActivity && !hasTurnover(*row, request.fromMonth, request.toMonth))
            continue;
        const auto known = chart.constFind(row->code);
        // An account missing from the chart gets an empty name, the debit side and the level its
        // code implies.
        const ChartEntry entry =
            known != chart.cend() ? *known
                                  : ChartEntry{QString(), Side::Debit, levels.levelOf(row->code)};
        if (entry.level > request.level)
            continue;
        const Balances::Opening opening = Balances::openingOf(*row, request.fromMonth, entry.side);
        Money balance = opening.balance;
        Money debits = opening.debitsBefore;
        Money credits = opening.creditsBefore;
        // The opening row has no turnover amounts; its month label is the first month of the span.
        rows.appendRow({block, QStringLiteral("期初余额"), row->code, entry.name,
                        monthLabel(request.fromMonth), QVariant(), QVariant(),
                        directionOf(balance, entry.side), balance.toFixed()});
        for (int month = request.fromMonth; month <= request.toMonth; ++month) {
            const Money debit = row->jf[month - 1];
            const Money credit = row->df[month - 1];
            debits += debit;
            credits += credit;
            // A debit-side account gains debit minus credit: a debit of 100 and a credit of 30
            // raise it by 70, while a credit-side account would fall by 70.
            balance += entry.side == Side::Debit ? debit - credit : credit - debit;
            rows.appendRow({block, QStringLiteral("本月合计"), QVariant(), QVariant(),
                            monthLabel(month), debit.toFixed(), credit.toFixed(),
                            directionOf(balance, entry.side), balance.toFixed()});
            rows.appendRow({block, QStringLiteral("本年累计"), QVariant(), QVariant(),
                            monthLabel(month), debits.toFixed(), credits.toFixed(), QVariant(),
                            QVariant()});
        }
        // Counts only the accounts that produced rows, so hh runs 0, 1, 2 without gaps.
        ++block;
    }
    return rows;
}
