// The monthly depreciation run and its reversal over many cards on the backend of
// LANX_TEST_PROVIDER (LANX_TEST_PG for PostgreSQL): cards of all four methods, a quarter of
// them with a workload for the month. Prints the time of the run, of the reversal and of the
// run again.
// Arguments: [cards, default 10000]

#include "testbooks.h"

#include "core/assets/depreciationrun.h"
#include "core/db/sql.h"
#include "core/db/transaction.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {

// The period both the run and the reversal take, and the month the workload rows are written for:
// Year*12+Month is 24294, eleven months after the cards' entry month 2023*12+7.
constexpr int Year = 2024;
constexpr int Month = 6;

// Builds every row in memory first. The method cycles with i % 4, so 10000 cards give 2500 of
// each, and only the fourth kind, where i % 4 == 3, gets a workload row for the month.
void addCards(const QSqlDatabase &db, int count)
{
    const QString methods[] = {DepreciationMethod::StraightLine, DepreciationMethod::SumOfYears,
                               DepreciationMethod::DoubleDeclining, DepreciationMethod::Workload};
    QList<QVariantList> cards;
    QList<QVariantList> workloads;
    const QVariant entered = Sql::dateValue(QDate(2023, 7, 1));
    for (int i = 0; i < count; ++i) {
        // Codes are zero-padded to six digits, so i = 42 gives B000042.
        const QString code = QStringLiteral("B%1").arg(i, 6, 10, QLatin1Char('0'));
        const bool workload = i % 4 == 3;
        // The values fill the placeholders of the insert below in order. The original value grows
        // by 7,919 cents a card, so i = 2 gives 115,838 cents. Workload cards take 100,000 in yjyf
        // where the others take 60 to 119.
        cards.append({code, QStringLiteral("资产%1").arg(i), entered, 2023 * 12 + 7, methods[i % 4],
                      Money::fromCents(100'000 + qint64(i) * 7'919).toSqlValue(),
                      workload ? 100'000 : 60 + i % 60, i % 6});
        if (workload)
            workloads.append({code, Year * 12 + Month, 500 + i % 700, 0});
    }
    // The status row, the cards and the workloads are written in one transaction, which is
    // committed once all three inserts have run.
    Transaction transaction(db);
    // Every card's zkbm is '1', so this status row is the one they all point to.
    Sql::exec(db, QStringLiteral("insert into gdzc_useInfo (zkbm,zkmc,zjbz) values "
                                 "('1','在用','计提折旧')"));
    Sql::execBatch(db,
                   QStringLiteral("insert into gdzc_kp (gzbh,gzmc,lbbm,bmbm,zjbm,zkbm,rq,rzyf,"
                                  "zjff,gzyz,ljzj,yjczl,yjyf,ytyf,yzjl,yzje,dykm,zxyf) values "
                                  "(?,?,'1','01','1','1',?,?,?,?,0,5,?,?,0,0,'5602005',0)"),
                   cards);
    Sql::execBatch(db, QStringLiteral("insert into gdzc_gzl (gzbh,yue,gzl,qcgzl) values (?,?,?,?)"),
                   workloads);
    transaction.commit();
}

template <typename Run>
void timed(const char *what, Run run)
{
    QElapsedTimer timer;
    timer.start();
    const QString outcome = run();
    std::printf("%-34s %.3f s  %s\n", what, timer.elapsed() / 1000.0, qPrintable(outcome));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // An argument toInt cannot read gives 0, and then no cards are added.
    const int count = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 10000;

    TestBooks books;
    const AccountSet set = books.createSet(QStringLiteral("折旧测试"));
    auto conn = books.open(set.code, QStringLiteral("bench-assets"));
    const QSqlDatabase db = conn->db();
    addCards(db, count);
    std::printf("%s: %d cards, month %d-%d\n",
                TestBooks::provider() == Provider::PostgreSQL ? "PostgreSQL" : "SQLite", count,
                Year, Month);
    const auto run = [&db] {
        const Result<DepreciationRun::RunSummary> done = DepreciationRun::run(db, Year, Month);
        return done ? QStringLiteral("%1 rows, %2").arg(done->rows).arg(done->total.toFixed())
                    : done.message();
    };
    const auto reverse = [&db] {
        const Result<int> done = DepreciationRun::reverse(db, Year, Month);
        return done ? QStringLiteral("%1 rows").arg(done.value()) : done.message();
    };
    // The second run meets a month its reversal has just undone, so the later pair times the cycle
    // repeated.
    timed("depreciation run", run);
    timed("reversal", reverse);
    timed("depreciation run again", run);
    timed("reversal again", reverse);
    return 0;
}
