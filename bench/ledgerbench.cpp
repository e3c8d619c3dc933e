// The ledgers on a busy year, on the backend of LANX_TEST_PROVIDER (LANX_TEST_PG for
// PostgreSQL): a generated book of 1,000,000 lines over 2,000 leaf accounts on three levels
// (4-3-2), of which two busy leaves (a bank account and a revenue account) carry a quarter of
// the lines; at most 9,999 vouchers a month of 2 to 14 lines, one line in four carrying one of
// 50 departments and one of 20 projects. Every month is reviewed and posted. Prints the time
// of the trial balance, the busiest account's detail ledger for the
// year, the general ledger of every account for the year, AccountFigure calls per second, and
// the time of closing November (a month) and December (the year, with the next year's rows and
// department and project openings), and the peak memory of the process.
// Arguments: [lines, default 1000000] [leaf accounts, default 2000]

#include "testbooks.h"

#include "core/db/dbconnection.h"
#include "core/db/money.h"
#include "core/db/sql.h"
#include "core/db/transaction.h"
#include "core/ledger/balances.h"
#include "core/ledger/detailledger.h"
#include "core/ledger/generalledger.h"
#include "core/ledger/trialbalance.h"
#include "core/period/closing.h"
#include "core/period/posting.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>

#include <sys/resource.h>

#include <cstdio>
#include <functional>

namespace {

constexpr int Year = 2024;
constexpr int Parents = 40;
const CodeLevels Levels({4, 3, 2, 0, 0, 0});

// Inserts the rows in statements of many rows each: one round trip per few hundred rows.
void insertRows(const QSqlDatabase &db, const QString &head, int columns,
                const QList<QVariantList> &rows)
{
    constexpr qsizetype PerStatement = 50;
    const QString one =
        QLatin1Char('(') + QStringLiteral("?,").repeated(columns).chopped(1) + QLatin1Char(')');
    for (qsizetype first = 0; first < rows.size(); first += PerStatement) {
        const qsizetype count = std::min(PerStatement, rows.size() - first);
        QStringList tuples;
        QVariantList values;
        for (qsizetype i = first; i < first + count; ++i) {
            tuples << one;
            values += rows.at(i);
        }
        Sql::exec(db, head + QStringLiteral(" values ") + tuples.join(QLatin1Char(',')), values);
    }
}

// Level-1 accounts 7000.., level-2 accounts under each, and two-digit leaves under those.
QStringList addChart(const QSqlDatabase &db, int leaves)
{
    QList<QVariantList> accounts;
    QList<QVariantList> balances; // posting asks for the year's rows of the level-1 accounts
    QStringList codes;
    const int perParent = (leaves + Parents - 1) / Parents;
    const int middles = (perParent + 9) / 10;
    for (int p = 0; p < Parents; ++p) {
        const QString parent = QString::number(7000 + p);
        // Every fourth level-1 account is a credit account (revenue, liabilities).
        const int jhd = p % 4 == 3 ? 0 : 1;
        accounts.append({parent, QStringLiteral("科目%1").arg(p), jhd, 1});
        balances.append({Year, parent});
        for (int m = 0; m < middles; ++m) {
            const QString middle =
                parent + QStringLiteral("%1").arg(m + 1, 3, 10, QLatin1Char('0'));
            accounts.append({middle, QStringLiteral("二级%1-%2").arg(p).arg(m), jhd, 2});
            for (int l = 0; l < 10 && codes.size() < leaves; ++l) {
                const QString leaf =
                    middle + QStringLiteral("%1").arg(l + 1, 2, 10, QLatin1Char('0'));
                accounts.append({leaf, QStringLiteral("明细%1").arg(codes.size()), jhd, 3});
                codes << leaf;
            }
        }
    }
    Transaction transaction(db);
    insertRows(db, QStringLiteral("insert into iteminfo (itembm,itemmc,jhd,kmjc)"), 4, accounts);
    insertRows(db, QStringLiteral("insert into account_ye (kjnf,itembm)"), 2, balances);
    transaction.commit();
    return codes;
}

// A year of reviewed vouchers, the same number of lines each month.
void addYear(const QSqlDatabase &db, const QStringList &accounts, int lineCount)
{
    QRandomGenerator random(2024);
    const QString busyBank = accounts.first();
    const QString busyRevenue = accounts.at(accounts.size() / 2);
    const QString head = QStringLiteral(
        "insert into account (kjnf,kjyf,pzbh,pzfl,rq,pzzy,itembm,jfje,dfje,zd,fhbz,fh,jzbz,"
        "linecount,bmbm,xmbm)");
    const int perMonth = lineCount / 12;
    for (int month = 1; month <= 12; ++month) {
        QList<QVariantList> rows;
        int voucher = 0;
        for (int written = 0; written < perMonth;) {
            ++voucher;
            int lines = std::min(2 + int(random.bounded(13)), perMonth - written);
            // A voucher has two lines at least: none is left with one.
            if (perMonth - written - lines == 1)
                ++lines;
            qint64 total = 0;
            const QVariant date = Sql::dateValue(QDate(Year, month, 1 + voucher % 28));
            for (int l = 1; l <= lines; ++l) {
                const bool last = l == lines && lines > 1;
                const qint64 cents = last ? total : 100 + random.bounded(10'000'000);
                total += last ? 0 : cents;
                // A quarter of the lines fall on the two busy accounts.
                const quint32 pick = random.bounded(8);
                const QString code = pick == 0   ? busyBank
                                     : pick == 1 ? busyRevenue
                                                 : accounts.at(random.bounded(accounts.size()));
                const QVariant amount = Money::fromCents(cents).toSqlValue();
                const bool analysed = random.bounded(4) == 0;
                const QVariant dept = analysed ? QVariant(QStringLiteral("%1").arg(
                                          1 + random.bounded(50), 2, 10, QLatin1Char('0')))
                                               : QVariant();
                const QVariant project = analysed ? QVariant(QStringLiteral("P%1").arg(
                                             1 + random.bounded(20), 2, 10, QLatin1Char('0')))
                                                  : QVariant();
                rows.append({Year, month, voucher, l, date, QStringLiteral("业务摘要"), code,
                             last ? QVariant(0) : amount, last ? amount : QVariant(0),
                             QStringLiteral("制单"), 1, QStringLiteral("复核"), 0, lines, dept,
                             project});
            }
            written += lines;
        }
        Transaction transaction(db);
        insertRows(db, head, 16, rows);
        transaction.commit();
    }
}

double seconds(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e9;
}

long peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int lines = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 1'000'000;
    const int leaves = argc > 2 ? QString::fromLatin1(argv[2]).toInt() : 2000;

