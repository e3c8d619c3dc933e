/*
 * Closes the current month of the books or reverses that step, each inside one database
 * transaction that is retried on transient or conflict errors. A close takes the month's period
 * lock and re-reads the period to catch another workstation's change. It then refuses on unposted
 * lines, a voucher-number gap, or a parent/child or overall balance disagreement, and asks before
 * closing with level-1 category-5 balances left. After that it advances the period; from December
 * it also writes the next year's account balance rows and the department and project openings
 * built from the chart, the year's openings and its voucher lines. A reopen checks the same lock
 * and period, refuses at the opening period or with posted lines, deletes the year's rows when
 * leaving January, and steps the period back.
 */
#include "core/period/closing.h"

#include "core/context/appcontext.h"
#include "core/db/dberror.h"
#include "core/db/money.h"
#include "core/db/periodlock.h"
#include "core/db/sql.h"
#include "core/db/sqldialect.h"
#include "core/db/transaction.h"
#include "core/ledger/balances.h"
#include "core/login/openbooks.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>

namespace {

using Balances::Side;

// A lock that timed out or a lost connection may pass on another try: everything is re-read
// inside the transaction.
constexpr int Attempts = 5;

// One iteminfo row: the side comes from jhd through Balances::sideOfJhd, and `departments` and
// `projects` come from bmhs and xmhs, each true only when the column holds 1.
struct ChartEntry
{
    Side side = Side::Debit;
    int category = 0; // zl
    int level = 0;    // kmjc
    bool departments = false, projects = false;
};

struct Chart
{
    QHash<QString, ChartEntry> entries;
    QStringList codes; // in text order

