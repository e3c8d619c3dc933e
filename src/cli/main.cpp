// lanx-cli: the command-line face of the books. Every command goes through the same core code
// as the screens, with the same checks and messages.

#include "cli/accountscommands.h"
#include "cli/assetscommands.h"
#include "cli/cashflowcommands.h"
#include "cli/cliargs.h"
#include "cli/dictcommands.h"
#include "cli/ledgerreports.h"
#include "cli/openingscommands.h"
#include "cli/operatorscommands.h"
#include "cli/payrollcommands.h"
#include "cli/periodcommands.h"
#include "cli/printcommands.h"
#include "cli/reportcommands.h"
#include "cli/reportprint.h"
#include "cli/reviewcommands.h"
#include "cli/setscommands.h"
#include "cli/voucherscommands.h"
#include "core/db/dberror.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

namespace {

// Dispatches on the command group to that group's handler and returns its exit status. A DbError
// thrown from any handler ends here: it becomes the message on standard error and ExitFailure, so
// a database failure never escapes main.
int runCommand(const CliArgs &args, QTextStream &out, QTextStream &err)
{
    try {
        if (args.group() == QLatin1String("sets"))
            return runSetsCommand(args, out, err);
        if (args.group() == QLatin1String("accounts"))
            return runAccountsCommand(args, out, err);
        if (args.group() == QLatin1String("openings"))
            return runOpeningsCommand(args, out, err);
        if (args.group() == QLatin1String("dict"))
            return runDictCommand(args, out, err);
        if (args.group() == QLatin1String("operators"))
            return runOperatorsCommand(args, out, err);
        if (args.group() == QLatin1String("vouchers"))
            return runVouchersCommand(args, out, err);
        // The period group serves two handler sets, and isPostingCommand on the command word
        // decides between them.
        if (args.group() == QLatin1String("period"))
            return isPostingCommand(args.command()) ? runPostingCommand(args, out, err)
                                                    : runPeriodReviewCommand(args, out, err);
        if (args.group() == QLatin1String("ledger"))
            return runLedgerReport(args, out, err);
        if (args.group() == QLatin1String("cashflow"))
            return runCashFlowCommand(args, out, err);
        if (args.group() == QLatin1String("payroll"))
            return runPayrollCommand(args, out, err);
        // Only `report export` goes to runReportExport; this matches main, which creates the print
        // application for that case.
        if (args.group() == QLatin1String("report"))
            return args.command() == QLatin1String("export") ? runReportExport(args, out, err)
                                                             : runReportCommand(args, out, err);
        if (args.group() == QLatin1String("assets"))
            return runAssetsCommand(args, out, err);
        if (args.group() == QLatin1String("print"))
            return runPrintCommand(args, out, err);
        // An unrecognised group name gets the group echoed back and ExitUsage.
        err << "未知的命令组：" << args.group() << '\n';
        return ExitUsage;
    } catch (const DbError &failure) {
        // Rows a handler already wrote reach standard output before the error goes to standard
        // error.
        out.flush();
        err << failure.message() << '\n';
        return ExitFailure;
    }
}

// Whether everything written to standard output reached it: a full disk or a closed pipe
// would otherwise pass for success.
bool outputWritten(QTextStream &out)
{
    // QTextStream keeps its own buffer, so it is flushed into stdout first. Its status is read
    // after that flush, because the flush is where a write can fail.
    out.flush();
    const bool streamOk = out.status() == QTextStream::Ok;
    // fflush pushes the C buffer to the descriptor, and ferror also catches a failure from an
    // earlier write on stdout.
    return std::fflush(stdout) == 0 && !std::ferror(stdout) && streamOk;
}

} // namespace

// Arguments are decoded with the local 8-bit encoding only to find the group. The application type
// has to be chosen before any application object exists.
int main(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // The print group needs a GUI application (fonts, PDF); the others stay without one.
    const QString group = CliArgs::groupOf(arguments);
    // The report group needs the print application when any argument equals "export", not only the
    // command word.
    const bool print =
        group == QLatin1String("print")
        || (group == QLatin1String("report") && arguments.contains(QStringLiteral("export")));
    // The application is built before parsing because CliArgs::parse reads app->arguments(), not
    // the list decoded above.
    const std::unique_ptr<QCoreApplication> app =
        print ? makePrintApplication(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    // Both streams write UTF-8 whatever the locale is, so the Chinese messages and TSV text come
    // out the same everywhere.
    out.setEncoding(QStringConverter::Utf8);
    err.setEncoding(QStringConverter::Utf8);

    QString error;
    ExitStatus status = ExitOk;
    // On a parse failure, parse supplies both the message and the exit status, and nothing logs
    // in.
    const std::optional<CliArgs> args = CliArgs::parse(app->arguments(), &error, &status);
    if (!args) {
        err << error << '\n';
        return status;
    }
    const int result = runCommand(*args, out, err);
    // A failed write to standard output turns a success into ExitFailure, while an earlier
    // non-zero status is kept as it is.
    if (!outputWritten(out)) {
        err << "无法写出结果：标准输出写入失败\n";
        return result == ExitOk ? ExitFailure : result;
    }
    return result;
}
