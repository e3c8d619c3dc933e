/*
 * Runs the stress test. It builds one set of books, then starts this same program once per
 * workstation in workstation mode. It reads each child's line protocol on standard output and
 * kills children in the middle of operations; on PostgreSQL it also terminates their server
 * connections. After each kill, after each lost connection and at the end, it checks the books'
 * invariants and the work logs in one read snapshot, counting each breach as a violation. A killed
 * station is restarted with its next generation until shortly before the deadline, and the run
 * ends once every station is done.
 */
#include "supervisor.h"

#include "testbooks.h"
#include "worklog.h"

#include "core/db/dberror.h"
#include "core/db/sql.h"
#include "core/login/accountsetsetup.h"
#include "core/login/openbooks.h"
#include "core/login/operators.h"
#include "core/masterdata/chartofaccounts.h"
#include "core/masterdata/departments.h"
#include "core/masterdata/projects.h"
#include "core/period/bookscheck.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

const int OpeningYear = 2024;
const int OpeningMonth = 11; // the run closes into the next year and back
// The only operation names a kill is aimed at; other operations a workstation announces run
// undisturbed.
const QStringList KillKinds = {
    QStringLiteral("post"),   QStringLiteral("unpost"),   QStringLiteral("close"),
    QStringLiteral("reopen"), QStringLiteral("renumber"), QStringLiteral("import"),
    QStringLiteral("save"),   QStringLiteral("edit"),     QStringLiteral("delete")};

QString operatorName(int index)
{
    return QStringLiteral("工作站%1").arg(index);
}

// The run's set: opened in November, the chart's bank, receivable and payable accounts divided
// into three levels, revenue by project and expenses by department (and project), one operator
// with every right per workstation.
void prepareSet(const QSqlDatabase &db, int workstations)
{
    AccountSetSetup::Settings settings;
    settings.year = OpeningYear;
    settings.month = OpeningMonth;
    if (!AccountSetSetup::initialise(db, settings))
        qFatal("cannot initialise the set");
    // Digits per level. A third-level code has 4+3+2 = 9 digits, so "100200101" is 1002, 001, 01,
    // and "1122001" is a second-level code, 1122, 001.
    const CodeLevels levels({4, 3, 2, 2, 2, 2});
    const ChartOfAccounts chart(db, levels);
    const std::pair<const char *, const char *> accounts[] = {
        {"100200101", "工行一号"}, {"100200102", "工行二号"}, {"1122001", "华东客户"},
        {"112200101", "客户甲"},   {"112200102", "客户乙"},   {"1122002", "华北客户"},
        {"112200201", "客户丙"},   {"2202001", "供应商甲"},   {"2202002", "供应商乙"},
        {"560200301", "国内差旅"}, {"560200302", "国外差旅"}};
    // Any failure ends the whole process with qFatal, since a stress run on a half-prepared set
    // would check nothing meaningful.
    for (const auto &[code, name] : accounts) {
        Result<ChartOfAccounts::Draft> draft = chart.draftForCode(QString::fromLatin1(code), 1);
        if (!draft)
            qFatal("account %s: %s", code, qPrintable(draft.message()));
        ChartOfAccounts::Draft account = draft.value();
        account.account.itemmc = QString::fromUtf8(name);
        if (!chart.save(account, OpeningYear))
            qFatal("cannot save account %s", code);
    }
    // Each update flags every account under its prefix, including the ones just added, so these
    // must follow the loop above.
    Sql::exec(db, QStringLiteral("update iteminfo set xmhs=1 where itembm like '5001%'"));
    Sql::exec(db, QStringLiteral("update iteminfo set bmhs=1 where itembm like '5602%'"));
    Sql::exec(db, QStringLiteral("update iteminfo set xmhs=1 where itembm like '560200%'"));
    for (const auto &[code, name] :
         {std::pair{"01", "行政部"}, std::pair{"02", "销售部"}, std::pair{"03", "财务部"}}) {
        if (!Departments::add(db, QString::fromLatin1(code), QString::fromUtf8(name)))
            qFatal("cannot add department %s", code);
    }
    for (const auto &[code, name] :
         {std::pair{"A1", "项目甲"}, std::pair{"A2", "项目乙"}, std::pair{"B1", "项目丙"}}) {
        if (!Projects::save(db, QString::fromLatin1(code), QString::fromUtf8(name)))
            qFatal("cannot add project %s", code);
    }
    // Twenty-one rights, all granted but the first. Each workstation gets its own operator, named
    // as start() passes it.
    QList<int> rights(21, 1);
    rights[0] = 0;
    for (int i = 1; i <= workstations; ++i) {
        if (!Operators::add(db, operatorName(i), QString(), rights))
            qFatal("cannot add operator %d", i);
    }
}