    // Relies on `codes` being sorted: std::upper_bound finds the first code greater than this one,
    // and in text order any code that extends it comes right after. With codes 1001 and 100101,
    // the code after 1001 starts with 1001, so 1001 is no leaf; 100101 is a leaf when nothing
    // follows it or what follows doesn't start with it.
    bool isLeaf(const QString &code) const
    {
        const auto next = std::upper_bound(codes.cbegin(), codes.cend(), code);
        return next == codes.cend() || !next->startsWith(code);
    }
};

Chart readChart(const QSqlDatabase &db)
{
    Chart chart;
    QSqlQuery query =
        Sql::exec(db, QStringLiteral("select itembm,jhd,zl,kmjc,bmhs,xmhs from iteminfo"));
    while (query.next()) {
        const QString code = query.value(0).toString();
        chart.entries.insert(code, {Balances::sideOfJhd(query.value(1).toInt()),
                                    query.value(2).toInt(), query.value(3).toInt(),
                                    query.value(4).toInt() == 1, query.value(5).toInt() == 1});
        chart.codes.append(code);
    }
    // isLeaf's binary search needs this sort, since the query asks for no order.
    std::sort(chart.codes.begin(), chart.codes.end());
    return chart;
}

// A row of the next year's balances: the closing balance at the end of the closing month.
struct NewYearRow
{
    QString code;
    Money balance, foreignBalance;
    ChartEntry account;
};

// An account of the year's balances that is missing from the chart gets a default ChartEntry:
// debit side, category and level 0, no flags.
QList<NewYearRow> closingBalances(const QSqlDatabase &db, const Chart &chart, BooksMonth month)
{
    const Balances::YearBalances balances(db, month.year);
    QList<NewYearRow> rows;
    for (const Balances::YearRow &row : balances.rows()) {
        const ChartEntry account = chart.entries.value(row.code);
        // The opening of the month after is the balance at the end of this one.
        const Balances::Opening after = Balances::openingOf(row, month.month + 1, account.side);
        rows.append({row.code, after.balance, after.foreignBalance, account});
    }
    // Sorted by code so that a parent's descendants follow it directly, which balanceMismatch's
    // inner scan needs; December's balance rows are also written in this order.
    std::sort(rows.begin(), rows.end(),
              [](const NewYearRow &a, const NewYearRow &b) { return a.code < b.code; });
    return rows;
}

// Refused results report the unchanged period; `closeWindow` false keeps the window open after the
// message.
ClosingResult refusal(const QString &message, bool closeWindow, BooksMonth current)
{
    ClosingResult result;
    result.kind = ClosingResult::Refused;
    result.message = message;
    result.closeWindow = closeWindow;
    result.current = current;
    return result;
}

// The first number k of the month's vouchers 1, 2, ... that is missing, less one; nullopt when
// the numbers run without a gap.
std::optional<int> numberGap(const QSqlDatabase &db, BooksMonth month)
{
    QSqlQuery query = Sql::exec(db,
                                QStringLiteral("select distinct pzbh from account where kjnf=? "
                                               "and kjyf=? order by pzbh"),
                                {month.year, month.month});
    // Distinct numbers come back ascending and are compared with the running count k: numbers 1,
    // 2, 4 differ at k = 3, giving 2. Numbers 2, 3 give 0. An empty month yields nullopt.
    for (int k = 1; query.next(); ++k) {
        if (query.value(0).toInt() != k)
            return k - 1;
    }
    return std::nullopt;
}

// The parent and child balances and the books' balance: assets against everything else, each
// level-1 account on its own side. Returns the first disagreement's text, or nothing.
std::optional<QString> balanceMismatch(const QList<NewYearRow> &rows, const CodeLevels &levels)
{
    // At level 1, category 1 counts positive on the debit side and every other category counts
    // positive on the credit side. A debit category-1 account of 500 against a credit account of
    // 500 leaves both totals at 500, and the check passes.
    Money assets, others;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const NewYearRow &row = rows.at(i);
        const int length = int(row.code.size());
        if (length == levels.codeLength(1)) {
            if (row.account.category == 1)
                assets += row.account.side == Side::Debit ? row.balance : -row.balance;
            else
                others += row.account.side == Side::Credit ? row.balance : -row.balance;
        }
        // Only direct children count, those of the length ChildCodeLength gives. The scan stops at
        // the first row that doesn't start with the parent's code, and the sort keeps that row
        // after all descendants. A child on the parent's side adds and one on the other side
        // subtracts: a debit parent of 300 with a debit child of 400 and a credit child of 100
        // matches.
        const int childLength = ChildCodeLength(length, levels);
        Money children;
        bool hasChild = false;
        for (qsizetype j = i + 1; j < rows.size() && rows.at(j).code.startsWith(row.code); ++j) {
            const NewYearRow &child = rows.at(j);
            if (child.code.size() != childLength)
                continue;
            hasChild = true;
            children += child.account.side == row.account.side ? child.balance : -child.balance;
        }
        // A row without direct children is never compared. The text carries the parent's balance
        // less its children's sum.
        if (hasChild && children != row.balance)
            return row.code + ClosingMessages::ParentDiffers + (row.balance - children).toPlain();
    }
    // The text carries the level-1 total counted on the debit side less the one counted on the
    // credit side.
    if (assets != others)
        return ClosingMessages::Unbalanced + (assets - others).toPlain();
    return std::nullopt;
}

struct PairFigures
{
    Money opening, debits, credits;
    bool hasLines = false;
};

// The year's openings and voucher lines (posted or not) of every (account, department) or
// (account, project) pair, each in one grouped query.
QHash<std::pair<QString, QString>, PairFigures>
pairFigures(const QSqlDatabase &db, const QString &openings, const QString &column, int year)
{
    const SqlDialect &dialect = SqlDialect::of(db);
    QHash<std::pair<QString, QString>, PairFigures> figures;
    // One result at a time: a statement run while another's result is open discards it on
    // PostgreSQL.
    {
        // `%3` is bmqc or xmqc and `%1` its department or project column, both chosen by
        // pairOpenings; the dialect sums the amounts in cents.
        QSqlQuery query =
            Sql::exec(db,
                      QStringLiteral("select itembm,%1,%2 from %3 where kjnf=? "
                                     "group by itembm,%1")
                          .arg(column, dialect.sumCents(QStringLiteral("qcye")), openings),
                      {year});
        // operator[] creates the entry, so a pair found only among the openings keeps zero debits
        // and credits and `hasLines` false.
        while (query.next())
            figures[{query.value(0).toString(), query.value(1).toString()}].opening =
                Money::fromCents(query.value(2).toLongLong());
    }
    QSqlQuery query =
        Sql::exec(db,
                  QStringLiteral("select itembm,%1,%2,%3 from account where kjnf=? and %1 is "
                                 "not null group by itembm,%1")
                      .arg(column, dialect.sumCents(QStringLiteral("jfje")),
                           dialect.sumCents(QStringLiteral("dfje"))),
                  {year});
    while (query.next()) {
        // A pair with lines but no opening row gets a zero opening. The query leaves out lines
        // whose department or project column is null.
        PairFigures &pair = figures[{query.value(0).toString(), query.value(1).toString()}];
        pair.debits = Money::fromCents(query.value(2).toLongLong());
        pair.credits = Money::fromCents(query.value(3).toLongLong());
        pair.hasLines = true;
    }
    return figures;
}

