// lanx-stress: several workstations on one set of books, killed at random moments and cut off
// from the server, with the books' invariants checked after every fault.
//   lanx-stress [--workstations N] [--seconds S] [--kills K] [--drops D] [--seed X]
// runs on the backend of LANX_TEST_PROVIDER (LANX_TEST_PG for PostgreSQL), prints the figures
// and exits 1 when an invariant was broken (77 when the PostgreSQL run has no server).
// `lanx-stress workstation ...` is one workstation, started by the run itself.

#include "supervisor.h"
#include "testbooks.h"
#include "workstation.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

namespace {

int number(const QCommandLineParser &parser, const QString &name, int fallback)
{
    bool ok = false;
    const int value = parser.value(name).toInt(&ok);
    return parser.isSet(name) && ok ? value : fallback;
}

int workstation(const QStringList &arguments)
{
    QCommandLineParser parser;
    for (const char *name :
         {"connection", "operator", "index", "generation", "log", "freeze", "until", "seed"}) {
        parser.addOption({QString::fromLatin1(name), QString(), QStringLiteral("value")});
    }
    parser.addOption({QStringLiteral("closer"), QString()});
    parser.process(arguments);
    WorkstationOptions options;
    options.connection = parser.value(QStringLiteral("connection"));
    options.operatorName = parser.value(QStringLiteral("operator"));
    options.index = number(parser, QStringLiteral("index"), 1);
    options.generation = number(parser, QStringLiteral("generation"), 0);
    options.logPath = parser.value(QStringLiteral("log"));
    options.freezePath = parser.value(QStringLiteral("freeze"));
    options.until = parser.value(QStringLiteral("until")).toLongLong();
    options.seed = parser.value(QStringLiteral("seed")).toUInt();
    options.closer = parser.isSet(QStringLiteral("closer"));
    return runWorkstation(options);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.value(1) == QLatin1String("workstation"))
        return workstation(arguments.mid(0, 1) + arguments.mid(2));

    QCommandLineParser parser;
    for (const char *name : {"workstations", "seconds", "kills", "drops", "seed"})
        parser.addOption({QString::fromLatin1(name), QString(), QStringLiteral("number")});
    parser.process(app);
    StressOptions options;
    options.workstations = number(parser, QStringLiteral("workstations"), options.workstations);
    options.seconds = number(parser, QStringLiteral("seconds"), options.seconds);
    options.kills = number(parser, QStringLiteral("kills"), options.kills);
    options.drops = number(parser, QStringLiteral("drops"), options.drops);
    options.seed = quint32(number(parser, QStringLiteral("seed"), int(options.seed)));
    if (TestBooks::provider() == Provider::PostgreSQL
        && qEnvironmentVariableIsEmpty("LANX_TEST_PG")) {
        std::fprintf(stderr, "LANX_TEST_PG is not set: no PostgreSQL server to run on\n");
        return 77;
    }
    return runStress(options);
}
