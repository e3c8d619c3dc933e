#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// What one run of lanx-cli printed and how it ended.
struct CliRun
{
    int status = -1;
    QString out;
    QString err;
};

// What a run gets besides its arguments.
struct CliInput
{
    QByteArray stdinText;
    QStringList environment; // NAME=VALUE added to this process's own
    QString outputFile;      // standard output goes to this file ("/dev/full": a full disk)
};

// Runs the lanx-cli of this build with the arguments given and waits for it.
CliRun runCli(const QStringList &arguments, const CliInput &input = {});
