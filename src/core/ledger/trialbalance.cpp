/*
 * Builds two read-only reports: the trial balance of one month from the stored month balance rows,
 * with each account's figures placed on the side of its direction, and a summary of voucher lines
 * over a date range grouped by level-1 code prefix. Both look up account names, and for the trial
 * balance also direction and level, in a chart read once from iteminfo into a hash keyed by code.
 * The trial balance refuses a month outside the books before reading anything. The summary builds
 * its SQL piece by piece with positional parameters whose order must follow the text.
 */
#include "core/ledger/trialbalance.h"

#include "core/db/money.h"
#include "core/db/sql.h"
#include "core/db/sqldialect.h"
#include "core/ledger/balances.h"
#include "core/masterdata/accountcodes.h"

#include <QHash>

#include <array>

using Balances::Side;

namespace {

// One chart account as both reports need it; a code absent from iteminfo yields a
// default-constructed entry through QHash::value, with an empty name.
struct ChartEntry
{
    QString name;
    Side side = Side::Debit;
    int level = 0;
};

QHash<QString, ChartEntry> readChart(const QSqlDatabase &db)
{
    QHash<QString, ChartEntry> chart;
    QSqlQuery query = Sql::exec(db, QStringLiteral("select itembm,itemmc,jhd,kmjc from iteminfo"));
    while (query.next()) {
        chart.insert(query.value(0).toString(),
                     {query.value(1).toString(), Balances::sideOfJhd(query.value(2).toInt()),
                      query.value(3).toInt()});
    }
    return chart;
}

// A balance on the side of the account's direction, the other side zero.
std::pair<Money, Money> onItsSide(Money balance, Side side)
{
    // A negative balance keeps its sign on its own side: a debit account overdrawn by 20 gives
    // (-20, 0), not (0, 20).
    return side == Side::Debit ? std::pair{balance, Money()} : std::pair{Money(), balance};
}

} // namespace

Status TrialBalance::checkMonth(const OpenBooks &books, int year, int month)
{
    // Compared as (year, month) pairs: with books opened in month 7 of a year, month 6 of that
    // year is refused while month 1 of the next year passes this test.
    if (year < books.startYear || (year == books.startYear && month < books.startMonth))
        return Refusal{QStringLiteral("月份不能小于开帐日期")};
    if (year > books.curYear || (year == books.curYear && month > books.curMonth))
        return Refusal{QStringLiteral("月份不能大于当前会计月份")};
    return Done{};
}

Result<RowSet> TrialBalance::build(const QSqlDatabase &db, const OpenBooks &books, int year,
                                   int month, int level)
{
    if (const Status allowed = checkMonth(books, year, month); !allowed)
        return Refusal{allowed.message()};
    const QHash<QString, ChartEntry> chart = readChart(db);
    const CodeLevels levels = CodeLevels::fromBooks(books);

    RowSet rows({{QStringLiteral("hh")},
                 {QStringLiteral("itembm"), QStringLiteral("科目编码")},
                 {QStringLiteral("kmmc"), QStringLiteral("科目名称")},
                 {QStringLiteral("qcjf"), QStringLiteral("期初借方")},
                 {QStringLiteral("qcdf"), QStringLiteral("期初贷方")},
                 {QStringLiteral("bqjf"), QStringLiteral("本期借方")},
                 {QStringLiteral("bqdf"), QStringLiteral("本期贷方")},
                 {QStringLiteral("qmjf"), QStringLiteral("期末借方")},
                 {QStringLiteral("qmdf"), QStringLiteral("期末贷方")},
                 {QStringLiteral("bnjf"), QStringLiteral("本年借方")},
                 {QStringLiteral("bndf"), QStringLiteral("本年贷方")}});
    std::array<Money, 8> totals{};
    for (const Balances::MonthRow &row : Balances::readMonthRows(db, year, month)) {
        const auto known = chart.constFind(row.code);
        // A balance row whose code has no chart entry is neither dropped nor filtered at a wrong
        // depth; its level comes from the code's length under the books' level lengths.
        const ChartEntry entry = known != chart.cend()
                                     ? *known
                                     : ChartEntry{QString(), Side::Debit, levels.levelOf(row.code)};
        // With level 2, the level-1 and level-2 accounts are listed and deeper ones skipped.
        if (entry.level > level)
            continue;
        const Money opening = row.openingBalance(entry.side);
        const Money debits = row.debits;
        const Money credits = row.credits;
        // A debit account opening at 100 with debits 30 and credits 50 closes at 80; a credit
        // account with the same figures closes at 120.
        const Money closing =
            entry.side == Side::Debit ? opening + debits - credits : opening - debits + credits;
        const auto [openingDebit, openingCredit] = onItsSide(opening, entry.side);
        const auto [closingDebit, closingCredit] = onItsSide(closing, entry.side);
        const std::array<Money, 8> amounts = {openingDebit,
                                              openingCredit,
                                              debits,
                                              credits,
                                              closingDebit,
                                              closingCredit,
                                              row.debitsBefore + debits,
                                              row.creditsBefore + credits};
        // hh is the count of rows already appended, so numbering starts at 0 and the total row
        // gets the number of account rows.
        QVariantList values{rows.rowCount(), row.code, entry.name};
        for (size_t i = 0; i < amounts.size(); ++i) {
            values << amounts[i].toFixed();
            // Only level-1 rows feed the totals, so the total row does not change with the chosen
            // level.
            if (entry.level == 1)
                totals[i] += amounts[i];
        }
        rows.appendRow(values);
    }
    QVariantList total{rows.rowCount(), QStringLiteral("合计"), QString()};
    for (const Money amount : totals)
        total << amount.toFixed();
    rows.appendRow(total);
    return rows;
}

