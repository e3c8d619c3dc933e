/*
 * Builds the three-column detail ledger and the cash and bank journal as a list of Rows, then maps
 * them to the ledger row set. build reads the chart and the year's balances, fetches every voucher
 * line under the chosen codes in one query, and hands each line to the block of every chosen
 * account above it. A Block appends an opening row, then per line a count step (month and year
 * totals) followed by a show step (running balance row), closing each month with total rows. With
 * counter-account expansion, whole vouchers are read once so a line can be shown through its
 * counter lines.
 */
#include "core/ledger/detailledger.h"

#include "core/db/sql.h"
#include "core/db/sqldialect.h"
#include "core/ledger/balances.h"
#include "core/masterdata/accountcodes.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace DetailLedger {

namespace {

using Balances::Side;

// A voucher line as the ledger reads it.
struct Line
{
    int month = 0;
    QDate date;
    int number = 0;
    // Tells a line apart from the other lines of its voucher in showExpanded and orders the lines
    // inside a voucher.
    int position = 0; // pzfl
    QString summary, code, counter;
    Money debit, credit, foreign; // the foreign amount is kept in wbjf whatever the side
    double rate = 0;

    // A line with a zero debit counts as a credit line, even when its credit is zero too.
    bool isDebit() const { return !debit.isZero(); }
};

// The columns readLine expects, each after `alias` ("a." or ""); the date as a day, which the
// driver hands over several times faster over a year's lines.
QString lineColumns(const QSqlDatabase &db, const QString &alias = {})
{
    // The order here is the order readLine reads by index: 0 is kjyf, 1 is rq, through 10 for hl.
    QStringList names = QStringLiteral("kjyf,rq,pzbh,pzfl,pzzy,itembm,dfkm,jfje,dfje,wbjf,hl")
                            .split(QLatin1Char(','));
    for (QString &name : names)
        name.prepend(alias);
    // Only rq, at index 1, is wrapped in the dialect's day expression, after the alias is
    // prefixed, so "a.rq" becomes the day of "a.rq".
    names[1] = SqlDialect::of(db).dayOf(names[1]);
    return names.join(QLatin1Char(','));
}

// Reads by column position, so it only works on a query whose select list comes from lineColumns.
Line readLine(const QSqlQuery &query)
{
    Line line;
    line.month = query.value(0).toInt();
    line.date = Sql::dateOf(query.value(1));
    line.number = query.value(2).toInt();
    line.position = query.value(3).toInt();
    line.summary = query.value(4).toString();
    line.code = query.value(5).toString();
    line.counter = query.value(6).toString();
    line.debit = Money::fromSqlValue(query.value(7));
    line.credit = Money::fromSqlValue(query.value(8));
    line.foreign = Money::fromSqlValue(query.value(9));
    line.rate = query.value(10).toDouble();
    return line;
}

// The condition that selects the lines of every account under one of `codes` (code order):
// from the first code up to the last and everything under the last.
QString underRange(const QString &column)
{
    // With codes {"1001","1002"} this is itembm>='1001' and (itembm<='1002' or
    // substr(itembm,1,4)='1002'), so "100201" is taken although it sorts after "1002". Codes
    // between the ends that are not chosen, such as "100101" here, also match; build drops their
    // lines unless a chosen code lies above them.
    return QStringLiteral("%1>=? and (%1<=? or substr(%1,1,?)=?)").arg(column);
}

QVariantList rangeValues(const QStringList &codes)
{
    // The four values fill underRange's placeholders in order. codes must not be empty, because
    // first() and last() are called on it; build returns before this when codes is empty.
    return {codes.first(), codes.last(), codes.last().size(), codes.last()};
}

// The lines of the span under any of the codes, in date, number and line order.
QList<Line> readLines(const QSqlDatabase &db, const Request &request, const QStringList &codes)
{
    // The jzbz floor is 0 when unposted lines are wanted and 1 otherwise, so only lines with jzbz
    // of at least 1 pass in the second case.
    QSqlQuery query = Sql::exec(
        db,
        QStringLiteral("select %1 from account where kjnf=? and kjyf>=? and kjyf<=? and jzbz>=? "
                       "and ")
                .arg(lineColumns(db))
            // The stored date-time, not the day selected under its name.
            + underRange(QStringLiteral("itembm"))
            + QStringLiteral(" order by account.rq,pzbh,pzfl"),
        QVariantList{request.year, request.fromMonth, request.toMonth,
                     request.includeUnposted ? 0 : 1}
            + rangeValues(codes));
    QList<Line> lines;
    while (query.next())
        lines.append(readLine(query));
    return lines;
}

using VoucherKey = std::pair<int, int>; // month, number

// Every line of the vouchers that hold a line of the ledger, for the journal's expansion.
QHash<VoucherKey, QList<Line>> readVouchers(const QSqlDatabase &db, const Request &request,
                                            const QStringList &codes)
{
    // Selects every line of a voucher (same year, month and pzbh) that has at least one line in
    // the range meeting the jzbz floor, so the counter lines come even when they lie outside the
    // range.
    QSqlQuery query = Sql::exec(
        db,
        QStringLiteral("select %1 from account a where a.kjnf=? and a.kjyf>=? and a.kjyf<=? and "
                       "exists (select 1 from account b where b.kjnf=a.kjnf and b.kjyf=a.kjyf "
                       "and b.pzbh=a.pzbh and b.jzbz>=? and ")
                .arg(lineColumns(db, QStringLiteral("a.")))
            + underRange(QStringLiteral("b.itembm")) + QStringLiteral(") order by a.pzfl"),
        QVariantList{request.year, request.fromMonth, request.toMonth,
                     request.includeUnposted ? 0 : 1}
            + rangeValues(codes));
    QHash<VoucherKey, QList<Line>> vouchers;
    while (query.next()) {
        const Line line = readLine(query);
        // Lines arrive in pzfl order, so each voucher's list keeps its line order.
        vouchers[{line.month, line.number}].append(line);
    }
    return vouchers;
}

// The account's block: what the rows of one ledger account share.
struct Block
{
    // Held by reference, so a Block must not outlive the Request it was built with.
    const Request &request;
    QString code, name, fullName;
    Side side = Side::Debit;
    Money balance, foreignBalance;
    Money monthDebit, monthCredit, monthForeignDebit, monthForeignCredit;
    Money yearDebit, yearCredit, yearForeignDebit, yearForeignCredit;
    // The month whose totals are being gathered; count closes it when a line of another month
    // arrives.
    int month = 0;
    // Points at build's result list; it must be set before opening, show or totals append to it.
    QList<Row> *rows = nullptr;

