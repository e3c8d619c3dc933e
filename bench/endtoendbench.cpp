// A year of a busy company end to end, on SQLite and on PostgreSQL (LANX_TEST_PG), through the
// core calls the screens make: 1,000,000 voucher lines over 2,000 leaf accounts on three levels
// (4-3-2), two busy leaves carrying a quarter of the lines, one line in four of the department
// and project accounts carrying a department and a project. Steps, timed one after another on
// one set: the import of the year, the review of each month, then month by month posting, the
// profit-and-loss carry-forward (saved, reviewed, posted) and closing, the last one closing the
// year; then the trial balance of December, the busiest account's detail ledger for the year and
// the three shipped statements for the year.
// Prints one table: seconds and the peak memory of each step on each backend.
//   bench_end_to_end [lines, default 1000000]
// Runs itself once per backend (the PostgreSQL column only when LANX_TEST_PG is set).

#include "testbooks.h"

#include "core/db/dbconnection.h"
#include "core/db/money.h"
#include "core/db/sql.h"
#include "core/db/transaction.h"
#include "core/ledger/detailledger.h"
#include "core/ledger/trialbalance.h"
#include "core/login/accountsetsetup.h"
#include "core/period/carryforward.h"
#include "core/period/closing.h"
#include "core/period/posting.h"
#include "core/period/review.h"
#include "core/reports/shippedstatements.h"
#include "core/reports/statementbook.h"
#include "core/voucher/voucherimport.h"
#include "core/voucher/voucherservice.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>

#include <cstdio>
#include <functional>

namespace {

constexpr int Year = 2024;
constexpr int Parents = 40;
constexpr int Leaves = 2000;
// Code lengths per level: a level-3 code is 4+3+2 digits, as in 700000101. Posting, closing and
// the levels of the reports all take them from here.
const CodeLevels Levels({4, 3, 2, 2, 2, 2});
const QString Maker = QStringLiteral("制单员");
const QString Reviewer = QStringLiteral("复核员");

// --- the step figures ---

// The peak resident memory since the last reset, in MB (Linux: VmHWM, reset through clear_refs).
long peakMegabytes()
{
    // VmHWM is given in kB, so a line 'VmHWM:   204800 kB' gives 200. A file that cannot be read,
    // or has no such line, gives -1.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // mid(6) drops the 'VmHWM:' label, and the first word left is the number.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong() / 1024;
    }
    return -1;
}