QStringList codesOf(const QSqlDatabase &db, const QString &statement)
{
    QStringList codes;
    QSqlQuery query = Sql::exec(db, statement);
    while (query.next())
        codes.append(query.value(0).toString());
    std::sort(codes.begin(), codes.end());
    return codes;
}

// The next year's openings of the pairs whose account is a flagged leaf and whose department
// (or project) is one of `owners`: a pair without an opening and without lines gets no row.
QList<QVariantList> pairOpenings(const QSqlDatabase &db, const Chart &chart, bool departments,
                                 const QSet<QString> &owners, int year)
{
    const QString table = departments ? QStringLiteral("bmqc") : QStringLiteral("xmqc");
    const QString column = departments ? QStringLiteral("bmbm") : QStringLiteral("xmbm");
    QList<QVariantList> rows;
    const auto figures = pairFigures(db, table, column, year);
    for (auto it = figures.cbegin(); it != figures.cend(); ++it) {
        const auto &[code, owner] = it.key();
        const PairFigures &pair = it.value();
        const auto entry = chart.entries.constFind(code);
        // Skips pairs whose account isn't in the chart, whose owner isn't among `owners`, or whose
        // account has children in the chart.
        if (entry == chart.entries.cend() || !owners.contains(owner) || !chart.isLeaf(code))
            continue;
        if ((departments ? !entry->departments : !entry->projects)
            || (pair.opening.isZero() && !pair.hasLines))
            continue;
        // An opening of 100 with debits of 30 and credits of 10 gives 120 on the debit side and 80
        // on the credit side. A pair with lines is written even when this comes to zero.
        const Money closing = entry->side == Side::Debit
                                  ? pair.opening + pair.debits - pair.credits
                                  : pair.opening - pair.debits + pair.credits;
        // Values follow the insert's column order: kjnf, the owner's code, itembm, qcye. The year
        // is the one after `year`.
        rows.append({year + 1, owner, code, closing.toSqlValue()});
    }
    return rows;
}

QSet<QString> leafDepartments(const QSqlDatabase &db)
{
    const QStringList codes = codesOf(db, QStringLiteral("select bmbm from bmbm"));
    QSet<QString> leaves;
    for (qsizetype i = 0; i < codes.size(); ++i) {
        // With codes sorted, a department is a leaf when the code after it doesn't extend it:
        // among 01, 0101, 02, only 0101 and 02 are leaves.
        if (i + 1 == codes.size() || !codes.at(i + 1).startsWith(codes.at(i)))
            leaves.insert(codes.at(i));
    }
    return leaves;
}

void setPeriod(const QSqlDatabase &db, BooksMonth month)
{
    // No where clause, so every ztInfo row gets the period, while ReadBooksPeriods reads only the
    // first row.
    Sql::exec(db, QStringLiteral("update ztInfo set kjnf=?,kjyf=?"), {month.year, month.month});
}