    QString direction() const
    {
        // The direction follows the account's side and not the sign, so a negative balance on a
        // debit account still shows the debit text.
        if (balance.isZero())
            return QStringLiteral("平");
        return side == Side::Debit ? QStringLiteral("借") : QStringLiteral("贷");
    }

    Row row(RowKind kind) const
    {
        Row row;
        row.kind = kind;
        row.year = request.year;
        row.code = code;
        row.name = name;
        row.fullName = fullName;
        return row;
    }

    void opening()
    {
        Row row = this->row(RowKind::Opening);
        row.summary = QStringLiteral("期初余额");
        row.date = Balances::MonthFirstDay(request.year, request.fromMonth);
        row.balance = balance;
        row.foreignBalance = foreignBalance;
        row.direction = direction();
        rows->append(row);
    }

    void totals()
    {
        const QDate last = Balances::MonthLastDay(request.year, month);
        Row total = row(RowKind::MonthTotal);
        total.summary = QStringLiteral("本月合计");
        total.date = last;
        total.debit = monthDebit;
        total.credit = monthCredit;
        total.foreignDebit = monthForeignDebit;
        total.foreignCredit = monthForeignCredit;
        total.balance = balance;
        total.foreignBalance = foreignBalance;
        total.direction = direction();
        rows->append(total);
        // The year-total row carries no balance or direction; toRowSet leaves those fields null
        // for it.
        Row year = row(RowKind::YearTotal);
        year.summary = QStringLiteral("本年累计");
        year.date = last;
        year.debit = yearDebit;
        year.credit = yearCredit;
        year.foreignDebit = yearForeignDebit;
        year.foreignCredit = yearForeignCredit;
        rows->append(year);
    }

