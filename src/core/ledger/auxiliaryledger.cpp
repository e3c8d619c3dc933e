/*
 * Builds the department and project auxiliary ledgers, as monthly summaries or line-by-line
 * details, for the accounts flagged for that dimension. Spread reads the flagged accounts, the
 * unit dictionary, the year's openings and the monthly sums of lines up to the span's end. It
 * credits each figure to every flagged account, and for departments every unit, whose code is a
 * prefix of the figure's codes. buildSummary and buildDetail walk units then accounts in code
 * order, skip pairs with nothing, and carry a balance forward from the span's opening. rowsOf
 * checks the period, builds by the member's kind, filters by unit and account, and converts the
 * rows to a RowSet.
 */
#include "core/ledger/auxiliaryledger.h"

#include "core/db/sql.h"
#include "core/db/sqldialect.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>

namespace AuxiliaryLedger {

namespace {

using Balances::Side;

// Months run 1..12; arrays indexed by month keep an unused slot 0.
constexpr int Months = 12;

// info() indexes this list by int(member), so its rows must stay in the order of the Member
// values. Each row holds the member's dimension, its kind and whether it goes by account, then its
// texts (among them the refusals checkPeriod returns), then a flag that is true for the summaries.
const QList<MemberInfo> &memberTable()
{
    const auto s = [](const char *text) { return QString::fromUtf8(text); };
    static const QList<MemberInfo> table = {
        {Member::DeptSummary, Dimension::Department, Kind::Summary, false, s("部门总帐"),
         s("rpt47"), s("部门"), s("起始月份不能小于开帐日期"), s("终止月份不能大于当前会计月份"),
         true},
        {Member::DeptDetail, Dimension::Department, Kind::Detail, false, s("部门明细"), s("rpt48"),
         s("部门"), s("起始日期不能小于开帐日期"), s("起始月份不能大于当前会计月份"), false},
        {Member::DeptAccountSummary, Dimension::Department, Kind::Summary, true, s("部门科目总帐"),
         s("rpt52"), s("科目"), s("起始日期不能小于开帐日期"), s("终止月份不能大于当前会计月份"),
         true},
        {Member::DeptAccountDetail, Dimension::Department, Kind::Detail, true, s("部门科目明细"),
         s("rpt51"), s("科目"), s("起始日期不能小于开帐日期"), s("起始年月不能大于当前会计月份"),
         false},
        {Member::ProjectSummary, Dimension::Project, Kind::Summary, false, s("项目总帐"),
         s("rpt21"), s("项目"), s("起始月份不能小于开帐日期"), s("终止月份不能大于当前会计月份"),
         true},
        {Member::ProjectDetail, Dimension::Project, Kind::Detail, false, s("项目明细"), s("rpt09"),
         s("项目"), s("起始月份不能小于开帐日期"), s("起始月份不能大于当前会计月份"), false},
        {Member::ProjectAccountSummary, Dimension::Project, Kind::Summary, true, s("项目科目总帐"),
         s("rpt06"), s("科目"), s("起始月份不能小于开帐日期"), s("终止月份不能大于当前会计月份"),
         true},
        {Member::ProjectAccountDetail, Dimension::Project, Kind::Detail, true, s("项目科目明细"),
         s("rpt15"), s("科目"), s("起始月份不能小于开帐日期"), s("起始月份不能大于当前会计月份"),
         false},
    };
    return table;
}

// The code column of the dimension in the lines table; the dictionary table has the same name,
// which Spread's dictionary select relies on.
QString dimensionColumn(Dimension dimension)
{
    return dimension == Dimension::Department ? QStringLiteral("bmbm") : QStringLiteral("xmbm");
}

// The lines of the accounts under a flagged account, as a condition the index on the line's
// account serves: only those lines are read, not the year's every line.
QString underFlagged(Dimension dimension)
{
    // Pairs each account c with each flagged account f whose code is a prefix of c's, so f itself
    // and everything below it qualify: with f = 5101, both 5101 and 510101 are read.
    return QStringLiteral("itembm in (select c.itembm from iteminfo c, iteminfo f where f.%1=1 "
                          "and substr(c.itembm,1,length(f.itembm))=f.itembm)")
        .arg(dimension == Dimension::Department ? QStringLiteral("bmhs") : QStringLiteral("xmhs"));
}

// The word follows the account's side, not the balance's sign: a negative balance on a debit-side
// account still shows the debit word.
QString direction(Money balance, Side side)
{
    if (balance.isZero())
        return QStringLiteral("平");
    return side == Side::Debit ? QStringLiteral("借") : QStringLiteral("贷");
}

// E.g. start 100, debits 30, credits 10: this gives 120 on a debit-side account and 80 on a
// credit-side one.
Money moved(Money start, Money debits, Money credits, Side side)
{
    return side == Side::Debit ? start + debits - credits : start - debits + credits;
}

// What one department (or project) and flagged account hold in the year up to the span's end.
struct Figures
{
    Money opening;       // of the year, from bmqc or xmqc
    // Set by any line in those months, even one whose sums are zero, so such a block is still
    // shown.
    bool active = false; // a line in months 1..the last month of the span
    // Slot 0 is unused so that a month number indexes directly.
    std::array<Money, Months + 1> debits{}, credits{}; // by month, 1..12
};

// The blocks of one run before they become rows: every department (project) and flagged account
// with an opening or a line, found by spreading each grouped figure over the accounts and
// departments whose codes it lies under.
class Spread
{
public:
    // The steps run in this order because each needs the one before. The account index serves
    // accountsOver while unknown codes are added. The units must be sorted and indexed before
    // figures are keyed by unit position.
    Spread(const QSqlDatabase &db, const Request &request)
        : m_request(request)
    {
        m_accounts = flaggedAccounts(db, request.dimension);
        for (qsizetype i = 0; i < m_accounts.size(); ++i)
            m_accountIndex.insert(m_accounts.at(i).code, int(i));

        const QString column = dimensionColumn(request.dimension);
        QSqlQuery dictionary =
            Sql::exec(db, QStringLiteral("select %1,%2 from %1")
                              .arg(column, request.dimension == Dimension::Department
                                               ? QStringLiteral("bmmc")
                                               : QStringLiteral("xmmc")));
        while (dictionary.next())
            m_units.append({dictionary.value(0).toString(), dictionary.value(1).toString()});

        const SqlDialect &dialect = SqlDialect::of(db);
        struct Grouped
        {
            QString account, unit;
            // 0 marks an opening, whose summed qcye travels in debit with an empty credit.
            int month; // 0 for an opening
            Money debit, credit;
        };
        QList<Grouped> grouped;
        // Openings are summed per account and unit for the year; sumCents yields whole cents, read
        // back with toLongLong.
        QSqlQuery openings =
            Sql::exec(db,
                      QStringLiteral("select itembm,%1,%2 from %3 where kjnf=? group by itembm,%1")
                          .arg(column, dialect.sumCents(QStringLiteral("qcye")),
                               request.dimension == Dimension::Department ? QStringLiteral("bmqc")
                                                                          : QStringLiteral("xmqc")),
                      {request.year});
        while (openings.next())
            grouped.append({openings.value(0).toString(),
                            openings.value(1).toString(),
                            0,
                            Money::fromCents(openings.value(2).toLongLong()),
                            {}});
        // Every line of the year up to the span's end that names a department (project).
        QSqlQuery lines = Sql::exec(
            db,
            QStringLiteral("select itembm,%1,kjyf,%2,%3 from account where kjnf=? and kjyf>=1 and "
                           "kjyf<=? and jzbz>=? and %1 is not null and %1<>'' and %4 "
                           "group by itembm,%1,kjyf")
                .arg(column, dialect.sumCents(QStringLiteral("jfje")),
                     dialect.sumCents(QStringLiteral("dfje")), underFlagged(request.dimension)),
            {request.year, request.toMonth, request.includeUnposted ? 0 : 1});
        // Months are summed from 1, not from fromMonth, so that openingOfSpan can roll the year's
        // opening forward. The posting bound of 0 admits every line when unposted lines are
        // wanted; 1 admits posted ones only.
        while (lines.next())
            grouped.append({lines.value(0).toString(), lines.value(1).toString(),
                            lines.value(2).toInt(), Money::fromCents(lines.value(3).toLongLong()),
                            Money::fromCents(lines.value(4).toLongLong())});

        // Codes that the dictionary lacks join it, under an empty name, when a flagged
        // account's figures name them.
        QSet<QString> known;
        for (const Entry &unit : std::as_const(m_units))
            known.insert(unit.code);
        for (const Grouped &figure : std::as_const(grouped)) {
            // A code joins the list only when some flagged account lies over the figure's account;
            // a figure with an empty code never adds one.
            if (!figure.unit.isEmpty() && !known.contains(figure.unit)
                && !accountsOver(figure.account).isEmpty()) {
                known.insert(figure.unit);
                m_units.append({figure.unit, {}});
            }
        }
        // Sorted with the program's QString comparison, like flaggedAccounts, so block order does
        // not depend on the server.
        std::sort(m_units.begin(), m_units.end(),
                  [](const Entry &a, const Entry &b) { return a.code < b.code; });
        for (qsizetype i = 0; i < m_units.size(); ++i)
            m_unitIndex.insert(m_units.at(i).code, int(i));

        // Each grouped figure goes to every (unit, account) pair above it. E.g. with flagged
        // accounts 5101 and 510101, departments 01 and 0102, and a line of account 51010101 for
        // department 0102, all four pairs receive it. A project reaches only its own code.
        for (const Grouped &figure : std::as_const(grouped)) {
            const QList<int> accounts = accountsOver(figure.account);
            if (accounts.isEmpty() || figure.unit.isEmpty())
                continue;
            const QList<int> units = unitsOver(figure.unit);
            for (const int account : accounts) {
                for (const int unit : units) {
                    Figures &figures = m_figures[key(unit, account)];
                    if (figure.month == 0) {
                        figures.opening += figure.debit;
                    } else if (figure.month <= Months) {
                        figures.active = true;
                        figures.debits[figure.month] += figure.debit;
                        figures.credits[figure.month] += figure.credit;
                    }
                }
            }
        }
    }