RowSet AccountSummary::build(const QSqlDatabase &db, const OpenBooks &books,
                             const Conditions &conditions)
{
    const SqlDialect &dialect = SqlDialect::of(db);
    // The length of a level-1 code; taking that prefix of every line's code groups sub-accounts
    // under their level-1 account.
    const int length = books.levels[0];
    // The to-date counts whole: a line dated that day at any time is in.
    QString statement =
        QStringLiteral("select substr(itembm,1,?), %1, %2 from account where rq>=? and rq<?")
            .arg(dialect.sumCents(QStringLiteral("jfje")),
                 dialect.sumCents(QStringLiteral("dfje")));
    // The values must follow the placeholders' order in the text: the prefix length from the
    // select list first, then the two dates, then each condition in the order it is appended.
    QVariantList values{length, Sql::dateValue(conditions.from),
                        Sql::dateValue(conditions.to.addDays(1))};
    // All adds no condition; Yes binds 1 and No binds 0 to the flag column.
    const auto filter = [&](AccountSummary::Filter chosen, const char *column) {
        if (chosen != Filter::All) {
            statement += QStringLiteral(" and %1=?").arg(QLatin1String(column));
            values << (chosen == Filter::Yes ? 1 : 0);
        }
    };
    filter(conditions.reviewed, "fhbz");
    filter(conditions.posted, "jzbz");
    // A zero bound adds no condition, leaving that side of the number range open.
    if (conditions.numberFrom > 0) {
        statement += QStringLiteral(" and pzbh>=?");
        values << conditions.numberFrom;
    }
    if (conditions.numberTo > 0) {
        statement += QStringLiteral(" and pzbh<=?");
        values << conditions.numberTo;
    }
    // By position: the same parameter bound twice is two expressions to PostgreSQL.
    statement += QStringLiteral(" group by 1 order by 1");

    const QHash<QString, ChartEntry> chart = readChart(db);
    RowSet rows({{QStringLiteral("itembm"), QStringLiteral("科目编码")},
                 {QStringLiteral("kmmc"), QStringLiteral("科目名称")},
                 {QStringLiteral("jfje"), QStringLiteral("借方金额")},
                 {QStringLiteral("dfje"), QStringLiteral("贷方金额")}});
    QSqlQuery query = Sql::exec(db, statement, values);
    while (query.next()) {
        const QString code = query.value(0).toString();
        // A code with no chart entry gets an empty name; the sums arrive as whole cents from the
        // dialect's expression and become fixed-point text.
        rows.appendRow({code, chart.value(code).name,
                        Money::fromCents(query.value(1).toLongLong()).toFixed(),
                        Money::fromCents(query.value(2).toLongLong()).toFixed()});
    }
    return rows;
}