// Counters for one operation name as the workstations report it. Done, refused and failed come
// from E lines, and kills from kill().
struct Kind
{
    qint64 done = 0, refused = 0, failed = 0;
    qint64 kills = 0;
    double longestMs = 20; // how long the operation takes at most lately, for the moment of a kill
};

// One workstation slot, kept across restarts. Its index stays fixed and its generation counts
// restarts, while the process, buffer and timer are renewed for each generation.
struct Station
{
    int index = 0;
    int generation = 0;
    std::unique_ptr<QProcess> process;
    // Bytes read from the child that do not yet end in a newline, kept for the next read.
    QByteArray pending;
    QString current; // the operation under way
    QElapsedTimer since;
    std::unique_ptr<QTimer> killTimer;
    QString killedIn; // the operation the kill landed in
    // Set once the station will not be restarted; the run's loop quits when every station has it.
    bool done = false;
};

class Supervisor
{
public:
    explicit Supervisor(const StressOptions &options)
        : m_options(options)
        , m_random(options.seed)
    {}

    int run();

private:
    void start(Station &station);
    void readOutput(Station &station);
    void handle(Station &station, const QByteArray &line);
    void maybeKill(Station &station);
    void kill(Station &station);
    void ended(Station &station, int exitCode, QProcess::ExitStatus status);
    void tryDrop();
    void check(const QString &after, const QString &tagPrefix, bool integrity);
    void report(const QString &rule, const QString &where, const QString &what);
    void printFigures(double minutes) const;
    QStringList logPaths() const;
    qint64 elapsedMs() const { return m_clock.elapsed(); }
    bool postgres() const { return TestBooks::provider() == Provider::PostgreSQL; }

    StressOptions m_options;
    QRandomGenerator m_random;
    QTemporaryDir m_dir;
    std::unique_ptr<TestBooks> m_books;
    // The supervisor's own connection: it prepares the set, runs every check and terminates
    // workstation backends.
    std::unique_ptr<DbConnection> m_check;
    QString m_connection;
    // A wall-clock deadline in milliseconds since the epoch, handed to the workstations. m_clock
    // measures the run's elapsed time separately.
    qint64 m_until = 0;
    QElapsedTimer m_clock;
    // Held through unique_ptr so each Station keeps its address as the vector grows. The signal
    // lambdas capture stations by reference.
    std::vector<std::unique_ptr<Station>> m_stations;
    QMap<QString, Kind> m_kinds;
    qint64 m_kills = 0, m_drops = 0, m_checks = 0, m_violations = 0;
    // Stays set until a backend was actually terminated, so tryDrop is retried on each tick until
    // a busy connection turns up.
    bool m_dropDue = false;
};