// The next year's department and project openings.
void writeYearOpenings(const QSqlDatabase &db, int year, const Chart &chart)
{
    const QSet<QString> departments = leafDepartments(db);
    const QStringList projectList = codesOf(db, QStringLiteral("select xmbm from xmbm"));
    // Every project code is an owner, leaf or not, whereas departments are limited to leaves.
    const QSet<QString> projects(projectList.cbegin(), projectList.cend());
    const QList<QVariantList> deptRows = pairOpenings(db, chart, true, departments, year);
    const QList<QVariantList> projectRows = pairOpenings(db, chart, false, projects, year);
    // Both row lists are built before either insert, and an empty list skips its batch statement.
    if (!deptRows.isEmpty())
        Sql::execBatch(db,
                       QStringLiteral("insert into bmqc (kjnf,bmbm,itembm,qcye) values "
                                      "(?,?,?,?)"),
                       deptRows);
    if (!projectRows.isEmpty())
        Sql::execBatch(db,
                       QStringLiteral("insert into xmqc (kjnf,xmbm,itembm,qcye) values "
                                      "(?,?,?,?)"),
                       projectRows);
}

template <typename Step>
ClosingResult withRetries(const Step &step, const QString &failure)
{
    // Each try calls `step` afresh, and the step opens its own transaction. A transient or
    // conflict error is retried through the fifth try; any other DbError fails at once, and
    // exceptions of other types pass through. The Failed result keeps the database's text in
    // `detail` and leaves `current` for the caller.
    for (int attempt = 1;; ++attempt) {
        try {
            return step();
        } catch (const DbError &error) {
            if ((error.isTransient() || error.isConflict()) && attempt < Attempts)
                continue;
            ClosingResult result;
            result.kind = ClosingResult::Failed;
            result.message = failure;
            result.detail = error.message();
            return result;
        }
    }
}

} // namespace

// The number is the one numberGap returns, the last voucher before the gap.
QString ClosingMessages::numberGap(int lastNumber)
{
    return QStringLiteral("第%1号凭证后出现断号。    ").arg(lastNumber);
}

// Both factories put the start month in `opening` and the current month in `current`.
ClosingSession ClosingSession::fromBooks(const OpenBooks &books)
{
    return {{books.startYear, books.startMonth},
            {books.curYear, books.curMonth},
            CodeLevels::fromBooks(books)};
}

ClosingSession ClosingSession::fromAppContext()
{
    return {{AppContext.StartYear, AppContext.StartMonth},
            {AppContext.CurYear, AppContext.CurMonth},
            CodeLevels::fromContext()};
}

Closing::Closing(const QSqlDatabase &db, ClosingSession session)
    : m_db(db)
    , m_session(std::move(session))
{}

ClosingResult Closing::close(bool uncarriedConfirmed) const
{
    // December uses the year-closing failure text, every other month the month text.
    ClosingResult result = withRetries(
        [&] { return closeInTransaction(uncarriedConfirmed); },
        m_session.current.month == 12 ? ClosingMessages::YearFailed : ClosingMessages::MonthFailed);
    // withRetries doesn't set `current`, so a failure reports the period the session started from.
    if (result.kind == ClosingResult::Failed)
        result.current = m_session.current;
    return result;
}

ClosingResult Closing::reopen() const
{
    ClosingResult result =
        withRetries([&] { return reopenInTransaction(); }, ClosingMessages::ReopenFailed);
    if (result.kind == ClosingResult::Failed)
        result.current = m_session.current;
    return result;
}

