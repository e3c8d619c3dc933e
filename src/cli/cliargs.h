#pragma once

#include "core/db/connectionsettings.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>

#include <optional>

// Exit statuses of lanx-cli.
enum ExitStatus { ExitOk = 0, ExitRefused = 1, ExitUsage = 2, ExitFailure = 3 };

// One option a command takes and how its value is written.
struct CliOption
{
    enum Kind {
        Flag,     // no value: --yes
        Text,     // one value: --name 名称 or --name=名称
        Number,   // one whole number: --year 2024
        Repeated, // a value each time it is given: --line ... --line ...
    };
    QString name;
    Kind kind = Text;
};

// A command of a group and the options it knows besides the connection and login options,
// which every command takes. Where a command has actions (dict departments list|add|delete)
// each action is an entry of its own, the action being the first word after the command.
struct CliCommand
{
    QString group;
    QString command; // AnyCommand: every word (the print families, which the group checks)
    QString action;
    QList<CliOption> options;
};

// The command line split into the connection options, the group, the command and what the
// command was given. The options are checked against the command's declaration before
// anything is opened, so that a script's mistake never reaches the books.
class CliArgs
{
public:
    static const QString AnyCommand;

    // The connection and login options: accepted before the group and after the command alike.
    static const QList<CliOption> &globalOptions();
    // Every command lanx-cli knows, with its options.
    static const QList<CliCommand> &commands();

    // Nothing when the command line is wrong or the connection cannot be set up; `error` then
    // says why and `status` which exit status it calls for.
    static std::optional<CliArgs> parse(const QStringList &arguments, QString *error,
                                        ExitStatus *status);
    // The group named by the command line, found before the application object exists (the
    // group decides which one it needs); empty when there is none.
    static QString groupOf(const QStringList &arguments);

    const ConnectionSettings &settings() const { return m_settings; }
    const QString &home() const { return m_home; }
    const QString &group() const { return m_group; }
    const QString &command() const { return m_command; }

    // The value of a one-value option, if given.
    std::optional<QString> option(const QString &name) const;
    // Every value of a repeated option, in order.
    QStringList values(const QString &name) const;
    bool flag(const QString &name) const;
    // The words after the command that are neither options nor their values.
    const QStringList &positional() const { return m_positional; }

private:
    bool split(const QStringList &arguments, QString *error);
    bool readWord(const QStringList &arguments, qsizetype at, QList<const CliCommand *> *entries,
                  QString *error);
    bool readOption(const QStringList &arguments, qsizetype *at,
                    const QList<const CliCommand *> &entries, QStringList *commandOptions,
                    QString *error);
    bool checkAction(const QList<const CliCommand *> &entries, const QStringList &commandOptions,
                     QString *error) const;
    bool readConnection(QString *error, ExitStatus *status);

    ConnectionSettings m_settings;
    QString m_home;
    QString m_group;
    QString m_command;
    QStringList m_positional;
    QHash<QString, QStringList> m_values;
    QSet<QString> m_flags;
};
