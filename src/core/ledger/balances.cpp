/*
 * Computes account figures from the yearly rows of account_ye and from voucher-line sums of
 * account. Year rows are read in full (yearColumns with readRow, used by readYearRow, YearBalances
 * and splitLeaves) or as local cents only (localCentsColumns with readLocalRow, used by
 * AccountFigure), while readMonthRows has the server add up one month's columns. Department,
 * project and carry-forward figures go through lineSums and openingSum, with the subtree
 * conditions built by underCode. AccountFigure maps a formula keyword to a FigureKind: the
 * carry-forward and sub-account kinds run their own queries, and the rest are taken from one row
 * by rowFigure.
 */
#include "core/ledger/balances.h"

#include "core/db/sql.h"
#include "core/db/sqldialect.h"

#include <QSet>
#include <QStringList>

#include <algorithm>

namespace Balances {

namespace {

// The number of monthly columns per prefix, matching the std::array<Money, 12> fields of YearRow.
constexpr int Months = 12;

// The columns of account_ye in the order readRow expects them, each after `alias` ("y." or "").
QString yearColumns(const QString &alias = {})
{
    // This order fixes the offsets readRow uses: code at 0, the six year figures at 1..6,
    // jf1..jf12 at 7..18, df at 19..30, wbjf at 31..42 and wbdf at 43..54, 55 columns in all.
    QStringList names{QStringLiteral("itembm"), QStringLiteral("ncye"),   QStringLiteral("ljjf"),
                      QStringLiteral("ljdf"),   QStringLiteral("wbncye"), QStringLiteral("wbljjf"),
                      QStringLiteral("wbljdf")};
    for (const char *prefix : {"jf", "df", "wbjf", "wbdf"}) {
        for (int month = 1; month <= Months; ++month)
            names << QLatin1String(prefix) + QString::number(month);
    }
    // With alias "y." each column becomes e.g. "y.itembm", so the list can be used in a join with
    // iteminfo without ambiguous names.
    for (QString &name : names)
        name.prepend(alias);
    return names.join(QLatin1Char(','));
}

// Reads the columns of yearColumns() from `first` on, of a query or of a row already read.
template <typename Columns>
YearRow readRow(const Columns &columns, int first = 0)
{
    // Every column is offset by `first`: splitLeaves passes 1 because its column 0 is i.jhd, while
    // readYearRow and YearBalances pass 0.
    const auto money = [&](int column) {
        return Money::fromSqlValue(columns.value(first + column));
    };
    YearRow row;
    row.code = columns.value(first).toString();
    row.ncye = money(1);
    row.ljjf = money(2);
    row.ljdf = money(3);
    row.wbncye = money(4);
    row.wbljjf = money(5);
    row.wbljdf = money(6);
    // Month m counts from 0 here, so df3 (m = 2) is read from column 7 + 12 + 2 = 21.
    for (int m = 0; m < Months; ++m) {
        row.jf[m] = money(7 + m);
        row.df[m] = money(7 + Months + m);
        row.wbjf[m] = money(7 + 2 * Months + m);
        row.wbdf[m] = money(7 + 3 * Months + m);
    }
    return row;
}

// The local-currency columns of account_ye in exact cents (ncye, ljjf, ljdf, jf1..jf12,
// df1..df12), each after `alias`: what the figures of one account need, without the foreign
// currency's columns or the decimal texts a server sends for them.
QString localCentsColumns(const SqlDialect &dialect, const QString &alias)
{
    QStringList terms;
    for (const char *name : {"ncye", "ljjf", "ljdf"})
        terms << dialect.cents(alias + QLatin1String(name));
    for (const char *prefix : {"jf", "df"}) {
        for (int month = 1; month <= Months; ++month)
            terms << dialect.cents(alias + QLatin1String(prefix) + QString::number(month));
    }
    return terms.join(QLatin1Char(','));
}

// Reads the columns of localCentsColumns() from `first` on; the foreign figures stay zero.
YearRow readLocalRow(const QVariantList &columns, int first)
{
    // The server has already turned each value into whole cents through dialect.cents, so a plain
    // integer conversion is exact.
    const auto money = [&](int column) {
        return Money::fromCents(columns.value(first + column).toLongLong());
    };
    YearRow row;
    row.ncye = money(0);
    row.ljjf = money(1);
    row.ljdf = money(2);
    // Offsets: ncye, ljjf and ljdf at 0..2, jf1 at 3 and df1 at 15, matching the term order of
    // localCentsColumns.
    for (int m = 0; m < Months; ++m) {
        row.jf[m] = money(3 + m);
        row.df[m] = money(3 + Months + m);
    }
    return row;
}

// The span is clamped to 1..12, so sum(jf, 0, 0) and any span with from > to give zero;
// balanceAfter(0) and openingOf for month 1 rely on this.
Money sum(const std::array<Money, 12> &months, int from, int to)
{
    Money total;
    for (int month = std::max(from, 1); month <= std::min(to, Months); ++month)
        total += months[month - 1];
    return total;
}

// A balance moved by debits and credits in the account's direction.
Money moved(Money start, Money debits, Money credits, Side side)
{
    // Example: start 100, debits 30, credits 50 gives 80 for a debit account and 120 for a credit
    // account.
    return side == Side::Debit ? start + debits - credits : start - debits + credits;
}

// Lines matching `condition` (bound after year and months) summed exactly.
LineSums lineSums(const QSqlDatabase &db, const QString &condition, const QVariantList &values)
{
    // count(*) separates "no line matched" from lines that net to zero; the condition is appended
    // after "where" and `values` are bound in the order of its placeholders.
    const SqlDialect &dialect = SqlDialect::of(db);
    const QVariantList found =
        Sql::row(db,
                 QStringLiteral("select count(*), %1, %2 from account where ")
                         .arg(dialect.sumCents(QStringLiteral("jfje")),
                              dialect.sumCents(QStringLiteral("dfje")))
                     + condition,
                 values);
    LineSums sums;
    sums.found = found.value(0).toLongLong() > 0;
    sums.debits = Money::fromCents(found.value(1).toLongLong());
    sums.credits = Money::fromCents(found.value(2).toLongLong());
    return sums;
}

// Sums qcye of the given opening table; unlike lineSums it keeps no found flag, so a subtree
// without openings reads as zero.
Money openingSum(const QSqlDatabase &db, const QString &table, const QString &condition,
                 const QVariantList &values)
{
    return Money::fromCents(
        Sql::scalar(db,
                    QStringLiteral("select %1 from %2 where ")
                            .arg(SqlDialect::of(db).sumCents(QStringLiteral("qcye")), table)
                        + condition,
                    values)
            .toLongLong());
}

// "the code and every code under it", as a condition on `column` with two values to bind.
QString underCode(const QString &column)
{
    // Binds the length, then the code: for "1001" the test is substr(col,1,4)='1001', which
    // matches 1001 and 100101 but not 1002.
    return QStringLiteral("substr(%1,1,?)=?").arg(column);
}

// The carry-forward vouchers' lines under the code in months from..to, as the amount they
// carried out of the account.
Money carriedForward(const QSqlDatabase &db, const QString &code, int year, int from, int to,
                     Side side)
{
    // Only lines of vouchers whose pzly is 'sys_jzsy' count, posted or not, since no jzbz test is
    // added.
    const LineSums sums =
        lineSums(db,
                 QStringLiteral("kjnf=? and kjyf>=? and kjyf<=? and ") + underCode("itembm")
                     + QStringLiteral(" and pzly='sys_jzsy'"),
                 {year, from, to, code.size(), code});
    if (!sums.found)
        return {};
    // Signed as the amount carried out: a debit account credited 500 and debited 0 by these
    // vouchers gives 500.
    return side == Side::Debit ? sums.credits - sums.debits : sums.debits - sums.credits;
}

// The balances of the leaf accounts under the code after month `month`, split into a debit
// and a credit total, both non-negative.
std::pair<Money, Money> splitLeaves(const QSqlDatabase &db, const QString &code, int year,
                                    int month)
{
    QStringList codes;
    // Collects the chart's codes in the subtree, the code itself included, to find which of them
    // are leaves.
    QSqlQuery chart =
        Sql::exec(db, QStringLiteral("select itembm from iteminfo where ") + underCode("itembm"),
                  {code.size(), code});
    while (chart.next())
        codes << chart.value(0).toString();
    // In code order a code is followed by its sub-codes, if it has any.
    std::sort(codes.begin(), codes.end());
    // A code is a leaf when the next sorted code does not start with it: of 1001, 100101 and
    // 100102, only the last two are leaves.
    QSet<QString> leaves;
    for (qsizetype i = 0; i < codes.size(); ++i) {
        if (i + 1 == codes.size() || !codes.at(i + 1).startsWith(codes.at(i)))
            leaves.insert(codes.at(i));
    }

    Money debit, credit;
    // The inner join drops year rows whose code is missing from the chart; jhd comes first and the
    // year columns follow from column 1.
    QSqlQuery rows = Sql::exec(
        db,
        QStringLiteral("select i.jhd, %1 from account_ye y join iteminfo i on i.itembm=y.itembm "
                       "where y.kjnf=? and ")
                .arg(yearColumns(QStringLiteral("y.")))
            + underCode("y.itembm"),
        {year, code.size(), code});
    // Rows of non-leaf accounts are skipped, because they already hold their sub-accounts' sums
    // and would count them twice.
    while (rows.next()) {
        const YearRow row = readRow(rows, 1);
        if (!leaves.contains(row.code))
            continue;
        const Side side = sideOfJhd(rows.value(0).toInt());
        // A balance on the leaf's own side counts on that side, one on the other side there.
        const Money balance = row.balanceAfter(month, side);
        // Example: a debit leaf at −40 lies on the credit side, so credit grows by 40; a credit
        // leaf at 25 lies on its own side and also adds 25 to credit.
        const bool ownSide = balance >= Money();
        const Money amount = ownSide ? balance : -balance;
        if ((side == Side::Debit) == ownSide)
            debit += amount;
        else
            credit += amount;
    }
    return {debit, credit};
}

} // namespace

Side sideOfText(const QString &text)
{
    // Only the exact text "借" is debit; an empty or any other text is credit.
    return text == QStringLiteral("借") ? Side::Debit : Side::Credit;
}

Side sideOfJhd(int jhd)
{
    return jhd == 1 ? Side::Debit : Side::Credit;
}

Side sideOfAccount(const QSqlDatabase &db, const QString &code)
{
    const QVariant jhd =
        Sql::scalar(db, QStringLiteral("select jhd from iteminfo where itembm=?"), {code});
    // A code without a chart row reads as debit.
    return jhd.isValid() ? sideOfJhd(jhd.toInt()) : Side::Debit;
}

QDate MonthFirstDay(int year, int month)
{
    return QDate(year, month, 1);
}

QDate MonthLastDay(int year, int month)
{
    // The first day of the next month less one day, so month 2 of a leap year ends on the 29th and
    // month 12 on the 31st.
    return MonthFirstDay(year, month).addMonths(1).addDays(-1);
}

Money YearRow::debits(int from, int to) const
{
    return sum(jf, from, to);
}

Money YearRow::credits(int from, int to) const
{
    return sum(df, from, to);
}

Money YearRow::foreignDebits(int from, int to) const
{
    return sum(wbjf, from, to);
}

Money YearRow::foreignCredits(int from, int to) const
{
    return sum(wbdf, from, to);
}

Money YearRow::balanceAfter(int month, Side side) const
{
    // Month 0 yields ncye moved by ljjf and ljdf alone, because sum over 1..0 is zero.
    return moved(ncye, ljjf + debits(1, month), ljdf + credits(1, month), side);
}

Opening openingOf(const YearRow &row, int month, Side side)
{
    Opening opening;
    opening.found = true;
    // Turnover through the month before; for month 1 that is only the accumulation before the
    // books began.
    opening.debitsBefore = row.ljjf + row.debits(1, month - 1);
    opening.creditsBefore = row.ljdf + row.credits(1, month - 1);
    opening.foreignDebitsBefore = row.wbljjf + row.foreignDebits(1, month - 1);
    opening.foreignCreditsBefore = row.wbljdf + row.foreignCredits(1, month - 1);
    opening.balance = moved(row.ncye, opening.debitsBefore, opening.creditsBefore, side);
    opening.foreignBalance =
        moved(row.wbncye, opening.foreignDebitsBefore, opening.foreignCreditsBefore, side);
    return opening;
}

std::optional<YearRow> readYearRow(const QSqlDatabase &db, int year, const QString &code)
{
    const QVariantList found = Sql::row(
        db,
        QStringLiteral("select %1 from account_ye where itembm=? and kjnf=?").arg(yearColumns()),
        {code, year});
    // An empty list means the account has no row for the year.
    if (found.isEmpty())
        return std::nullopt;
    return readRow(found);
}

Opening ReadAccountOpening(const QSqlDatabase &db, int year, int month, const QString &code,
                           Side side)
{
    const std::optional<YearRow> row = readYearRow(db, year, code);
    return row ? openingOf(*row, month, side) : Opening();
}

YearBalances::YearBalances(const QSqlDatabase &db, int year)
    : m_year(year)
{
    QSqlQuery query = Sql::exec(
        db, QStringLiteral("select %1 from account_ye where kjnf=?").arg(yearColumns()), {year});
    while (query.next())
        m_rows.append(readRow(query));
    // Code order as the program compares codes, whatever the server's collation.
    std::sort(m_rows.begin(), m_rows.end(),
              [](const YearRow &a, const YearRow &b) { return a.code < b.code; });
    // The index must be built after the sort, since it stores positions in m_rows; row() hands out
    // pointers into that list.
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        m_index.insert(m_rows.at(i).code, i);
}

const YearRow *YearBalances::row(const QString &code) const
{
    const auto found = m_index.constFind(code);
    // nullptr when the code has no row for the year.
    return found == m_index.cend() ? nullptr : &m_rows.at(*found);
}

Opening YearBalances::ReadAccountOpening(int month, const QString &code, Side side) const
{
    const YearRow *found = row(code);
    return found ? openingOf(*found, month, side) : Opening();
}

Money MonthRow::openingBalance(Side side) const
{
    return moved(ncye, debitsBefore, creditsBefore, side);
}

QList<MonthRow> readMonthRows(const QSqlDatabase &db, int year, int month)
{
    const SqlDialect &dialect = SqlDialect::of(db);
    // Each column turns into whole cents before the columns are added, so the figures are exact
    // on both backends.
    const auto cents = [&](const QString &column) { return dialect.cents(column); };
    // Builds the server-side sum of cents before the month: for month 3 it is
    // cents(ljjf)+cents(jf1)+cents(jf2); for month 1 only cents(ljjf).
    const auto before = [&](const QString &accumulated, const QString &prefix) {
        QStringList terms{cents(accumulated)};
        for (int earlier = 1; earlier < month; ++earlier)
            terms << cents(prefix + QString::number(earlier));
        return terms.join(QLatin1Char('+'));
    };
    const QString ofMonth = QString::number(month);
    // Columns come back as itembm, ncye, debits before, credits before, the month's debits and
    // credits, the same order as MonthRow's fields in the append below.
    QSqlQuery query = Sql::exec(db,
                                QStringLiteral("select itembm,%1,%2,%3,%4,%5 from account_ye "
                                               "where kjnf=?")
                                    .arg(cents(QStringLiteral("ncye")),
                                         before(QStringLiteral("ljjf"), QStringLiteral("jf")),
                                         before(QStringLiteral("ljdf"), QStringLiteral("df")),
                                         cents(QStringLiteral("jf") + ofMonth),
                                         cents(QStringLiteral("df") + ofMonth)),
                                {year});
    QList<MonthRow> rows;
    while (query.next()) {
        const auto money = [&](int column) {
            return Money::fromCents(query.value(column).toLongLong());
        };
        rows.append({query.value(0).toString(), money(1), money(2), money(3), money(4), money(5)});
    }
    // Sorted in memory, as in YearBalances, so the order does not depend on the server's
    // collation.
    std::sort(rows.begin(), rows.end(),
              [](const MonthRow &a, const MonthRow &b) { return a.code < b.code; });
    return rows;
}

PriorSums ReadAccountPriorSums(const QSqlDatabase &db, int year, int month, const QString &code)
{
    const std::optional<YearRow> row = readYearRow(db, year, code);
    if (!row)
        return {};
    // Sums through month − 1, plus the accumulation before the books began; a missing row gives
    // found false and zero sums.
    return {true, row->ljjf + row->debits(1, month - 1), row->ljdf + row->credits(1, month - 1)};
}

Money ReadDeptOpening(const QSqlDatabase &db, const QString &code, const QString &dept, int year)
{
    // Both account and department are matched as prefixes, so sub-accounts and sub-departments
    // count; values bind as year, code length, code, department length, department.
    return openingSum(db, QStringLiteral("bmqc"),
                      QStringLiteral("kjnf=? and ") + underCode("itembm") + QStringLiteral(" and ")
                          + underCode("bmbm"),
                      {year, code.size(), code, dept.size(), dept});
}

LineSums ReadDeptSums(const QSqlDatabase &db, const QString &code, const QString &dept, int year,
                      int jzbzMin, int toMonth, int fromMonth)
{
    // The signature takes toMonth before fromMonth, but the values bind fromMonth first to match
    // "kjyf>=? and kjyf<=?"; jzbzMin 0 admits every line.
    return lineSums(db,
                    QStringLiteral("kjnf=? and kjyf>=? and kjyf<=? and jzbz>=? and ")
                        + underCode("itembm") + QStringLiteral(" and ") + underCode("bmbm"),
                    {year, fromMonth, toMonth, jzbzMin, code.size(), code, dept.size(), dept});
}

Money ReadProjectOpening(const QSqlDatabase &db, const QString &code, const QString &project,
                         int year)
{
    // The project is compared exactly, with no prefix test, while the account is still matched as
    // a subtree.
    return openingSum(db, QStringLiteral("xmqc"),
                      QStringLiteral("kjnf=? and ") + underCode("itembm")
                          + QStringLiteral(" and xmbm=?"),
                      {year, code.size(), code, project});
}

LineSums ReadProjectSums(const QSqlDatabase &db, const QString &code, const QString &project,
                         int year, int jzbzMin, int toMonth, int fromMonth)
{
    return lineSums(db,
                    QStringLiteral("kjnf=? and kjyf>=? and kjyf<=? and jzbz>=? and ")
                        + underCode("itembm") + QStringLiteral(" and xmbm=?"),
                    {year, fromMonth, toMonth, jzbzMin, code.size(), code, project});
}

namespace {

struct Keyword
{
    FigureKind kind;
    const char *text;
};

// One table serves both lookups, figureKindOf by text and keywordOf by kind, each a linear scan
// over its 15 entries.
constexpr Keyword Keywords[] = {
    {FigureKind::YearOpening, "年初余额"},
    {FigureKind::Opening, "期初余额"},
    {FigureKind::Closing, "期末余额"},
    {FigureKind::PeriodDebits, "本期借方累计"},
    {FigureKind::PeriodCredits, "本期贷方累计"},
    {FigureKind::YearDebits, "本年借方累计"},
    {FigureKind::YearCredits, "本年贷方累计"},
    {FigureKind::PeriodCarryForward, "本期损益结转"},
    {FigureKind::YearCarryForward, "本年损益结转"},
    {FigureKind::SubYearOpeningDebit, "下级科目年初借方余额"},
    {FigureKind::SubYearOpeningCredit, "下级科目年初贷方余额"},
    {FigureKind::SubOpeningDebit, "下级科目期初借方余额"},
    {FigureKind::SubOpeningCredit, "下级科目期初贷方余额"},
    {FigureKind::SubClosingDebit, "下级科目期末借方余额"},
    {FigureKind::SubClosingCredit, "下级科目期末贷方余额"},
};

// The figures of the account's own row, which already holds the sums of its sub-accounts.
Money rowFigure(const YearRow &row, FigureKind kind, int fromMonth, int toMonth, Side side)
{
    // Opening is the balance after the month before fromMonth, so fromMonth 1 gives the balance
    // after month 0; kinds not listed here give zero.
    switch (kind) {
    case FigureKind::YearOpening:
        return row.ncye;
    case FigureKind::Opening:
        return row.balanceAfter(fromMonth - 1, side);
    case FigureKind::Closing:
        return row.balanceAfter(toMonth, side);
    case FigureKind::PeriodDebits:
        return row.debits(fromMonth, toMonth);
    case FigureKind::PeriodCredits:
        return row.credits(fromMonth, toMonth);
    case FigureKind::YearDebits:
        return row.debits(1, toMonth);
    case FigureKind::YearCredits:
        return row.credits(1, toMonth);
    default:
        return {};
    }
}

} // namespace

std::optional<FigureKind> figureKindOf(const QString &keyword)
{
    for (const Keyword &entry : Keywords) {
        // Matches the whole text exactly, with no trimming or case folding.
        if (keyword == QString::fromUtf8(entry.text))
            return entry.kind;
    }
    return std::nullopt;
}

QString keywordOf(FigureKind kind)
{
    for (const Keyword &entry : Keywords) {
        if (entry.kind == kind)
            return QString::fromUtf8(entry.text);
    }
    // Empty for a kind that has no entry in the table.
    return {};
}

Money AccountFigure(const QSqlDatabase &db, const QString &code, int year, int fromMonth,
                    const QString &kind, int toMonth)
{
    const std::optional<FigureKind> known = figureKindOf(kind);
    // An unknown keyword gives zero without reading the database.
    return known ? AccountFigure(db, code, year, fromMonth, *known, toMonth) : Money();
}

Money AccountFigure(const QSqlDatabase &db, const QString &code, int year, int fromMonth,
                    FigureKind kind, int toMonth)
{
    // These kinds read voucher lines or every leaf's row, so they go before the single-row query
    // and need no row of the account itself.
    switch (kind) {
    case FigureKind::PeriodCarryForward:
        return carriedForward(db, code, year, fromMonth, toMonth, sideOfAccount(db, code));
    case FigureKind::YearCarryForward:
        return carriedForward(db, code, year, 1, toMonth, sideOfAccount(db, code));
    case FigureKind::SubYearOpeningDebit:
        return splitLeaves(db, code, year, 0).first;
    case FigureKind::SubYearOpeningCredit:
        return splitLeaves(db, code, year, 0).second;
    case FigureKind::SubOpeningDebit:
        return splitLeaves(db, code, year, fromMonth - 1).first;
    case FigureKind::SubOpeningCredit:
        return splitLeaves(db, code, year, fromMonth - 1).second;
    case FigureKind::SubClosingDebit:
        return splitLeaves(db, code, year, toMonth).first;
    case FigureKind::SubClosingCredit:
        return splitLeaves(db, code, year, toMonth).second;
    default:
        break;
    }
    // The row's local figures and the account's direction in one statement: the statement
    // formulas call this many thousand times.
    const QVariantList found =
        Sql::row(db,
                 QStringLiteral("select i.jhd, %1 from account_ye y left join iteminfo i on "
                                "i.itembm=y.itembm where y.itembm=? and y.kjnf=?")
                     .arg(localCentsColumns(SqlDialect::of(db), QStringLiteral("y."))),
                 {code, year});
    // No row for the year gives zero for every remaining kind.
    if (found.isEmpty())
        return {};
    // Because of the left join, a row whose code the chart lacks still counts, with its direction
    // taken as debit.
    const Side side = found.value(0).isNull() ? Side::Debit : sideOfJhd(found.value(0).toInt());
    return rowFigure(readLocalRow(found, 1), kind, fromMonth, toMonth, side);
}

} // namespace Balances
