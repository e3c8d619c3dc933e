// Voucher saving and import on the backend of LANX_TEST_PROVIDER (LANX_TEST_PG for PostgreSQL),
// on the books of a generated company year: a chart of a few hundred leaf accounts and vouchers
// of 2 to 20 lines, about 8.5 on average, so that a year of 1,000,000 lines keeps every month
// within 9,999 vouchers. Prints the figures:
//   - new vouchers saved one per transaction through the core (the screen's save);
//   - lanx-cli vouchers import of a CSV file of a whole year (one transaction), its time and
//     the peak memory of the lanx-cli process;
//   - lanx-cli vouchers list of the fullest month, and the core's list of it;
//   - on a chart of 5,000 accounts: loading the entry screen's lists and a new voucher, and
//     saving a 10-line voucher.
// Arguments: [vouchers to save, default 2000] [lines to import, default 100000]
// With a third argument, a CSV file, only imports that file into a new set and prints how the
// import ended, its time and peak memory, and the voucher lines the set holds afterwards (a
// file refused at its last line must leave none).

#include "testbooks.h"

#include "core/db/dbconnection.h"
#include "core/db/sql.h"
#include "core/login/accountsetsetup.h"
#include "core/voucher/voucherlists.h"
#include "core/voucher/voucherservice.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

#include <sys/resource.h>

namespace {

const QString SetCode = QStringLiteral("lanx2");
const QString Operator = QStringLiteral("管理员");

// --- data generator ---

// Adds `parents` level-1 accounts (codes 7000 + i) with `children` leaf accounts each (code of
// the parent + three digits) and returns the leaf codes.
QStringList addChart(const QSqlDatabase &db, int parents, int children)
{
    QList<QVariantList> rows;
    QStringList leaves;
    for (int p = 0; p < parents; ++p) {
        const QString parent = QString::number(7000 + p);
        rows.append({parent, QStringLiteral("测试科目%1").arg(p), -1, 1, 1, 1});
        for (int c = 1; c <= children; ++c) {
            const QString code = parent + QStringLiteral("%1").arg(c, 3, 10, QLatin1Char('0'));
            rows.append({code, QStringLiteral("明细%1-%2").arg(p).arg(c), parent.toInt(), 1, 1, 2});
            leaves.append(code);
        }
    }
    Sql::execBatch(db,
                   QStringLiteral("insert into iteminfo (itembm,itemmc,parent,zl,jhd,kmjc) "
                                  "values (?,?,?,?,?,?)"),
                   rows);
    return leaves;
}

struct GeneratedVoucher
{
    QDate date;
    QList<VoucherLine> lines;
};

// A voucher of 2 to 6 lines: one or more debits balanced by one or more credits, in cents.
GeneratedVoucher generateVoucher(QRandomGenerator &random, const QStringList &accounts,
                                 const QDate &date, int lineCount)
{
    GeneratedVoucher voucher{date, {}};
    const int debits = 1 + int(random.bounded(lineCount - 1));
    qint64 total = 0;
    for (int i = 0; i < lineCount; ++i) {
        VoucherLine line;
        line.itembm = accounts.at(int(random.bounded(qsizetype(accounts.size()))));
        line.pzzy = QStringLiteral("业务摘要%1").arg(random.bounded(1000));
        if (i < debits) {
            const qint64 cents = 100 + random.bounded(10'000'000);
            line.jfje = Money::fromCents(cents);
            total += cents;
        } else if (i < lineCount - 1) {
            const qint64 cents = total / (lineCount - debits);
            line.dfje = Money::fromCents(cents);
        }
        voucher.lines.append(line);
    }
    Money credits;
    for (int i = debits; i < lineCount - 1; ++i)
        credits += voucher.lines[i].dfje;
    voucher.lines.last().dfje = Money::fromCents(total) - credits;
    return voucher;
}

// 2 to 20 lines: most vouchers short (2 to 13), three in ten up to 20; 8.55 on average.
int generatedLineCount(QRandomGenerator &random)
{
    return random.bounded(10) < 3 ? 2 + int(random.bounded(19)) : 2 + int(random.bounded(12));
}

QDate dateOfIndex(int index, int perMonth)
{
    const int month = qMin(12, 1 + index / perMonth);
    return QDate(2024, month, 1 + index % 28);
}

// --- runs ---

struct Cli
{
    QStringList connection;
    QString run(const QStringList &arguments, int *status) const
    {
        QProcess process;
        // LANX_BENCH_WRAP="perf record -o F --" runs the command line under a profiler.
        QStringList wrap =
            qEnvironmentVariable("LANX_BENCH_WRAP").split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (!wrap.isEmpty() && arguments.value(1) == QLatin1String("import")) {
            const QString program = wrap.takeFirst();
            process.start(program, wrap + QStringList{QStringLiteral(LANX_CLI_PATH)} + connection
                                       + arguments);
        } else {
            process.start(QStringLiteral(LANX_CLI_PATH), connection + arguments);
        }
        process.waitForFinished(-1);
        *status = process.exitCode();
        return QString::fromUtf8(process.readAllStandardError());
    }
};

VoucherSession year2024()
{
    VoucherSession session;
    session.operatorName = Operator;
    session.canEnterVouchers = true;
    session.curYear = 2024;
    session.curMonth = 1;
    return session;
}

void benchSaves(const QSqlDatabase &db, const QStringList &accounts, int count)
{
    QRandomGenerator random(7);
    const VoucherService service(db, year2024());
    QElapsedTimer timer;
    timer.start();
    int lines = 0;
    for (int i = 0; i < count; ++i) {
        const GeneratedVoucher generated = generateVoucher(
            random, accounts, dateOfIndex(i, count / 12 + 1), generatedLineCount(random));
        Voucher voucher = service.ini_input_pz(generated.date, generated.date);
        voucher.clearLines();
        for (const VoucherLine &line : generated.lines)
            voucher.setLine(voucher.appendLine(), line);
        const VoucherSaveResult result = service.save_pz(voucher, {});
        if (!result.ok()) {
            std::printf("save refused: %s\n", qPrintable(result.check.message));
            return;
        }
        lines += voucher.lineCount();
    }
    const double seconds = timer.elapsed() / 1000.0;
    std::printf("saved %d vouchers (%d lines) one per transaction: %.2f s, %.0f vouchers/s\n",
                count, lines, seconds, count / seconds);
}

// Peak resident memory of the largest child process waited for so far, in MB.
double childPeakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_maxrss / 1024.0;
}