void resetPeak()
{
    // On Linux, writing 5 to clear_refs sets the peak back to the current resident size. If the
    // file cannot be opened, the peak stays the one since the process began.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// A step's row for the table: "name \t seconds \t MB".
void step(const char *name, const std::function<void()> &work)
{
    // The reset comes before the clock so that the MB figure is this step's peak and not an
    // earlier one.
    resetPeak();
    QElapsedTimer timer;
    timer.start();
    work();
    // Each row has exactly three tab-separated fields, the form runChild keeps. The flush puts
    // each row into the parent's pipe as soon as it is written.
    std::printf("%s\t%.3f\t%ld\n", name, timer.nsecsElapsed() / 1e9, peakMegabytes());
    std::fflush(stdout);
}

void row(const char *name, double seconds, long megabytes)
{
    std::printf("%s\t%.3f\t%ld\n", name, seconds, megabytes);
    std::fflush(stdout);
}

// --- the books ---

void insertRows(const QSqlDatabase &db, const QString &head, int columns,
                const QList<QVariantList> &rows)
{
    // Each row is run as its own insert of one tuple; with 2 columns the tuple is (?,?).
    const QString one =
        QLatin1Char('(') + QStringLiteral("?,").repeated(columns).chopped(1) + QLatin1Char(')');
    for (const QVariantList &values : rows)
        Sql::exec(db, head + QStringLiteral(" values ") + one, values);
}

struct Chart
{
    QStringList leaves;
    // Kept as a set because the import looks it up once per generated line.
    QSet<QString> analysed; // leaves kept by department and project
};

// Level-1 accounts 7000.. (every fifth a profit-and-loss account), ten level-2 accounts under
// each at most, two-digit leaves under those; 50 departments, 20 projects.
Chart addChart(const QSqlDatabase &db)
{
    QList<QVariantList> accounts, balances;
    Chart chart;
    // 2,000 / 40 gives 50 leaves a parent, so m runs from 0 to 4: five level-2 accounts of ten
    // leaves each.
    const int perParent = Leaves / Parents;
    for (int p = 0; p < Parents; ++p) {
        const QString parent = QString::number(7000 + p);
        // Eight of the forty parents: 7004, 7009, and so on up to 7039.
        const int zl = p % 5 == 4 ? 5 : 1;
        const int jhd = p % 4 == 3 ? 0 : 1;
        // Ten parents, 7001, 7005 and on to 7037, give 500 leaves marked in both bmhs and xmhs;
        // their level-1 and level-2 accounts are marked 0.
        const int analysed = p % 4 == 1 ? 1 : 0;
        accounts.append({parent, QStringLiteral("科目%1").arg(p), zl, jhd, 1, 0, 0});
        balances.append({Year, parent});
        for (int m = 0; m * 10 < perParent; ++m) {
            const QString middle =
                parent + QStringLiteral("%1").arg(m + 1, 3, 10, QLatin1Char('0'));
            accounts.append({middle, QStringLiteral("二级%1-%2").arg(p).arg(m), zl, jhd, 2, 0, 0});
            for (int l = 0; l < 10 && m * 10 + l < perParent; ++l) {
                const QString leaf =
                    middle + QStringLiteral("%1").arg(l + 1, 2, 10, QLatin1Char('0'));
                accounts.append({leaf, QStringLiteral("明细%1").arg(chart.leaves.size()), zl, jhd,
                                 3, analysed, analysed});
                chart.leaves << leaf;
                if (analysed)
                    chart.analysed.insert(leaf);
            }
        }
    }
    Transaction transaction(db);
    insertRows(db, QStringLiteral("insert into iteminfo (itembm,itemmc,zl,jhd,kmjc,bmhs,xmhs)"), 7,
               accounts);
    insertRows(db, QStringLiteral("insert into account_ye (kjnf,itembm)"), 2, balances);
    for (int d = 1; d <= 50; ++d) {
        Sql::exec(db, QStringLiteral("insert into bmbm (bmbm,bmmc,parent) values (?,?,-1)"),
                  {QStringLiteral("%1").arg(d, 2, 10, QLatin1Char('0')),
                   QStringLiteral("部门%1").arg(d)});
    }
    for (int p = 0; p < 20; ++p) {
        // Projects run from A0 to A9 and B0 to B9, so p = 13 gives B3; importYear builds its codes
        // the same way.
        Sql::exec(db, QStringLiteral("insert into xmbm (xmbm,xmmc) values (?,?)"),
                  {QStringLiteral("%1%2").arg(QChar(u'A' + p / 10)).arg(p % 10),
                   QStringLiteral("项目%1").arg(p)});
    }
    transaction.commit();
    return chart;
}

// The year's vouchers, handed to the import one at a time: at most 9,999 a month, of 4 to 14
// lines, the last line balancing the others.
bool importYear(const QSqlDatabase &db, const Chart &chart, int lineCount)
{
    VoucherSession session;
    session.operatorName = Maker;
    session.canEnterVouchers = true;
    session.curYear = Year;
    session.curMonth = 1;
    const VoucherService service(db, session);
    // The callback answers true to every question the import asks.
    VoucherImport import(service, [](const QString &) { return true; });
    QRandomGenerator random(2024);
    // Leaf 0 is 700000101 and leaf 1000 is 702000101, the first leaf of 7020.
    const QString busyBank = chart.leaves.first();
    const QString busyRevenue = chart.leaves.at(chart.leaves.size() / 2);
    // The remainder is dropped: 1,000,000 lines give 83,333 a month, 999,996 in the year.
    const int perMonth = lineCount / 12;
    for (int month = 1; month <= 12; ++month) {
        int number = 0;
        for (int written = 0; written < perMonth;) {
            // bounded(11) gives 0 to 10, so a voucher has 4 to 14 lines, cut to what the month
            // still lacks; with 3 lines left, the last voucher has 3.
            int lines = std::min(4 + int(random.bounded(11)), perMonth - written);
            // With 15 lines left and 14 drawn, the voucher takes all 15.
            if (perMonth - written - lines == 1)
                ++lines; // none is left with one line
            Voucher voucher;
            voucher.mode = Voucher::Mode::New;
            voucher.loadedKey = VoucherKey::placeholder();
            // Days cycle with the number: voucher 1 is dated the 2nd, voucher 27 the 28th, and
            // voucher 28 the 1st.
            voucher.header.date = QDate(Year, month, 1 + number % 28);
            voucher.header.number = ++number;
            qint64 total = 0;
            for (int l = 1; l <= lines; ++l) {
                VoucherLine line;
                const bool last = l == lines;
                // Debit lines take 100 to 10,000,099 cents. The last line credits their sum, so
                // every voucher balances.
                const qint64 cents = last ? total : 100 + random.bounded(10'000'000);
                total += last ? 0 : cents;
                // Picks 0 and 1, one in eight each, put a quarter of the lines on the two busy
                // leaves. The rest fall evenly over all 2,000 leaves, the busy ones included.
                const quint32 pick = random.bounded(8);
                line.itembm = pick == 0 ? busyBank
                              : pick == 1
                                  ? busyRevenue
                                  : chart.leaves.at(random.bounded(int(chart.leaves.size())));
                line.pzzy = QStringLiteral("业务摘要");
                (last ? line.dfje : line.jfje) = Money::fromCents(cents);
                // Only lines on an analysed leaf, and one in four of those, get a department from
                // 01 to 50 and a project.
                if (chart.analysed.contains(line.itembm) && random.bounded(4) == 0) {
                    line.bmbm =
                        QStringLiteral("%1").arg(1 + random.bounded(50), 2, 10, QLatin1Char('0'));
                    const int project = int(random.bounded(20));
                    line.xmbm =
                        QStringLiteral("%1%2").arg(QChar(u'A' + project / 10)).arg(project % 10);
                }
                voucher.setLine(voucher.appendLine(), line);
            }
            written += lines;
            // A refused voucher ends the whole import with the check's message. finish is still
            // needed after the last add, and it can refuse as well.
            if (!import.add(voucher, number)) {
                std::fprintf(stderr, "import refused: %s\n",
                             qPrintable(import.result().check.message));
                return false;
            }
        }
    }
    if (!import.finish()) {
        std::fprintf(stderr, "import refused: %s\n", qPrintable(import.result().check.message));
        return false;
    }
    return true;
}

// The review runs as Reviewer, with the current month set to the month under review.
ReviewSession reviewSession(int month)
{
    ReviewSession session;
    session.operatorName = Reviewer;
    session.startYear = session.curYear = Year;
    session.startMonth = 1;
    session.curMonth = month;
    return session;
}

int reviewMonth(const QSqlDatabase &db, int month)
{
    const ReviewService service(db, reviewSession(month));
    const Result<BatchReviewOutcome> outcome = service.batchReview(
        service.readList(Year, month, true), [](const QString &) { return true; });
    // Gives -1 on failure. Callers need more than 0, so a month with no lines reviewed also counts
    // as a failure.
    return outcome ? outcome->reviewedLines : -1;
}

bool post(const QSqlDatabase &db, int month)
{
    // Any kind other than Done is printed with its message and detail and counts as a failure.
    const PostingResult result =
        Posting(db, {QStringLiteral("记帐员"), Year, month, Levels}).post();
    if (result.kind != PostingResult::Done)
        std::fprintf(stderr, "posting %d: %s %s\n", month, qPrintable(result.message),
                     qPrintable(result.detail));
    return result.kind == PostingResult::Done;
}

// The month's carry-forward saved as a voucher, reviewed and posted.
bool carryForward(const QSqlDatabase &db, int month)
{
    const CarryForwardProposal proposal = CarryForward::propose(db, Year, month);
    // A month with nothing to carry succeeds without a voucher; every other refusal fails.
    if (!proposal.ok())
        return proposal.kind == CarryForwardProposal::NothingToCarry;
    VoucherSession session;
    session.operatorName = Maker;
    session.canEnterVouchers = true;
    session.curYear = Year;
    session.curMonth = month;
    const VoucherService service(db, session);
    // The carry-forward voucher is dated the 28th and filled from the proposal's lines, with every
    // question again answered true.
    Voucher voucher = service.ini_input_pz(QDate(Year, month, 28), QDate(Year, month, 28));
    voucher.header.date = QDate(Year, month, 28);
    voucher.prefill(proposal.lines);
    const VoucherSaveResult saved = service.save_pz(voucher, [](const QString &) { return true; });
    if (!saved.ok()) {
        std::fprintf(stderr, "carry-forward %d: %s\n", month, qPrintable(saved.check.message));
        return false;
    }
    // Reviewing and posting the month again covers the new voucher, which the earlier review and
    // posting did not see.
    return reviewMonth(db, month) > 0 && post(db, month);
}

bool close(const QSqlDatabase &db, int month)
{
    // Closes with the span from January to this month. A result that did not move is printed and
    // counts as a failure.
    const ClosingResult result = Closing(db, {{Year, 1}, {Year, month}, Levels}).close(true);
    if (!result.moved())
        std::fprintf(stderr, "closing %d: %s %s\n", month, qPrintable(result.message),
                     qPrintable(result.detail));
    return result.moved();
}

// One backend: prints the rows of its steps.
int runOne(int lines)
{
    TestBooks books;
    const AccountSet set = books.createSet(QStringLiteral("整年测试"));
    auto conn = books.open(set.code, QStringLiteral("bench-end-to-end"));
    const QSqlDatabase db = conn->db();
    AccountSetSetup::Settings settings;
    settings.year = Year;
    settings.levels[2] = 2;
    // A set that cannot be initialised ends the run with status 1 and prints no rows.
    if (!AccountSetSetup::initialise(db, settings))
        return 1;
    const Chart chart = addChart(db);
    bool ok = true;
    // The review loop and the monthly loop below both stop once ok is false.
    step("import the year", [&] { ok = importYear(db, chart, lines); });
    step("review each month (all 12)", [&] {
        for (int month = 1; month <= 12 && ok; ++month)
            ok = reviewMonth(db, month) > 0;
    });
    double slowestPost = 0, allPosts = 0, carries = 0, closes = 0, slowestClose = 0;
    long postPeak = 0, carryPeak = 0, closePeak = 0;
    // Resets the peak, times one call, adds its seconds to sum, and raises peak to the highest
    // value seen. When slowest is given, it is raised to the longest call. Returns the call's own
    // result.
    const auto timed = [](const std::function<bool()> &work, double &sum, long &peak,
                          double *slowest = nullptr) {
        resetPeak();
        QElapsedTimer timer;
        timer.start();
        const bool done = work();
        const double seconds = timer.nsecsElapsed() / 1e9;
        sum += seconds;
        peak = std::max(peak, peakMegabytes());
        if (slowest)
            *slowest = std::max(*slowest, seconds);
        return done;
    };
    double yearClose = 0;
    long yearPeak = 0;
    // Month by month: post, then carry forward only if posting succeeded, then close. Months 1 to
    // 11 feed the month figures and December feeds the year's. The loop ends at the first failure,
    // and the rows below still print what was gathered.
    for (int month = 1; month <= 12 && ok; ++month) {
        ok = timed([&] { return post(db, month); }, allPosts, postPeak, &slowestPost)
             && timed([&] { return carryForward(db, month); }, carries, carryPeak);
        if (ok && month < 12)
            ok = timed([&] { return close(db, month); }, closes, closePeak, &slowestClose);
        else if (ok)
            ok = timed([&] { return close(db, month); }, yearClose, yearPeak);
    }
    // Both posting rows show the same peak, the highest over all the posts.
    row("post a month (slowest of 12)", slowestPost, postPeak);
    row("post all 12 months", allPosts, postPeak);
    row("carry forward, each month (all 12)", carries, carryPeak);
    row("close a month (slowest of 11)", slowestClose, closePeak);
    row("close the year (December)", yearClose, yearPeak);
    // Reports are only built over a year that went through without failure.
    if (!ok)
        return 1;
    OpenBooks open;
    open.startYear = Year;
    open.startMonth = 1;
    // After the year closes, the current period is January of the next year; the levels are the
    // segment lengths of Levels, numbered from 1.
    open.curYear = Year + 1;
    open.curMonth = 1;
    for (int level = 0; level < 6; ++level)
        open.levels[level] = Levels.segmentLength(level + 1);
    step("trial balance, December", [&] { ok = TrialBalance::build(db, open, Year, 12, 3).ok(); });
    step("busiest account's detail ledger, the year", [&] {
        DetailLedger::Request request;
        request.year = Year;
        request.fromMonth = 1;
        request.toMonth = 12;
        request.includeUnposted = false;
        // Only posted lines are read, and the step fails when the busiest leaf's ledger is empty.
        ok = !DetailLedger::build(db, open, request, {chart.leaves.first()}).isEmpty();
    });
    // The shipped statements are installed into the books' home before any is generated; the
    // period is the one labelled 全年.
    ShippedStatements::installMissing(books.home());
    const auto year = *AskFormula::ReportPeriod::ofLabel(QStringLiteral("全年"));
    step("the three statements, the year", [&] {
        // Once ok is false, && skips the remaining statements.
        for (const char *code : {"102", "103", "101"})
            ok = ok
                 && StatementBook::generate(db, books.home(),
                                            {QString::fromLatin1(code), Year, year, set.name})
                        .ok();
    });
    return ok ? 0 : 1;
}

// One backend's figures: order keeps the step names as the child printed them, because rows, a
// QMap, sorts by name.
struct Figures
{
    QStringList order;
    QMap<QString, QStringList> rows; // step → seconds, MB
    // Set when the child exits with a non-zero status.
    bool failed = false;
};

Figures runChild(const QString &provider, int lines)
{
    // Runs this same program again with the provider and LANX_BENCH_ONE set, so its main goes
    // straight to runOne. Its stderr passes through to ours, and its stdout is read once it ends,
    // with no time limit.
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LANX_TEST_PROVIDER"), provider);
    environment.insert(QStringLiteral("LANX_BENCH_ONE"), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QString::number(lines)});
    child.waitForFinished(-1);
    Figures figures;
    for (const QString &line : QString::fromUtf8(child.readAllStandardOutput()).split(u'\n')) {
        const QStringList fields = line.split(u'\t');
        // Lines without exactly three tab fields, meaning anything but the step rows, are skipped.
        if (fields.size() != 3)
            continue;
        figures.order << fields.at(0);
        figures.rows.insert(fields.at(0), fields.mid(1));
    }
    figures.failed = child.exitCode() != 0;
    if (figures.failed)
        std::fprintf(stderr, "%s: the run failed (status %d)\n", qPrintable(provider),
                     child.exitCode());
    return figures;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int lines = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 1'000'000;
    if (qEnvironmentVariableIsSet("LANX_BENCH_ONE"))
        return runOne(lines);

    const Figures sqlite = runChild(QStringLiteral("sqlite"), lines);
    // Without LANX_TEST_PG, the PostgreSQL figures are empty and not marked failed, and every cell
    // of theirs prints as -.
    const bool withPostgres = !qEnvironmentVariableIsEmpty("LANX_TEST_PG");
    const Figures postgres =
        withPostgres ? runChild(QStringLiteral("postgresql"), lines) : Figures();
    std::printf("%d voucher lines, %d leaf accounts\n", lines, Leaves);
    std::printf("%-44s %12s %8s %12s %8s\n", "step", "SQLite s", "MB", "PostgreSQL s", "MB");
    // Rows follow the SQLite child's order; a step that only the PostgreSQL child printed does not
    // appear.
    for (const QString &name : sqlite.order) {
        const QStringList s = sqlite.rows.value(name);
        const QStringList p = postgres.rows.value(name, {QStringLiteral("-"), QStringLiteral("-")});
        std::printf("%-44s %12s %8s %12s %8s\n", qPrintable(name), qPrintable(s.value(0)),
                    qPrintable(s.value(1)), qPrintable(p.value(0)), qPrintable(p.value(1)));
    }
    return sqlite.failed || postgres.failed ? 1 : 0;
}
