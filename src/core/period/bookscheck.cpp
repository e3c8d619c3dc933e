/*
 * Checks the books against their invariants with a few grouped queries and collects every
 * violation instead of stopping at the first. run calls each check in turn, and each appends to
 * the shared list. The checks cover voucher balance and mixed posting, poster names, the balance
 * columns of each year from startYear to curYear, balance years beyond the current one, closed and
 * later months, and the current trial balance. Ledger sums are read as whole cents through the
 * dialect helpers, so the comparisons are exact.
 */
#include "core/period/bookscheck.h"

#include "core/db/money.h"
#include "core/db/sql.h"
#include "core/db/sqldialect.h"
#include "core/ledger/trialbalance.h"
#include "core/masterdata/accountcodes.h"

#include <QHash>

#include <array>

namespace BooksCheck {

namespace {

constexpr int Months = 12;

QString voucherName(const QVariant &year, const QVariant &month, const QVariant &number)
{
    // The month is padded to two digits: year 2024, month 5, number 12 gives "2024-05 #12".
    return QStringLiteral("%1-%2 #%3")
        .arg(year.toInt())
        .arg(month.toInt(), 2, 10, QLatin1Char('0'))
        .arg(number.toInt());
}

// Vouchers whose debits and credits differ, or whose lines are partly posted.
void checkVouchers(const QSqlDatabase &db, QList<Violation> &found)
{
    const SqlDialect &dialect = SqlDialect::of(db);
    // The having clause returns only offending vouchers, and one voucher can add both a balance
    // violation and a posting violation. min(jzbz)<>max(jzbz) holds when the voucher's lines carry
    // differing posting flags.
    QSqlQuery query = Sql::exec(
        db, QStringLiteral("select kjnf,kjyf,pzbh,%1,%2,min(jzbz),max(jzbz) from account group by "
                           "kjnf,kjyf,pzbh having %1<>%2 or min(jzbz)<>max(jzbz)")
                .arg(dialect.sumCents(QStringLiteral("jfje")),
                     dialect.sumCents(QStringLiteral("dfje"))));
    while (query.next()) {
        const QString where = voucherName(query.value(0), query.value(1), query.value(2));
        const Money debits = Money::fromCents(query.value(3).toLongLong());
        const Money credits = Money::fromCents(query.value(4).toLongLong());
        // A voucher may have matched the having clause on posting alone, so its balance is tested
        // again here.
        if (debits != credits) {
            found.append(
                {QStringLiteral("voucher"), where,
                 QStringLiteral("借方 %1 贷方 %2").arg(debits.toFixed(), credits.toFixed())});
        }
        if (query.value(5).toInt() != query.value(6).toInt())
            found.append({QStringLiteral("posting"), where, QStringLiteral("部分分录已登帐")});
    }
}

// Lines whose posting flag and poster's name disagree.
void checkPosters(const QSqlDatabase &db, QList<Violation> &found)
{
    // distinct gives one violation per voucher however many of its lines disagree. A posted line
    // (jzbz=1) needs a nonempty jz, and any other flag needs jz to be null or empty.
    QSqlQuery query = Sql::exec(
        db, QStringLiteral("select distinct kjnf,kjyf,pzbh from account where (jzbz=1 and "
                           "(jz is null or jz='')) or (jzbz<>1 and jz is not null and jz<>'') "
                           "order by kjnf,kjyf,pzbh"));
    while (query.next()) {
        found.append({QStringLiteral("posting"),
                      voucherName(query.value(0), query.value(1), query.value(2)),
                      QStringLiteral("登帐标志与记帐人不符")});
    }
}

using MonthSums = std::array<Money, Months>;
struct Turnover
{
    // Index m holds month m+1.
    MonthSums debits{}, credits{};
};

// The posted lines of a year summed by month into their accounts and every ancestor, as
// posting adds them.
QHash<QString, Turnover> postedTurnover(const QSqlDatabase &db, int year, const CodeLevels &levels)
{
    const SqlDialect &dialect = SqlDialect::of(db);
    QSqlQuery query = Sql::exec(
        db,
        QStringLiteral("select itembm,kjyf,%1,%2 from account where kjnf=? and jzbz=1 group by "
                       "itembm,kjyf")
            .arg(dialect.sumCents(QStringLiteral("jfje")),
                 dialect.sumCents(QStringLiteral("dfje"))),
        {year});
    QHash<QString, Turnover> sums;
    while (query.next()) {
        const int month = query.value(1).toInt();
        // A month outside 1..12 would index past the arrays, so such groups are skipped.
        if (month < 1 || month > Months)
            continue;
        const Money debits = Money::fromCents(query.value(2).toLongLong());
        const Money credits = Money::fromCents(query.value(3).toLongLong());
        // Each group is added to its own code and then to every ancestor that ParentAccountCode
        // yields, until it returns empty. For example, if 100201's parent is 1002 and 1002 has
        // none, both get the sums, so a parent is compared against the total of its descendants.
        for (QString code = query.value(0).toString(); !code.isEmpty();
             code = ParentAccountCode(code, levels)) {
            sums[code].debits[month - 1] += debits;
            sums[code].credits[month - 1] += credits;
        }
    }
    return sums;
}

// Each month column of the year's balance rows against the posted lines under the code.
void checkYear(const QSqlDatabase &db, int year, const CodeLevels &levels, QList<Violation> &found)
{
    QHash<QString, Turnover> expected = postedTurnover(db, year, levels);
    const SqlDialect &dialect = SqlDialect::of(db);
    QStringList columns{QStringLiteral("itembm")};
    // The columns come out as itembm, jf1..jf12, df1..df12, which is why debits are read at 1+m
    // and credits at 1+Months+m.
    for (const char *prefix : {"jf", "df"}) {
        for (int month = 1; month <= Months; ++month)
            columns << dialect.cents(QLatin1String(prefix) + QString::number(month));
    }
    QHash<QString, Turnover> stored;
    QSqlQuery query = Sql::exec(
        db, QStringLiteral("select %1 from account_ye where kjnf=?").arg(columns.join(u',')),
        {year});
    while (query.next()) {
        Turnover &row = stored[query.value(0).toString()];
        for (int m = 0; m < Months; ++m) {
            row.debits[m] = Money::fromCents(query.value(1 + m).toLongLong());
            row.credits[m] = Money::fromCents(query.value(1 + Months + m).toLongLong());
        }
    }
    // The union of both key sets, sorted and deduplicated, lets a code found on one side only
    // still be compared. value() gives the missing side an all-zero Turnover.
    QStringList codes = expected.keys() + stored.keys();
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    for (const QString &code : std::as_const(codes)) {
        const Turnover want = expected.value(code);
        const Turnover have = stored.value(code);
        // Each differing month is its own violation, named by code, year and month, such as "1002
        // 2024-05".
        for (int m = 0; m < Months; ++m) {
            if (want.debits[m] == have.debits[m] && want.credits[m] == have.credits[m])
                continue;
            found.append(
                {QStringLiteral("balance"),
                 QStringLiteral("%1 %2-%3").arg(code).arg(year).arg(m + 1, 2, 10, QLatin1Char('0')),
                 QStringLiteral("余额表 借 %1 贷 %2，已登帐分录 借 %3 贷 %4")
                     .arg(have.debits[m].toFixed(), have.credits[m].toFixed(),
                          want.debits[m].toFixed(), want.credits[m].toFixed())});
        }
    }
}

// Balance rows of years the books have not reached.
void checkPeriod(const QSqlDatabase &db, const OpenBooks &books, QList<Violation> &found)
{
    // This gives one violation per year that has balance rows after the current year.
    QSqlQuery query = Sql::exec(
        db, QStringLiteral("select distinct kjnf from account_ye where kjnf>? order by kjnf"),
        {books.curYear});
    while (query.next()) {
        found.append({QStringLiteral("period"), QString::number(query.value(0).toInt()),
                      QStringLiteral("当前会计期间 %1 年 %2 月之后的年度已有余额表")
                          .arg(books.curYear)
                          .arg(books.curMonth)});
    }
}

// Months before the current period were closed, and closing takes only a month whose lines are
// all posted and numbered without a gap; nothing changes them afterwards. Months after it were
// reopened or never reached, and reopening takes only a month with nothing posted.
void checkClosedMonths(const QSqlDatabase &db, const OpenBooks &books, QList<Violation> &found)
{
    // Periods are encoded as year*100+month so they compare in order: 2024-05 becomes 202405,
    // which comes before 202406 and 202501.
    const int current = books.curYear * 100 + books.curMonth;
    // The columns per month are the count of unposted lines, the count of posted lines, the number
    // of distinct voucher numbers and the highest number.
    QSqlQuery query = Sql::exec(
        db, QStringLiteral("select kjnf,kjyf,sum(case when jzbz=1 then 0 else 1 end),sum(case when "
                           "jzbz=1 then 1 else 0 end),count(distinct pzbh),max(pzbh) from account "
                           "group by kjnf,kjyf order by kjnf,kjyf"));
    while (query.next()) {
        const int year = query.value(0).toInt();
        const int month = query.value(1).toInt();
        const int period = year * 100 + month;
        const QString where = QStringLiteral("%1-%2").arg(year).arg(month, 2, 10, QLatin1Char('0'));
        // The current month falls under none of the three tests, since it is neither before nor
        // after the current period.
        if (period < current && query.value(2).toLongLong() > 0) {
            found.append(
                {QStringLiteral("period"), where,
                 QStringLiteral("已结帐月份有 %1 条分录未登帐").arg(query.value(2).toLongLong())});
        }
        // With numbers counted from 1, the distinct count equals the maximum only when there is no
        // gap: vouchers 1, 2 and 4 give 3 against 4 and are reported.
        if (period < current && query.value(4).toInt() != query.value(5).toInt()) {
            found.append({QStringLiteral("period"), where,
                          QStringLiteral("已结帐月份凭证号不连续：%1 张凭证，最大号 %2")
                              .arg(query.value(4).toInt())
                              .arg(query.value(5).toInt())});
        }
        if (period > current && query.value(3).toLongLong() > 0) {
            found.append({QStringLiteral("period"), where,
                          QStringLiteral("当前会计期间之后的月份有 %1 条分录已登帐")
                              .arg(query.value(3).toLongLong())});
        }
    }
}

// The total row of the current month's trial balance, pair by pair.
void checkTrialBalance(const QSqlDatabase &db, const OpenBooks &books, QList<Violation> &found)
{
    // A failed build adds no violation; this check is then skipped.
    const Result<RowSet> built = TrialBalance::build(db, books, books.curYear, books.curMonth, 1);
    if (!built)
        return;
    const RowSet &rows = built.value();
    // The total is read from the last row of the result.
    const int total = rows.rowCount() - 1;
    const std::pair<const char *, const char *> pairs[] = {
        {"qcjf", "qcdf"}, {"bqjf", "bqdf"}, {"qmjf", "qmdf"}};
    // Each of the three debit/credit column pairs of the total row gives its own violation when
    // its two sides differ.
    for (const auto &[debit, credit] : pairs) {
        const Money debits = Money::fromSqlValue(rows.value(total, QLatin1String(debit)));
        const Money credits = Money::fromSqlValue(rows.value(total, QLatin1String(credit)));
        if (debits == credits)
            continue;
        found.append({QStringLiteral("trial"),
                      QStringLiteral("%1-%2 %3/%4")
                          .arg(books.curYear)
                          .arg(books.curMonth, 2, 10, QLatin1Char('0'))
                          .arg(QLatin1String(debit), QLatin1String(credit)),
                      QStringLiteral("借方 %1 贷方 %2").arg(debits.toFixed(), credits.toFixed())});
    }
}

} // namespace

QList<Violation> run(const QSqlDatabase &db, const OpenBooks &books)
{
    QList<Violation> found;
    checkVouchers(db, found);
    checkPosters(db, found);
    const CodeLevels levels = CodeLevels::fromBooks(books);
    for (int year = books.startYear; year <= books.curYear; ++year)
        checkYear(db, year, levels, found);
    checkPeriod(db, books, found);
    checkClosedMonths(db, books, found);
    checkTrialBalance(db, books, found);
    return found;
}

} // namespace BooksCheck