int Supervisor::run()
{
    if (qEnvironmentVariableIsSet("LANX_STRESS_KEEP")) {
        m_dir.setAutoRemove(false);
        std::printf("work logs in %s\n", qPrintable(m_dir.path()));
    }
    m_books = std::make_unique<TestBooks>();
    const AccountSet set = m_books->createSet(QStringLiteral("压力测试"));
    m_check = m_books->open(set.code, QStringLiteral("stress-check"));
    prepareSet(m_check->db(), m_options.workstations);
    m_connection = m_books->settings().prefix() + set.code;

    m_clock.start();
    m_until = QDateTime::currentMSecsSinceEpoch() + qint64(m_options.seconds) * 1000;
    for (int i = 1; i <= m_options.workstations; ++i) {
        m_stations.push_back(std::make_unique<Station>());
        m_stations.back()->index = i;
        start(*m_stations.back());
    }
    QTimer dropper;
    if (postgres() && m_options.drops > 0) {
        // Drops are spread evenly. With 60 seconds and 2 drops, every is 20000 ms: the first
        // becomes due after 20 s and the second after 40 s.
        const int every = m_options.seconds * 1000 / (m_options.drops + 1);
        dropper.callOnTimeout([this, every] {
            if (m_dropDue)
                tryDrop();
            else if (m_drops < m_options.drops && elapsedMs() > every * (m_drops + 1))
                m_dropDue = true;
        });
        dropper.start(15);
    }
    QEventLoop loop;
    QTimer watch;
    // The loop is polled rather than quit from ended(), because ended() may schedule a restart
    // instead of marking the station done.
    watch.callOnTimeout([&] {
        const bool allDone = std::all_of(m_stations.begin(), m_stations.end(),
                                         [](const auto &station) { return station->done; });
        if (allDone)
            loop.quit();
    });
    watch.start(100);
    loop.exec();
    // Stopped before the final check, so no connection is terminated while it runs.
    dropper.stop();

    check(QStringLiteral("the end of the run"), QStringLiteral("w"), true);
    printFigures(elapsedMs() / 60000.0);
    return m_violations == 0 ? 0 : 1;
}

QStringList Supervisor::logPaths() const
{
    QStringList paths;
    // One log per index, shared by every generation of that station because start() passes the
    // same path each time.
    for (int i = 1; i <= m_options.workstations; ++i)
        paths << m_dir.filePath(QStringLiteral("ws%1.log").arg(i));
    return paths;
}

void Supervisor::start(Station &station)
{
    station.process = std::make_unique<QProcess>();
    // Standard error goes straight to the supervisor's own, so standard output carries only the
    // protocol.
    station.process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A previous generation's partial line, operation and kill are cleared so none of them reaches
    // the new process.
    station.pending.clear();
    station.current.clear();
    station.killedIn.clear();
    station.killTimer.reset();
    QProcess *process = station.process.get();
    QObject::connect(process, &QProcess::readyReadStandardOutput,
                     [this, &station] { readOutput(station); });
    QObject::connect(
        process, &QProcess::finished,
        [this, &station](int code, QProcess::ExitStatus status) { ended(station, code, status); });
    // A process that never started sends no finished signal: the run would wait for it forever.
    QObject::connect(
        process, &QProcess::errorOccurred, [this, &station](QProcess::ProcessError error) {
            if (error != QProcess::FailedToStart)
                return;
            report(QStringLiteral("start"), QStringLiteral("workstation %1").arg(station.index),
                   station.process->errorString());
            station.done = true;
        });
    const QStringList arguments = {
        QStringLiteral("workstation"),
        QStringLiteral("--connection"),
        m_connection,
        QStringLiteral("--operator"),
        operatorName(station.index),
        QStringLiteral("--index"),
        QString::number(station.index),
        QStringLiteral("--generation"),
        QString::number(station.generation),
        QStringLiteral("--log"),
        m_dir.filePath(QStringLiteral("ws%1.log").arg(station.index)),
        QStringLiteral("--freeze"),
        m_dir.filePath(QStringLiteral("freeze")),
        QStringLiteral("--until"),
        QString::number(m_until),
        QStringLiteral("--seed"),
        QString::number(m_options.seed * 1000 + station.index * 100 + station.generation),
    };
    // Only workstation 1 is started with --closer.
    process->start(
        QCoreApplication::applicationFilePath(),
        arguments + (station.index == 1 ? QStringList{QStringLiteral("--closer")} : QStringList{}));
}

void Supervisor::readOutput(Station &station)
{
    // Output arrives in arbitrary chunks. Complete lines are taken off the front and handled in
    // order, and a trailing partial line waits in pending.
    station.pending += station.process->readAllStandardOutput();
    qsizetype newline;
    while ((newline = station.pending.indexOf('\n')) >= 0) {
        const QByteArray line = station.pending.left(newline);
        station.pending.remove(0, newline + 1);
        handle(station, line);
    }
}