    const QList<Entry> &accounts() const { return m_accounts; }
    const QList<Entry> &units() const { return m_units; }

    // The figures of a block that is shown, nullptr for a pair without an opening or lines.
    const Figures *figures(int unit, int account) const
    {
        const auto found = m_figures.constFind(key(unit, account));
        if (found == m_figures.cend())
            return nullptr;
        // A pair that has an entry but a zero opening and no line in those months is treated as
        // absent.
        if (found->opening.isZero() && !found->active)
            return nullptr;
        return &*found;
    }

    // The balance at the start of the span.
    Money openingOfSpan(const Figures &figures, Side side) const
    {
        Money balance = figures.opening;
        // Rolls months 1..fromMonth-1 over the year's opening. With fromMonth 3 and an opening of
        // 100 on a debit-side account, 20 debited in month 1 and 50 credited in month 2 give a
        // span opening of 70.
        for (int month = 1; month < m_request.fromMonth; ++month)
            balance = moved(balance, figures.debits[month], figures.credits[month], side);
        return balance;
    }

    // The flagged accounts whose subtree holds the account.
    QList<int> accountsOver(const QString &code) const
    {
        QList<int> found;
        // Tries every prefix, the full code included, so a flagged account and each flagged
        // ancestor appear, shortest first.
        for (qsizetype length = 1; length <= code.size(); ++length) {
            const auto at = m_accountIndex.constFind(code.left(length));
            if (at != m_accountIndex.cend())
                found.append(*at);
        }
        return found;
    }