    TestBooks books;
    const AccountSet set = books.createSet(QStringLiteral("帐本测试"));
    auto conn = books.open(set.code, QStringLiteral("bench-ledgers"));
    const QSqlDatabase db = conn->db();
    Sql::exec(db, QStringLiteral("delete from iteminfo"));
    Sql::exec(db, QStringLiteral("delete from account_ye"));
    QStringList accounts;
    const double loading = seconds([&] {
        accounts = addChart(db, leaves);
        addYear(db, accounts, lines);
    });
    int posted = 0;
    const double posting = seconds([&] {
        for (int month = 1; month <= 12; ++month) {
            // Posting takes the current period only.
            Sql::exec(db, QStringLiteral("update ztInfo set kjnf=?, kjyf=?"), {Year, month});
            posted += Posting(db, {QStringLiteral("记帐员"), Year, month, Levels}).post().lines;
        }
    });
    if (posted != lines / 12 * 12) {
        std::printf("posted %d lines of %d\n", posted, lines);
        return 1;
    }
    std::printf("%s: %d lines over %d leaf accounts; loaded in %.1f s, posted in %.1f s\n",
                TestBooks::provider() == Provider::PostgreSQL ? "PostgreSQL" : "SQLite", lines,
                leaves, loading, posting);

    OpenBooks open;
    open.startYear = open.curYear = Year;
    open.startMonth = 1;
    open.curMonth = 12;
    for (int level = 0; level < 3; ++level)
        open.levels[level] = Levels.segmentLength(level + 1);

    int rows = 0;
    double time =
        seconds([&] { rows = TrialBalance::build(db, open, Year, 12, 3).value().rowCount(); });
    std::printf("%-52s %8d rows  %.3f s\n", "trial balance, December, every level", rows, time);

    QList<DetailLedger::Row> ledger;
    time = seconds([&] {
        ledger = DetailLedger::build(db, open, {Year, 1, 12, false}, {accounts.first()});
    });
    std::printf("%-52s %8lld rows  %.3f s\n", "detail ledger of the busiest account, the year",
                qlonglong(ledger.size()), time);
    time = seconds([&] { rows = DetailLedger::toRowSet(ledger).rowCount(); });
    std::printf("%-52s %8d rows  %.3f s\n", "  the same as a row set (print, lanx-cli)", rows,
                time);
    time = seconds([&] {
        ledger = DetailLedger::build(db, open, {Year, 1, 1, false}, {accounts.first()});
    });
    std::printf("%-52s %8lld rows  %.3f s\n", "detail ledger of the busiest account, January",
                qlonglong(ledger.size()), time);
    ledger.clear();

    time = seconds([&] {
        rows = GeneralLedger::build(db, open, {Year, 1, 12, {}, {}, 3}).value().rowCount();
    });
    std::printf("%-52s %8d rows  %.3f s\n", "general ledger of every account, the year", rows,
                time);

    constexpr int Calls = 20'000;
    QRandomGenerator random(7);
    const Balances::FigureKind kinds[] = {
        Balances::FigureKind::Closing, Balances::FigureKind::Opening,
        Balances::FigureKind::PeriodDebits, Balances::FigureKind::YearCredits};
    time = seconds([&] {
        for (int i = 0; i < Calls; ++i) {
            const QString &code = accounts.at(random.bounded(accounts.size()));
            (void)Balances::AccountFigure(db, code, Year, 1 + int(random.bounded(12)), kinds[i % 4],
                                          12);
        }
    });
    std::printf("%-52s %8.0f calls/s\n", "AccountFigure (balance and turnover kinds)",
                Calls / time);
    // The books stand in November: close it, then December into the next year.
    Sql::exec(db, QStringLiteral("update ztInfo set qykjnf=?, qykjyf=1, kjnf=?, kjyf=11"),
              {Year, Year});
    Sql::exec(db, QStringLiteral("update iteminfo set bmhs=1, xmhs=1"));
    ClosingSession session{{Year, 1}, {Year, 11}, Levels};
    for (const char *what : {"close November (a month)", "close December (the year)"}) {
        ClosingResult result;
        time = seconds([&] { result = Closing(db, session).close(true); });
        std::printf("%-52s %8s       %.3f s %s\n", what, result.moved() ? "done" : "REFUSED", time,
                    result.moved() ? "" : qPrintable(result.message + result.detail));
        if (!result.moved())
            break;
        session.current = session.current.next();
    }
    std::printf("%-52s %8ld MB\n", "peak memory of the process", peakMegabytes());
    return 0;
}