void Supervisor::handle(Station &station, const QByteArray &line)
{
    // "B op" begins an operation, "E op outcome" ends it, and "L" reports a lost connection.
    if (line.startsWith("B ")) {
        station.current = QString::fromLatin1(line.mid(2));
        station.since.start();
        maybeKill(station);
    } else if (line.startsWith("E ")) {
        const QList<QByteArray> parts = line.split(' ');
        Kind &kind = m_kinds[QString::fromLatin1(parts.value(1))];
        // "d" counts as done and "r" as refused; any other outcome, or none, counts as failed.
        const char how = parts.value(2).isEmpty() ? 'f' : parts.value(2).at(0);
        (how == 'd' ? kind.done : how == 'r' ? kind.refused : kind.failed) += 1;
        // Decays by 5% per finished operation unless this one took longer. From 20 ms, a series of
        // 5 ms operations gives 19, 18.05 and so on, so kill delays follow recent durations.
        kind.longestMs = std::max(0.95 * kind.longestMs, double(station.since.elapsed()));
        station.current.clear();
        station.killTimer.reset(); // the kill aimed at this operation missed it
    } else if (line == "L") {
        // A connection terminated under it: look at the books while it waits, then let it go on.
        check(QStringLiteral("the lost connection of workstation %1").arg(station.index),
              QStringLiteral("w%1g").arg(station.index), false);
        // The workstation waits for this reply. The check above runs to completion first, so the
        // books are read while that workstation stands still.
        station.process->write("go\n");
    }
}

// Kills are spread over the run (no more than its share of the time so far) and over the kinds
// of operation (none takes more than twice its share), each at a random moment within how long
// that kind of operation takes at most lately. Closing and reopening, done now and then by one
// workstation, are aimed at every time; the others one time in three.
void Supervisor::maybeKill(Station &station)
{
    // At most one kill is pending per station.
    if (!KillKinds.contains(station.current) || station.killTimer)
        return;
    const qint64 total = qint64(m_options.seconds) * 1000;
    // For example, with 60 kills over 120 s, share is 15 at 30 s in. A kill is still allowed at 15
    // made, but skipped at 16.
    const double share = double(m_options.kills) * double(elapsedMs()) / double(total);
    Kind &kind = m_kinds[station.current];
    // With 60 kills and nine kinds, this is 2*60/9 + 1 = 13 + 1 = 14 in integer division.
    const qint64 kindCap = 2 * m_options.kills / KillKinds.size() + 1;
    const bool rare =
        station.current == QLatin1String("close") || station.current == QLatin1String("reopen");
    if (m_kills >= m_options.kills || double(m_kills) > share || kind.kills >= kindCap
        || (!rare && m_random.bounded(3) != 0)) {
        return;
    }
    // The delay falls in [0, longestMs) ms, but never under a 2 ms bound, so it is not always
    // zero.
    const int delay = int(m_random.bounded(std::max(2.0, kind.longestMs)));
    station.killTimer = std::make_unique<QTimer>();
    station.killTimer->setSingleShot(true);
    const QString aimed = station.current;
    station.killTimer->callOnTimeout([this, &station, aimed] {
        // If an E line for the aimed operation is already waiting, handling it clears current and
        // the kill is not carried out.
        readOutput(station); // an end of the operation may wait in the pipe
        if (station.current == aimed)
            kill(station);
    });
    station.killTimer->start(delay);
}

void Supervisor::kill(Station &station)
{
    // Recorded so ended() treats the exit as a planned kill and checks the books instead of
    // reporting a crash.
    station.killedIn = station.current;
    station.process->kill(); // SIGKILL
    ++m_kinds[station.current].kills;
    ++m_kills;
}

void Supervisor::ended(Station &station, int exitCode, QProcess::ExitStatus status)
{
    // Lines written just before the exit are handled first, so current and the counters are up to
    // date.
    readOutput(station);
    station.killTimer.reset();
    const QString killedIn = station.killedIn;
    if (!killedIn.isEmpty()) {
        check(QStringLiteral("workstation %1 killed in %2").arg(station.index).arg(killedIn),
              QStringLiteral("w%1g").arg(station.index), true);
    } else if (status != QProcess::NormalExit || exitCode != 0) {
        report(QStringLiteral("crash"), QStringLiteral("workstation %1").arg(station.index),
               QStringLiteral("ended with status %1 in %2").arg(exitCode).arg(station.current));
    }
    // Only killed stations restart, and only while more than one second remains before the
    // deadline. A station that exits by itself, or too late, is done.
    if (!killedIn.isEmpty() && QDateTime::currentMSecsSinceEpoch() < m_until - 1000) {
        ++station.generation;
        // Started from the event loop, not from within the finished signal of the old process.
        QTimer::singleShot(0, [this, &station] { start(station); });
        return;
    }
    station.done = true;
}