    // The departments whose subtree holds the code, or the one project of that code.
    QList<int> unitsOver(const QString &code) const
    {
        QList<int> found;
        // Departments are matched on every prefix. For projects the loop starts at the full
        // length, so only the exact code counts.
        const qsizetype shortest = m_request.dimension == Dimension::Department ? 1 : code.size();
        for (qsizetype length = shortest; length <= code.size(); ++length) {
            const auto at = m_unitIndex.constFind(code.left(length));
            if (at != m_unitIndex.cend())
                found.append(*at);
        }
        return found;
    }

private:
    // The unit position goes in the high 32 bits and the account position in the low; buildDetail
    // packs its keys the same way.
    static quint64 key(int unit, int account) { return (quint64(unit) << 32) | quint32(account); }

    // Held by reference, so a Spread must not outlive the Request it was built from.
    const Request &m_request;
    QList<Entry> m_accounts, m_units;
    QHash<QString, int> m_accountIndex, m_unitIndex;
    // Only pairs that some figure reached have an entry.
    QHash<quint64, Figures> m_figures;
};

} // namespace

const MemberInfo &info(Member member)
{
    // Relies on memberTable's rows following the Member values in order.
    return memberTable().at(int(member));
}

Member memberOf(Dimension dimension, Kind kind, bool byAccount)
{
    // The table covers all eight combinations of dimension, kind and byAccount, so the DeptSummary
    // fallback is reached only for values outside them.
    for (const MemberInfo &entry : memberTable()) {
        if (entry.dimension == dimension && entry.kind == kind && entry.byAccount == byAccount)
            return entry.member;
    }
    return Member::DeptSummary;
}

const QList<Member> &members()
{
    // Built once, in the table's order.
    static const QList<Member> all = [] {
        QList<Member> list;
        for (const MemberInfo &entry : memberTable())
            list.append(entry.member);
        return list;
    }();
    return all;
}

Status checkPeriod(const OpenBooks &books, Member member, int year, int fromMonth, int toMonth)
{
    const MemberInfo &entry = info(member);
    // The dialog keeps the span running forward; a caller that does not is refused.
    if (fromMonth < 1 || toMonth > Months || fromMonth > toMonth)
        return Refusal{QStringLiteral("起始月份不能大于终止月份")};
    // A year before the books' opening year, or that year before its opening month, is refused
    // with the member's own text.
    if (year < books.startYear || (year == books.startYear && fromMonth < books.startMonth))
        return Refusal{entry.beforeStart};
    // Summaries compare the span's last month with the current month, and details compare its
    // first. With current month 5 of the current year and a span of 3..6, a summary is refused and
    // a detail passes.
    const int month = entry.checksLastMonth ? toMonth : fromMonth;
    if (year > books.curYear || (year == books.curYear && month > books.curMonth))
        return Refusal{entry.afterCurrent};
    return Done{};
}

QList<Entry> flaggedAccounts(const QSqlDatabase &db, Dimension dimension)
{
    QSqlQuery query =
        Sql::exec(db, QStringLiteral("select itembm,itemmc,jhd from iteminfo where %1=1")
                          .arg(dimension == Dimension::Department ? QStringLiteral("bmhs")
                                                                  : QStringLiteral("xmhs")));
    QList<Entry> accounts;
    // The side comes from jhd through Balances::sideOfJhd. It decides how balances move and which
    // direction word shows.
    while (query.next())
        accounts.append({query.value(0).toString(), query.value(1).toString(),
                         Balances::sideOfJhd(query.value(2).toInt())});
    // Code order as the program compares codes, whatever the server's collation.
    std::sort(accounts.begin(), accounts.end(),
              [](const Entry &a, const Entry &b) { return a.code < b.code; });
    return accounts;
}

// Gives one row per month of the span for each shown (unit, account) pair, units outer and
// accounts inner, both in code order. Each row opens with the previous row's closing, starting
// from openingOfSpan.
Ledger<SummaryRow> buildSummary(const QSqlDatabase &db, const Request &request)
{
    const Spread spread(db, request);
    Ledger<SummaryRow> ledger{spread.units(), spread.accounts(), {}};
    for (qsizetype u = 0; u < spread.units().size(); ++u) {
        const Entry &unit = spread.units().at(u);
        // Block numbers count the shown accounts within one unit and restart at 0 for the next
        // unit.
        int block = 0;
        for (qsizetype a = 0; a < spread.accounts().size(); ++a) {
            const Figures *figures = spread.figures(int(u), int(a));
            if (!figures)
                continue;
            const Entry &account = spread.accounts().at(a);
            Money balance = spread.openingOfSpan(*figures, account.side);
            for (int month = request.fromMonth; month <= request.toMonth; ++month) {
                SummaryRow row;
                row.block = block;
                row.account = account.code;
                row.accountName = account.name;
                row.unit = unit.code;
                row.unitName = unit.name;
                row.month = month;
                row.opening = balance;
                row.debit = figures->debits[month];
                row.credit = figures->credits[month];
                balance = moved(balance, row.debit, row.credit, account.side);
                row.closing = balance;
                // The direction describes the month's closing balance.
                row.direction = direction(balance, account.side);
                ledger.rows.append(row);
            }
            ++block;
        }
    }
    return ledger;
}

namespace {

struct Line
{
    int month = 0;
    QDate date;
    int number = 0;
    QString summary, account, unit;
    Money debit, credit;
};

} // namespace

// For each shown pair, emits an opening row dated the first day of fromMonth, then its lines in
// date, number and pzfl order with a running balance. A total row follows each month change and
// the last line.
Ledger<DetailRow> buildDetail(const QSqlDatabase &db, const Request &request)
{
    const Spread spread(db, request);
    Ledger<DetailRow> ledger{spread.units(), spread.accounts(), {}};

    // The span's lines, each given to every block whose account and department hold it.
    QList<Line> lines;
    QHash<quint64, QList<int>> linesOf;
    // Only months fromMonth..toMonth are read, because earlier months are already folded into
    // openingOfSpan.
    QSqlQuery query = Sql::exec(
        db,
        // The date as a day (handed over faster), the order by the stored date-time.
        QStringLiteral("select kjyf,%3,pzbh,pzzy,itembm,%1,jfje,dfje from account where kjnf=? "
                       "and kjyf>=? and kjyf<=? and jzbz>=? and %1 is not null and %1<>'' and %2 "
                       "order by account.rq,pzbh,pzfl")
            .arg(dimensionColumn(request.dimension), underFlagged(request.dimension),
                 SqlDialect::of(db).dayOf(QStringLiteral("rq"))),
        {request.year, request.fromMonth, request.toMonth, request.includeUnposted ? 0 : 1});
    while (query.next()) {
        Line line;
        line.month = query.value(0).toInt();
        line.date = Sql::dateOf(query.value(1));
        line.number = query.value(2).toInt();
        line.summary = query.value(3).toString();
        line.account = query.value(4).toString();
        line.unit = query.value(5).toString();
        line.debit = Money::fromSqlValue(query.value(6));
        line.credit = Money::fromSqlValue(query.value(7));
        const QList<int> accounts = spread.accountsOver(line.account);
        // A line under no flagged account is dropped before it is stored.
        if (accounts.isEmpty())
            continue;
        // Each line is stored once and shared by index among all the blocks that hold it.
        const int index = int(lines.size());
        lines.append(line);
        for (const int unit : spread.unitsOver(line.unit)) {
            for (const int account : accounts)
                linesOf[(quint64(unit) << 32) | quint32(account)].append(index);
        }
    }

    for (qsizetype u = 0; u < spread.units().size(); ++u) {
        const Entry &unit = spread.units().at(u);
        for (qsizetype a = 0; a < spread.accounts().size(); ++a) {
            const Figures *figures = spread.figures(int(u), int(a));
            if (!figures)
                continue;
            const Entry &account = spread.accounts().at(a);
            const auto row = [&](RowKind kind) {
                DetailRow row;
                row.kind = kind;
                row.year = request.year;
                row.account = account.code;
                row.accountName = account.name;
                row.unit = unit.code;
                row.unitName = unit.name;
                return row;
            };
            Money balance = spread.openingOfSpan(*figures, account.side);
            DetailRow opening = row(RowKind::Opening);
            opening.summary = QStringLiteral("期初余额");
            opening.date = Balances::MonthFirstDay(request.year, request.fromMonth);
            opening.balance = balance;
            opening.direction = direction(balance, account.side);
            ledger.rows.append(opening);

            int month = request.fromMonth;
            Money monthDebit, monthCredit;
            // Captures month, balance and the month sums by reference, so it reports them as they
            // stand when it is called.
            const auto monthTotal = [&] {
                DetailRow total = row(RowKind::MonthTotal);
                total.summary = QStringLiteral("本月合计");
                total.date = Balances::MonthLastDay(request.year, month);
                total.debit = monthDebit;
                total.credit = monthCredit;
                total.balance = balance;
                total.direction = direction(balance, account.side);
                ledger.rows.append(total);
            };
            for (const int index : linesOf.value((quint64(u) << 32) | quint32(a))) {
                const Line &line = lines.at(index);
                // Totals are written for the first month of the span and for each month that has
                // lines. With lines in months 3 and 5 and a span starting at 3, totals appear for
                // 3 and 5 but not for 4.
                if (line.month != month) {
                    // Called before month is reassigned, so the total carries the finished month's
                    // last day and sums.
                    monthTotal();
                    month = line.month;
                    monthDebit = monthCredit = Money();
                }
                balance = moved(balance, line.debit, line.credit, account.side);
                monthDebit += line.debit;
                monthCredit += line.credit;
                DetailRow shown = row(RowKind::Line);
                shown.month = line.month;
                shown.date = line.date;
                shown.number = line.number;
                shown.summary = line.summary;
                shown.debit = line.debit;
                shown.credit = line.credit;
                shown.balance = balance;
                shown.direction = direction(balance, account.side);
                ledger.rows.append(shown);
            }
            // Closes the last month; a block with no line in the span still gets one zero total
            // for fromMonth.
            monthTotal();
        }
    }
    return ledger;
}

namespace {

QString unitCaption(Dimension dimension, bool name)
{
    if (dimension == Dimension::Department)
        return name ? QStringLiteral("部门名称") : QStringLiteral("部门编码");
    return name ? QStringLiteral("项目名称") : QStringLiteral("项目编码");
}

QString unitNameColumn(Dimension dimension)
{
    return dimension == Dimension::Department ? QStringLiteral("bmmc") : QStringLiteral("xmmc");
}

} // namespace

RowSet toRowSet(const QList<SummaryRow> &rows, Dimension dimension)
{
    // The order of the columns must match the values passed to appendRow below; hh carries the
    // block number.
    RowSet set({{QStringLiteral("hh")},
                {QStringLiteral("itembm"), QStringLiteral("科目编码")},
                {QStringLiteral("kmmc"), QStringLiteral("科目名称")},
                {QStringLiteral("yf"), QStringLiteral("月份")},
                {QStringLiteral("qcye"), QStringLiteral("期初余额")},
                {QStringLiteral("jfje"), QStringLiteral("借方")},
                {QStringLiteral("dfje"), QStringLiteral("贷方")},
                {QStringLiteral("jhdmc"), QStringLiteral("方向")},
                {QStringLiteral("ye"), QStringLiteral("期末余额")},
                {dimensionColumn(dimension), unitCaption(dimension, false)},
                {unitNameColumn(dimension), unitCaption(dimension, true)}});
    for (const SummaryRow &row : rows) {
        set.appendRow({row.block, row.account, row.accountName,
                       QString::number(row.month) + QStringLiteral("月"), row.opening.toFixed(),
                       row.debit.toFixed(), row.credit.toFixed(), row.direction,
                       row.closing.toFixed(), row.unit, row.unitName});
    }
    return set;
}

RowSet toRowSet(const QList<DetailRow> &rows, Dimension dimension)
{
    RowSet set({{QStringLiteral("kjnf")},
                {QStringLiteral("kjyf")},
                {QStringLiteral("rq"), QStringLiteral("日期")},
                {QStringLiteral("pzbh"), QStringLiteral("编号")},
                {QStringLiteral("pzzy"), QStringLiteral("摘要")},
                {QStringLiteral("itembm"), QStringLiteral("科目编码")},
                {QStringLiteral("kmmc"), QStringLiteral("科目名称")},
                {dimensionColumn(dimension), unitCaption(dimension, false)},
                {unitNameColumn(dimension), unitCaption(dimension, true)},
                {QStringLiteral("jfje"), QStringLiteral("借方金额")},
                {QStringLiteral("dfje"), QStringLiteral("贷方金额")},
                {QStringLiteral("jhdmc"), QStringLiteral("方向")},
                {QStringLiteral("ye"), QStringLiteral("余额")}});
    for (const DetailRow &row : rows) {
        // The year is on every row, but the month and number appear on line rows only. Amounts are
        // left empty on the opening row, while month totals show them.
        const bool line = row.kind == RowKind::Line;
        const bool amounts = row.kind != RowKind::Opening;
        set.appendRow({row.year, line ? QVariant(row.month) : QVariant(), row.date,
                       line ? QVariant(row.number) : QVariant(), row.summary, row.account,
                       row.accountName, row.unit, row.unitName,
                       amounts ? QVariant(row.debit.toFixed()) : QVariant(),
                       amounts ? QVariant(row.credit.toFixed()) : QVariant(), row.direction,
                       row.balance.toFixed()});
    }
    return set;
}

namespace {

template <typename Row>
Result<RowSet> filtered(const Ledger<Row> &ledger, Dimension dimension, const QString &unit,
                        const QString &account)
{
    // A unit must be one of the ledger's units, which include codes added from figures, and an
    // account must be one of the flagged accounts. Each check is skipped when its filter is empty.
    if (!unit.isEmpty()
        && std::none_of(ledger.units.cbegin(), ledger.units.cend(),
                        [&](const Entry &entry) { return entry.code == unit; }))
        return Refusal{(dimension == Dimension::Department ? QStringLiteral("部门不存在：%1")
                                                           : QStringLiteral("项目不存在：%1"))
                           .arg(unit)};
    if (!account.isEmpty()
        && std::none_of(ledger.accounts.cbegin(), ledger.accounts.cend(),
                        [&](const Entry &entry) { return entry.code == account; }))
        return Refusal{(dimension == Dimension::Department ? QStringLiteral("不是部门核算科目：%1")
                                                           : QStringLiteral("不是项目核算科目：%1"))
                           .arg(account)};
    // An empty filter matches every row; a known unit with no shown block yields an empty set.
    QList<Row> rows;
    for (const Row &row : ledger.rows) {
        if ((unit.isEmpty() || row.unit == unit) && (account.isEmpty() || row.account == account))
            rows.append(row);
    }
    return toRowSet(rows, dimension);
}

} // namespace

Result<RowSet> rowsOf(const QSqlDatabase &db, const OpenBooks &books, Member member,
                      const Request &request, const QString &unit, const QString &account)
{
    // The period is checked before any query runs.
    if (const Status period =
            checkPeriod(books, member, request.year, request.fromMonth, request.toMonth);
        !period)
        return Refusal{period.message()};
    Request asked = request;
    // The dimension comes from the member, whatever the request held.
    asked.dimension = info(member).dimension;
    if (info(member).kind == Kind::Summary)
        return filtered(buildSummary(db, asked), asked.dimension, unit, account);
    return filtered(buildDetail(db, asked), asked.dimension, unit, account);
}

} // namespace AuxiliaryLedger