    // Must run before the line's row is shown, so that the previous month's totals precede the
    // first row of the new month. With fromMonth 3 and a first line in month 5, month 3 is closed
    // with zero month amounts and month 4 gets no totals.
    void count(const Line &line)
    {
        if (line.month != month) {
            totals();
            month = line.month;
            monthDebit = monthCredit = monthForeignDebit = monthForeignCredit = Money();
        }
        if (line.isDebit()) {
            monthDebit += line.debit;
            yearDebit += line.debit;
            // The foreign amount goes to the side of the line because it is stored in one column
            // whatever the side.
            monthForeignDebit += line.foreign;
            yearForeignDebit += line.foreign;
        } else {
            monthCredit += line.credit;
            yearCredit += line.credit;
            monthForeignCredit += line.foreign;
            yearForeignCredit += line.foreign;
        }
    }

    // Moves the running balances by the line and shows it.
    void show(const Line &line)
    {
        // The balance rises when the line is on the account's side. On a credit-side account, a
        // debit line of 50 lowers the balance by 50; the foreign balance moves the same way.
        const bool up = line.isDebit() == (side == Side::Debit);
        const Money amount = line.isDebit() ? line.debit : line.credit;
        balance += up ? amount : -amount;
        foreignBalance += up ? line.foreign : -line.foreign;
        Row row = this->row(RowKind::Line);
        row.month = line.month;
        row.date = line.date;
        row.number = line.number;
        row.summary = line.summary;
        row.counter = line.counter;
        row.rate = line.rate;
        if (line.isDebit()) {
            row.debit = line.debit;
            row.foreignDebit = line.foreign;
        } else {
            row.credit = line.credit;
            row.foreignCredit = line.foreign;
        }
        row.balance = balance;
        row.foreignBalance = foreignBalance;
        row.direction = direction();
        rows->append(row);
    }

    // The journal shows a line through its counter lines when every other line of the voucher
    // lies on the other side and outside the ledger's account; otherwise the line alone.
    void showExpanded(const Line &line, const QList<Line> &voucher)
    {
        const auto others = [&](auto &&test) {
            return std::any_of(voucher.cbegin(), voucher.cend(), [&](const Line &other) {
                return other.position != line.position && test(other);
            });
        };
        // The voucher counts as complex when any other line is on the same side as this one or
        // belongs to the ledger's account or one below it.
        const bool complex = others([&](const Line &other) {
            return other.isDebit() == line.isDebit() || other.code.startsWith(code);
        });
        if (complex) {
            show(line);
            return;
        }
        // The loop works on a copy, so the voucher in the hash is untouched. For a cash debit of
        // 100 against credits of 60 and 40, the two counter lines are swapped into debits of 60
        // and 40 and shown in turn, raising the balance by 100 in all.
        for (Line other : voucher) {
            if (other.position == line.position)
                continue;
            // The counter column shows the counter line's own code, cut to 10 characters.
            other.counter = other.code.left(10);
            std::swap(other.debit, other.credit);
            show(other);
        }
    }
};

} // namespace

Status checkPeriod(const OpenBooks &books, int year, int fromMonth)
{
    // Compares (year, month) as a pair: with books opened in year Y month 4, Y month 3 is refused
    // and Y+1 month 1 passes. Only the first month is checked.
    if (year < books.startYear || (year == books.startYear && fromMonth < books.startMonth))
        return Refusal{QStringLiteral("起始月份不能小于开帐日期")};
    if (year > books.curYear || (year == books.curYear && fromMonth > books.curMonth))
        return Refusal{QStringLiteral("起始月份不能大于当前会计月份")};
    return Done{};
}

