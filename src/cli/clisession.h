#pragma once

#include "cli/cliargs.h"

#include "core/context/tdm1.h"
#include "core/login/openbooks.h"

#include <QTextStream>

// The connection of one lanx-cli run: the master list (bootstrapped on first use) and, for
// commands on one account set, the set named by --set with the operator of --operator logged in
// through the same login routine as the screens (same checks, same messages, same rights).
class CliSession
{
public:
    // The environment variable that may hold the operator's password, so that it need not
    // stand in the process list.
    static inline const char *PasswordVariable = "LANX_PASSWORD";

    explicit CliSession(const CliArgs &args); // throws DbError
    AccountSetStore &store() { return m_dm.accountSets(); }

    // Opens --set (default: the first set) and logs in --operator with his password. When
    // `right` is given (1..20) the operator must hold it. Returns ExitOk, or the exit status
    // after the refusal was written to err.
    int logIn(QTextStream &err, int right = 0);
    // The same with all the requirements of the routine; `code` names the set instead of --set.
    int logIn(QTextStream &err, BooksLogin::Request request, const QString &code = {});
    // Drops the connection to the set, so that the set itself can be dropped.
    void closeSet() { m_dm.disconnectSet(); }

    QSqlDatabase set() const { return m_dm.ADOConnection1(); }
    const OpenBooks &books() const { return m_books; }
    // The password the operator logged in with.
    const QString &password() const { return m_password; }
    const CliArgs &args() const { return m_args; }

private:
    // --password, else one line of standard input with --password-stdin, else the
    // environment variable, else empty. Nothing when both options are given.
    std::optional<QString> readPassword() const;

    const CliArgs &m_args;
    Tdm1 m_dm;
    OpenBooks m_books;
    QString m_password;
};
