/*
 * Sets up the connection of one lanx-cli run and logs an operator into an account set. The
 * constructor stores the connection prefix in the shared AppContext, connects the master database
 * and bootstraps the set list. logIn then resolves the set code, the operator and the password,
 * connects that set under the same prefix and passes the request to BooksLogin, copying the opened
 * books back into AppContext. readPassword supplies the password from an option, one line of
 * standard input, or the environment.
 */
#include "cli/clisession.h"

#include "core/context/appcontext.h"

#include <QFile>

#include <cstdio>

CliSession::CliSession(const CliArgs &args)
    : m_args(args)
{
    // The prefix is kept in AppContext because logIn reads it back from there when it connects the
    // chosen set.
    AppContext.ConnPrefix = args.settings().prefix();
    m_dm.connectMaster(AppContext.ConnPrefix);
    m_dm.accountSets().bootstrap();
}

std::optional<QString> CliSession::readPassword() const
{
    const std::optional<QString> given = m_args.option(QStringLiteral("--password"));
    const bool fromInput = m_args.flag(QStringLiteral("--password-stdin"));
    // Both sources at once gives nullopt, which logIn reports as a usage error. This is different
    // from an empty password.
    if (given && fromInput)
        return std::nullopt;
    if (given)
        return given;
    if (fromInput) {
        QFile input;
        // If standard input cannot be opened, the password is empty rather than refused, and the
        // login routine then judges it.
        if (!input.open(stdin, QIODevice::ReadOnly))
            return QString();
        // Only the first line is read. For example, "ab c\r\n" loses the "\n" and then the "\r",
        // which leaves "ab c".
        QByteArray line = input.readLine();
        // The line ends the password; a blank in it is part of it.
        if (line.endsWith('\n'))
            line.chop(1);
        if (line.endsWith('\r'))
            line.chop(1);
        return QString::fromUtf8(line);
    }
    return qEnvironmentVariable(PasswordVariable);
}

int CliSession::logIn(QTextStream &err, int right)
{
    BooksLogin::Request request;
    request.right = right;
    return logIn(err, request);
}

int CliSession::logIn(QTextStream &err, BooksLogin::Request request, const QString &code)
{
    // An explicit `code` wins over --set, and --set falls back to FirstSetCode, so `code` lets a
    // command name the set itself.
    const QString chosenCode =
        !code.isEmpty()
            ? code
            : m_args.option(QStringLiteral("--set")).value_or(AccountSetStore::FirstSetCode);
    const std::optional<AccountSet> chosen = store().find(chosenCode);
    // The checks run in this order: set, operator, password. An unknown set is a refusal (1),
    // while a missing operator or a doubled password option is a usage error (2).
    if (!chosen) {
        err << QStringLiteral("帐套不存在：%1").arg(chosenCode) << '\n';
        return ExitRefused;
    }
    const std::optional<QString> name = m_args.option(QStringLiteral("--operator"));
    if (!name) {
        err << "缺少选项 --operator\n";
        return ExitUsage;
    }
    const std::optional<QString> password = readPassword();
    if (!password) {
        err << "选项 --password 与 --password-stdin 只能用一个\n";
        return ExitUsage;
    }
    // The password is kept so that password() can return it after the login.
    m_password = *password;
    request.operatorName = *name;
    request.password = m_password;
    request.legacyKey = AppContext.PasswordKey;
    // The set is connected only after every option has passed, so a usage error never opens the
    // set.
    m_dm.connectSet(AppContext.ConnPrefix, chosen->code);
    const Result<OpenBooks> login = BooksLogin::logIn(set(), *chosen, request);
    if (!login) {
        err << login.message() << '\n';
        return ExitRefused;
    }
    m_books = login.value();
    // AppContext is filled only after a successful login, so a refused login leaves it with the
    // master prefix alone.
    AppContext.fillFrom(m_books);
    // The screens tell an operator without a password once per login; a script is told only
    // when it asks for it.
    if (m_books.emptyPassword && m_args.flag(QStringLiteral("--verbose")))
        err << "当前密码为空，请尽快修改用户密码\n";
    return ExitOk;
}