// Terminates the server process of a workstation that is in the middle of a write transaction.
void Supervisor::tryDrop()
{
    // Only backends that hold a transaction id, that is, have written in their open transaction,
    // and whose application name marks them as stress workstations.
    QSqlQuery busy =
        Sql::exec(m_check->db(),
                  QStringLiteral("select pid from pg_stat_activity where application_name like "
                                 "'lanx-stress-ws%' and backend_xid is not null and state in "
                                 "('active','idle in transaction')"));
    QList<int> pids;
    while (busy.next())
        pids << busy.value(0).toInt();
    if (pids.isEmpty())
        return;
    const int pid = pids.at(m_random.bounded(int(pids.size())));
    // A drop counts only when pg_terminate_backend reports success. Otherwise m_dropDue stays set
    // and the next tick tries again.
    if (Sql::scalar(m_check->db(), QStringLiteral("select pg_terminate_backend(?)"), {pid})
            .toBool()) {
        ++m_drops;
        m_dropDue = false;
    }
}

void Supervisor::report(const QString &rule, const QString &where, const QString &what)
{
    // Any report makes the run exit with 1. Output is flushed at once so the line is seen even if
    // the run is cut short later.
    ++m_violations;
    std::printf("VIOLATION %s %s %s\n", qPrintable(rule), qPrintable(where), qPrintable(what));
    std::fflush(stdout);
}

// The books' invariants and the workstation's story, read in one snapshot while the others work
// on; on SQLite the file's own integrity too.
void Supervisor::check(const QString &after, const QString &tagPrefix, bool integrity)
{
    ++m_checks;
    const QSqlDatabase db = m_check->db();
    // On PostgreSQL a read-only repeatable-read transaction gives every query below one snapshot;
    // on SQLite a plain begin is used.
    Sql::exec(db, postgres() ? QStringLiteral("begin isolation level repeatable read read only")
                             : QStringLiteral("begin"));
    try {
        OpenBooks books;
        BooksLogin::readHeader(db, books);
        for (const BooksCheck::Violation &violation : BooksCheck::run(db, books))
            report(violation.rule, violation.where,
                   violation.what + QStringLiteral(" (after ") + after + u')');
        for (const WorkLogCheck::Finding &finding : WorkLogCheck::run(db, logPaths(), tagPrefix))
            report(QStringLiteral("lost"), finding.where,
                   finding.what + QStringLiteral(" (after ") + after + u')');
    } catch (const DbError &error) {
        report(QStringLiteral("check"), after, error.message());
    }
    Sql::exec(db, QStringLiteral("commit"));
    // This runs after the commit, outside the snapshot; SQLite answers "ok" when it finds nothing
    // wrong.
    if (integrity && !postgres()) {
        const QVariant result = Sql::scalar(db, QStringLiteral("pragma integrity_check"));
        if (result.toString() != QLatin1String("ok"))
            report(QStringLiteral("integrity"), after, result.toString());
    }
}

void Supervisor::printFigures(double minutes) const
{
    std::printf("%s: %d workstations, %.1f minutes, %lld kills, %lld connections dropped, "
                "%lld checks, %lld violations\n",
                postgres() ? "PostgreSQL" : "SQLite", m_options.workstations, minutes,
                qlonglong(m_kills), qlonglong(m_drops), qlonglong(m_checks),
                qlonglong(m_violations));
    std::printf("%-10s %8s %8s %8s %6s\n", "operation", "done", "refused", "failed", "kills");
    // QMap iterates in key order, so the table is sorted by operation name.
    for (auto it = m_kinds.cbegin(); it != m_kinds.cend(); ++it) {
        std::printf("%-10s %8lld %8lld %8lld %6lld\n", qPrintable(it.key()), qlonglong(it->done),
                    qlonglong(it->refused), qlonglong(it->failed), qlonglong(it->kills));
    }
    std::fflush(stdout);
}

} // namespace

int runStress(const StressOptions &options)
{
    return Supervisor(options).run();
}
