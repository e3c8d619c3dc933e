/*
 * Starts the lanx-cli of this build as a child process with extra environment, input and an
 * optional output file. It waits for the program to end and returns its exit code and both output
 * streams.
 */
#include "clirun.h"

#include <QProcess>
#include <QProcessEnvironment>

CliRun runCli(const QStringList &arguments, const CliInput &input)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The program chooses its own platform for the commands that render.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    for (const QString &variable : input.environment)
        environment.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
    process.setProcessEnvironment(environment);
    if (!input.outputFile.isEmpty())
        process.setStandardOutputFile(input.outputFile, QIODevice::Append);
    process.start(QStringLiteral(LANX_CLI_PATH), arguments);
    // Closing the write channel gives the program end of input after the given text.
    process.write(input.stdinText);
    process.closeWriteChannel();
    process.waitForFinished(120000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}