ClosingResult Closing::closeInTransaction(bool uncarriedConfirmed) const
{
    const BooksMonth month = m_session.current;
    Transaction transaction(m_db);
    PeriodLock::take(m_db, month.year, month.month);
    // The period is read while the lock is held, so if another workstation moved it first, the
    // result is PeriodChanged carrying the period found.
    const BooksMonth current = ReadBooksPeriods(m_db).current;
    if (current != month)
        return {ClosingResult::PeriodChanged, ClosingMessages::PeriodChanged, {}, current};
    // Every early return from here on comes before setPeriod, so nothing has been written when a
    // check refuses.
    if (Sql::scalar(m_db,
                    QStringLiteral("select 1 from account where jzbz=0 and kjnf=? and kjyf=? "
                                   "limit 1"),
                    {month.year, month.month})
            .isValid())
        return refusal(ClosingMessages::NotAllPosted, false, month);
    if (const std::optional<int> gap = numberGap(m_db, month))
        return refusal(ClosingMessages::numberGap(*gap), true, month);
    const Chart chart = readChart(m_db);
    const QList<NewYearRow> rows = closingBalances(m_db, chart, month);
    if (const std::optional<QString> mismatch = balanceMismatch(rows, m_session.levels))
        return refusal(*mismatch, false, month);
    // Only level-1 category-5 accounts with a non-zero balance count. Without confirmation, the
    // window stays open for the question, and a repeat call with `uncarriedConfirmed` true passes
    // this step.
    const bool uncarried = std::any_of(rows.cbegin(), rows.cend(), [](const NewYearRow &row) {
        return row.account.level == 1 && row.account.category == 5 && !row.balance.isZero();
    });
    if (uncarried && !uncarriedConfirmed)
        return {ClosingResult::AskUncarried, ClosingMessages::AskUncarried, {}, month, false};

    const BooksMonth next = month.next();
    setPeriod(m_db, next);
    // From December, each balance row is written for the next year with its closing balance and
    // foreign balance. Each chart code without a balance row then gets zero amounts, so the new
    // year has a row for every chart code.
    if (month.month == 12) {
        QList<QVariantList> balanceRows;
        QSet<QString> written;
        for (const NewYearRow &row : rows) {
            balanceRows.append(
                {next.year, row.code, row.balance.toSqlValue(), row.foreignBalance.toSqlValue()});
            written.insert(row.code);
        }
        for (const QString &code : chart.codes) {
            if (!written.contains(code))
                balanceRows.append({next.year, code, Money().toSqlValue(), Money().toSqlValue()});
        }
        Sql::execBatch(m_db,
                       QStringLiteral("insert into account_ye (kjnf,itembm,ncye,wbncye) values "
                                      "(?,?,?,?)"),
                       balanceRows);
        // Passes the closed year; pairOpenings writes its rows for the year after it.
        writeYearOpenings(m_db, month.year, chart);
    }
    // The period change and any new-year rows commit together.
    transaction.commit();
    const bool year = month.month == 12;
    return {year ? ClosingResult::YearClosed : ClosingResult::MonthClosed,
            year ? ClosingMessages::YearClosed : ClosingMessages::MonthClosed,
            {},
            next};
}

ClosingResult Closing::reopenInTransaction() const
{
    const BooksMonth month = m_session.current;
    Transaction transaction(m_db);
    PeriodLock::take(m_db, month.year, month.month);
    const BooksPeriods periods = ReadBooksPeriods(m_db);
    if (periods.current != month)
        return {ClosingResult::PeriodChanged, ClosingMessages::PeriodChanged, {}, periods.current};
    // Reopening at the opening period is refused. With any posted line in the month, the refusal
    // message points to un-posting first.
    if (month == periods.opening)
        return refusal(ClosingMessages::AtOpening, true, month);
    if (Sql::scalar(m_db,
                    QStringLiteral("select 1 from account where jzbz=1 and kjnf=? and kjyf=? "
                                   "limit 1"),
                    {month.year, month.month})
            .isValid())
        return refusal(ClosingMessages::Posted, true, month);
    const BooksMonth previous = month.previous();
    // Reopening January of year Y deletes the year-Y rows that closing December of Y-1 wrote to
    // account_ye, bmqc and xmqc. The period then moves to December of Y-1.
    if (month.month == 1) {
        for (const char *table : {"account_ye", "bmqc", "xmqc"})
            Sql::exec(m_db, QStringLiteral("delete from %1 where kjnf=?").arg(QLatin1String(table)),
                      {month.year});
    }
    setPeriod(m_db, previous);
    transaction.commit();
    const bool year = month.month == 1;
    return {year ? ClosingResult::YearReopened : ClosingResult::Reopened,
            year ? ClosingMessages::YearReopened : ClosingMessages::Reopened,
            {},
            previous};
}