namespace {

QList<Account> readAccounts(QSqlQuery &query)
{
    QList<Account> accounts;
    while (query.next())
        accounts.append({query.value(0).toString(), query.value(1).toString()});
    // Code order as the program compares codes, whatever the server's collation.
    std::sort(accounts.begin(), accounts.end(),
              [](const Account &a, const Account &b) { return a.code < b.code; });
    return accounts;
}

} // namespace

Result<QList<Account>> accountsInRange(const QSqlDatabase &db, const QString &first,
                                       const QString &last)
{
    // With both ends empty the run is refused. With one end empty, the range is open on that side.
    if (first.isEmpty() && last.isEmpty())
        return Refusal{QStringLiteral("请选择科目范围    ")};
    if (!first.isEmpty() && !last.isEmpty() && first > last)
        return Refusal{QStringLiteral("选择科目范围应按从小到大的次序")};
    QString statement = QStringLiteral("select itembm,itemmc from iteminfo where 1=1");
    QVariantList values;
    if (!first.isEmpty()) {
        statement += QStringLiteral(" and itembm>=?");
        values << first;
    }
    if (!last.isEmpty()) {
        statement += QStringLiteral(" and itembm<=?");
        values << last;
    }
    QSqlQuery query = Sql::exec(db, statement, values);
    return readAccounts(query);
}

QList<Account> journalAccounts(const QSqlDatabase &db)
{
    QSqlQuery query =
        Sql::exec(db, QStringLiteral("select itembm,itemmc from iteminfo where xjyh=1"));
    return readAccounts(query);
}

QList<Row> build(const QSqlDatabase &db, const OpenBooks &books, const Request &request,
                 const QStringList &codes)
{
    QList<Row> rows;
    // Also keeps rangeValues from being called on an empty list.
    if (codes.isEmpty())
        return rows;
    // A sorted copy gives the query its lowest and highest codes, while the blocks still follow
    // the caller's order in codes.
    QStringList ordered = codes;
    std::sort(ordered.begin(), ordered.end());

    QHash<QString, QString> names;
    QHash<QString, Side> sides;
    // The whole chart is read once. A code missing from it later gets an empty name and the debit
    // side.
    QSqlQuery chart = Sql::exec(db, QStringLiteral("select itembm,itemmc,jhd from iteminfo"));
    while (chart.next()) {
        names.insert(chart.value(0).toString(), chart.value(1).toString());
        sides.insert(chart.value(0).toString(), Balances::sideOfJhd(chart.value(2).toInt()));
    }
    const CodeLevels levels = CodeLevels::fromBooks(books);
    const Balances::YearBalances balances(db, request.year);

    // Each line goes to the block of every chosen account it lies under.
    const QSet<QString> chosen(ordered.cbegin(), ordered.cend());
    QHash<QString, QList<Line>> linesOf;
    for (const Line &line : readLines(db, request, ordered)) {
        // The loop walks from the line's own code up through its parents until the code is empty.
        // Every chosen code on the way gets the line, so with "1002" and "100201" both chosen, a
        // line of "10020101" appears in both blocks.
        for (QString code = line.code; !code.isEmpty(); code = ParentAccountCode(code, levels)) {
            if (chosen.contains(code))
                linesOf[code].append(line);
        }
    }
    // Whole vouchers are fetched only when the journal expands lines. Otherwise the hash stays
    // empty and is never looked up.
    const QHash<VoucherKey, QList<Line>> vouchers = request.expandByCounterAccount
                                                        ? readVouchers(db, request, ordered)
                                                        : QHash<VoucherKey, QList<Line>>();

    for (const QString &code : codes) {
        Block block{request};
        block.code = code;
        block.name = names.value(code);
        // The ledger row set holds 80 characters of the full name.
        block.fullName = AccountFullName(code, levels, names).left(80);
        block.side = sides.value(code, Side::Debit);
        block.rows = &rows;
        const Balances::Opening opening =
            balances.ReadAccountOpening(request.fromMonth, code, block.side);
        const QList<Line> lines = linesOf.value(code);
        // The block is skipped only when all three hold: no lines, showWithoutActivity off and a
        // zero opening balance.
        if (lines.isEmpty() && !request.showWithoutActivity && opening.balance.isZero())
            continue;
        block.balance = opening.balance;
        block.foreignBalance = opening.foreignBalance;
        // Year totals start from the turnover before fromMonth, so the first year-total row is
        // year to date.
        block.yearDebit = opening.debitsBefore;
        block.yearCredit = opening.creditsBefore;
        block.yearForeignDebit = opening.foreignDebitsBefore;
        block.yearForeignCredit = opening.foreignCreditsBefore;
        block.month = request.fromMonth;
        block.opening();
        for (const Line &line : lines) {
            block.count(line);
            if (request.expandByCounterAccount)
                block.showExpanded(line, vouchers.value({line.month, line.number}));
            else
                block.show(line);
        }
        // Closes the last month that had lines, or fromMonth when the account had none.
        block.totals();
    }
    return rows;
}