// Processor time of the child processes waited for so far, or of this process: on a machine
// shared with other work the wall-clock time alone says little.
double cpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    const auto seconds = [](const timeval &t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Writes a year of `lineCount` lines, each month taking a twelfth of them; returns the fullest
// month and its number of vouchers.
std::pair<int, int> writeImportFile(const QString &file, const QStringList &accounts, int lineCount,
                                    int *voucherCount)
{
    QRandomGenerator random(11);
    QFile out(file);
    out.open(QIODevice::WriteOnly | QIODevice::Truncate);
    QTextStream stream(&out);
    stream << "rq,pzbh,pzzy,itembm,jfje,dfje\n";
    int written = 0;
    int vouchers = 0;
    int month = 1;
    int inMonth = 0;
    std::pair<int, int> fullest{1, 0};
    while (written < lineCount) {
        const int size = qMin(generatedLineCount(random), qMax(2, lineCount - written));
        const int due = qMin(12, 1 + int(qint64(written) * 12 / lineCount));
        if (due > month || inMonth == 9999) {
            month = qMin(12, month + 1);
            inMonth = 0;
        }
        ++inMonth;
        if (inMonth > fullest.second)
            fullest = {month, inMonth};
        const QDate date(2024, month, 1 + inMonth % 28);
        const GeneratedVoucher generated = generateVoucher(random, accounts, date, size);
        for (const VoucherLine &line : generated.lines) {
            stream << generated.date.toString(Qt::ISODate) << ',' << inMonth << ',' << line.pzzy
                   << ',' << line.itembm << ','
                   << (line.jfje.isZero() ? QString() : line.jfje.toFixed()) << ','
                   << (line.dfje.isZero() ? QString() : line.dfje.toFixed()) << '\n';
        }
        written += size;
        ++vouchers;
    }
    stream.flush();
    *voucherCount = vouchers;
    return fullest;
}

// Imports a generated year; returns the fullest month.
int benchImport(const Cli &cli, const QString &file, const QStringList &accounts, int lineCount)
{
    int vouchers = 0;
    const auto [month, inMonth] = writeImportFile(file, accounts, lineCount, &vouchers);
    const double peakBefore = childPeakMegabytes();
    const double cpuBefore = cpuSeconds(RUSAGE_CHILDREN);
    QElapsedTimer timer;
    timer.start();
    int status = 0;
    const QString errors =
        cli.run({"vouchers", "import", file, "--set", SetCode, "--operator", Operator}, &status);
    const double seconds = timer.elapsed() / 1000.0;
    if (status != 0)
        std::printf("import failed (%d): %s\n", status, qPrintable(errors));
    const double peak = childPeakMegabytes();
    std::printf("lanx-cli vouchers import of %lld lines (%d vouchers, %lld bytes): %.2f s "
                "(lanx-cli's processor time %.2f s), peak memory %s\n",
                qint64(lineCount), vouchers, qint64(QFileInfo(file).size()), seconds,
                cpuSeconds(RUSAGE_CHILDREN) - cpuBefore,
                peak > peakBefore ? qPrintable(QStringLiteral("%1 MB").arg(peak, 0, 'f', 1))
                                  : "below an earlier command's");
    std::printf("  fullest month: 2024-%02d with %d vouchers\n", month, inMonth);
    return month;
}

// The list of a month through lanx-cli (a whole process: login included) and through the core.
void benchMonthList(const Cli &cli, const QSqlDatabase &db, int month)
{
    QElapsedTimer timer;
    timer.start();
    int status = 0;
    cli.run({"vouchers", "list", "--year", "2024", "--month", QString::number(month), "--set",
             SetCode, "--operator", Operator},
            &status);
    const double cliSeconds = timer.elapsed() / 1000.0;
    timer.restart();
    const double cpuBefore = cpuSeconds(RUSAGE_SELF);
    const qsizetype listed = VoucherService(db, year2024()).monthList(2024, month).size();
    const double coreSeconds = timer.nsecsElapsed() / 1e9;
    std::printf("vouchers list of 2024-%02d (%lld vouchers): lanx-cli %.3f s (exit %d), "
                "the core's query %.3f s (this process's processor time %.3f s)\n",
                month, qint64(listed), cliSeconds, status, coreSeconds,
                cpuSeconds(RUSAGE_SELF) - cpuBefore);
}

void benchLargeChart(TestBooks &books)
{
    const AccountSet set = books.createSet(QStringLiteral("大科目表"));
    auto conn = books.open(set.code, QStringLiteral("bench-large"));
    const QStringList accounts = addChart(conn->db(), 100, 50);
    VoucherSession session = year2024();
    const VoucherService service(conn->db(), session);

    QElapsedTimer timer;
    timer.start();
    VoucherLists lists;
    lists.load(conn->db(), 4);
    Voucher voucher = service.ini_input_pz(service.firstOpeningDate());
    lists.fillNames(voucher);
    const double openMs = timer.nsecsElapsed() / 1e6;

    QRandomGenerator random(3);
    const GeneratedVoucher generated = generateVoucher(random, accounts, voucher.header.date, 10);
    for (int i = 0; i < generated.lines.size(); ++i)
        voucher.setLine(i, generated.lines.at(i));
    timer.restart();
    const VoucherSaveResult result = service.save_pz(voucher, {});
    const double saveMs = timer.nsecsElapsed() / 1e6;
    const QString refusal =
        result.ok() ? QString() : QStringLiteral(" (refused: %1)").arg(result.check.message);
    std::printf("chart of %lld accounts: lists and new voucher %.1f ms, "
                "saving 10 lines %.1f ms%s\n",
                qint64(accounts.size()) + 100, openMs, saveMs, qPrintable(refusal));
}

int importOnly(TestBooks &books, const Cli &cli, const QString &file)
{
    const AccountSet set = books.createSet(QStringLiteral("导入"));
    {
        auto conn = books.open(set.code, QStringLiteral("bench-import-setup"));
        AccountSetSetup::Settings settings;
        settings.year = 2024;
        if (!AccountSetSetup::initialise(conn->db(), settings).ok())
            return 1;
    }
    QElapsedTimer timer;
    timer.start();
    int status = 0;
    const QString errors =
        cli.run({"vouchers", "import", file, "--set", set.code, "--operator", Operator}, &status);
    const double seconds = timer.elapsed() / 1000.0;
    auto conn = books.open(set.code, QStringLiteral("bench-import-only"));
    const qint64 lines =
        Sql::scalar(conn->db(), QStringLiteral("select count(*) from account")).toLongLong();
    std::printf("lanx-cli vouchers import of %s: exit %d in %.2f s (processor time %.2f s), "
                "peak memory %.1f MB, %lld voucher lines in the set afterwards\n%s",
                qPrintable(file), status, seconds, cpuSeconds(RUSAGE_CHILDREN),
                childPeakMegabytes(), lines, qPrintable(errors));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int saves = argc > 1 ? QByteArray(argv[1]).toInt() : 2000;
    const int importLines = argc > 2 ? QByteArray(argv[2]).toInt() : 100'000;
    std::printf("%s\n", qPrintable(ConnectionSettings::providerName(TestBooks::provider())));

    TestBooks books;
    const Cli cli{books.cliConnectionOptions()};
    if (argc > 3)
        return importOnly(books, cli, QString::fromLocal8Bit(argv[3]));
    int status = 0;
    cli.run(QStringList{"sets", "create", "--name", "基准"} + books.cliAdministrator(), &status);
    const QString initErrors = cli.run(
        {"sets", "init", SetCode, "--year", "2024", "--month", "1", "--levels", "4-3-2-2-2-2"},
        &status);
    if (status != 0) {
        std::printf("sets init failed: %s\n", qPrintable(initErrors));
        return 1;
    }
    QStringList accounts;
    {
        auto conn = books.open(SetCode, QStringLiteral("bench-saves"));
        accounts = addChart(conn->db(), 20, 15);
        benchSaves(conn->db(), accounts, saves);
        Sql::exec(conn->db(), QStringLiteral("delete from account"));
    }
    QTemporaryDir folder;
    const int month =
        benchImport(cli, folder.filePath(QStringLiteral("import.csv")), accounts, importLines);
    {
        auto conn = books.open(SetCode, QStringLiteral("bench-list"));
        benchMonthList(cli, conn->db(), month);
    }
    benchLargeChart(books);
    return 0;
}