RowSet toRowSet(const QList<Row> &rows)
{
    // The column order here must match the order of the values in appendRow below.
    RowSet set({{QStringLiteral("kjnf")},
                {QStringLiteral("kjyf")},
                {QStringLiteral("rq"), QStringLiteral("日期")},
                {QStringLiteral("pzbh"), QStringLiteral("凭证编号")},
                {QStringLiteral("pzzy"), QStringLiteral("摘要")},
                {QStringLiteral("itembm")},
                {QStringLiteral("dfkm"), QStringLiteral("对方科目")},
                {QStringLiteral("jfje"), QStringLiteral("借方金额")},
                {QStringLiteral("dfje"), QStringLiteral("贷方金额")},
                {QStringLiteral("wbjf"), QStringLiteral("外币借方")},
                {QStringLiteral("wbdf"), QStringLiteral("外币贷方")},
                {QStringLiteral("hl"), QStringLiteral("汇率")},
                {QStringLiteral("kmmc")},
                {QStringLiteral("kmmc_long")},
                {QStringLiteral("jhdmc"), QStringLiteral("方向")},
                {QStringLiteral("ye"), QStringLiteral("余额")},
                {QStringLiteral("wbye"), QStringLiteral("外币余额")}});
    for (const Row &row : rows) {
        const bool line = row.kind == RowKind::Line;
        // A line with a debit amount is a debit line; any other line is a credit line.
        const bool debitLine = line && !row.debit.isZero();
        const bool creditLine = line && !debitLine;
        const bool totals = row.kind == RowKind::MonthTotal || row.kind == RowKind::YearTotal;
        // Every kind except the year total shows direction and balances.
        const bool balance = row.kind != RowKind::YearTotal;
        const auto amount = [&](bool shown, Money value) {
            // A hidden amount is null rather than "0". A debit line therefore shows no credit
            // amounts, while total rows show both sides even when they are zero.
            return shown ? QVariant(value.toFixed()) : QVariant();
        };
        set.appendRow({row.year, line ? QVariant(row.month) : QVariant(), row.date,
                       line ? QVariant(row.number) : QVariant(), row.summary, row.code,
                       line ? QVariant(row.counter) : QVariant(),
                       amount(totals || debitLine, row.debit),
                       amount(totals || creditLine, row.credit),
                       amount(totals || debitLine, row.foreignDebit),
                       amount(totals || creditLine, row.foreignCredit),
                       line ? QVariant(row.rate) : QVariant(), row.name, row.fullName,
                       balance ? QVariant(row.direction) : QVariant(), amount(balance, row.balance),
                       amount(balance, row.foreignBalance)});
    }
    return set;
}

} // namespace DetailLedger
