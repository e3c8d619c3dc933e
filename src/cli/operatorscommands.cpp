/*
 * Runs `operators list|add|passwd` against the op_detail table through Operators. The command word
 * is checked before logIn. list and add need the operator-authorization right, while passwd logs
 * in with right 0. Rights travel as a list indexed 1..RightCount, with index 0 unused, both when
 * read from records for printing and when parsed from --rights for adding.
 */
#include "cli/operatorscommands.h"

#include "core/context/appcontext.h"
#include "core/context/syspublic.h"
#include "cli/clisession.h"
#include "core/db/sql.h"
#include "core/login/operators.h"

#include <QSqlQuery>

namespace {

// This right is required for list and add but not for passwd.
constexpr int OperatorRight = 15; // 操作员授权

int refused(const QString &message, QTextStream &err)
{
    err << message << '\n';
    return ExitRefused;
}

int listOperators(CliSession &session, QTextStream &out)
{
    // The header gets one bzN column for each right number, from 1 to RightCount.
    out << "id\tname";
    for (int i = 1; i <= Operators::RightCount; ++i)
        out << "\tbz" << i;
    out << '\n';
    QSqlQuery rows =
        Sql::exec(session.set(), QStringLiteral("select * from op_detail order by id"));
    while (rows.next()) {
        out << rows.value(QStringLiteral("id")).toInt() << '\t'
            << rows.value(QStringLiteral("name")).toString();
        // The list is read from index 1, matching the bzN columns, so index 0 is never printed.
        const QList<int> rights = Operators::rightsOf(rows.record());
        for (int i = 1; i <= Operators::RightCount; ++i)
            out << '\t' << rights.at(i);
        out << '\n';
    }
    return ExitOk;
}

// "bz1,bz13" → rights 1 and 13; nothing when an item is not bzN with N in 1..20.
std::optional<QList<int>> parseRights(const QString &text)
{
    // The list is sized RightCount + 1 so that right n is stored at index n. An empty or absent
    // --rights therefore leaves every right at 0.
    QList<int> rights(Operators::RightCount + 1, 0);
    // Empty items are skipped, so "bz1,,bz3" is accepted. A repeated item just sets the same right
    // to 1 again.
    for (const QString &item : text.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        // The two prefix characters are dropped before the number is read. "bz13" gives 13, while
        // "bz", "bz0" or "xx5" make the whole list invalid.
        const int n = item.trimmed().mid(2).toInt(&ok);
        if (!item.trimmed().startsWith(QLatin1String("bz")) || !ok || n < 1
            || n > Operators::RightCount)
            return std::nullopt;
        rights[n] = 1;
    }
    return rights;
}

int addOperator(CliSession &session, const CliArgs &args, QTextStream &out, QTextStream &err)
{
    const QStringList names = args.positional();
    // Without --rights, the empty text parses to a list with no rights set.
    const std::optional<QList<int>> rights =
        parseRights(args.option(QStringLiteral("--rights")).value_or(QString()));
    // The command takes exactly one positional name and a valid rights list.
    if (names.size() != 1 || !rights) {
        err << "用法：lanx-cli operators add 姓名 [--new-password 密码] [--rights bz1,bz2,...]\n";
        return ExitUsage;
    }
    WriteOpLog(QStringLiteral("进入授权"));
    const Result<int> added =
        Operators::add(session.set(), names.first(),
                       args.option(QStringLiteral("--new-password")).value_or(QString()), *rights);
    if (!added)
        return refused(added.message(), err);
    // The id comes from Operators::add. The name is printed trimmed.
    out << "id\tname\n" << added.value() << '\t' << names.first().trimmed() << '\n';
    return ExitOk;
}

int changePassword(CliSession &session, const CliArgs &args, QTextStream &out, QTextStream &err)
{
    const std::optional<QString> newPassword = args.option(QStringLiteral("--new"));
    if (!newPassword) {
        err << "用法：lanx-cli operators passwd --set 帐套 --operator 姓名 --password 原密码 --new "
               "新密码\n";
        return ExitUsage;
    }
    WriteOpLog(QStringLiteral("进入修改密码"));
    // The old password is the one the session logged in with. The new one is passed twice, once as
    // the confirmation, because the command line has no separate confirm field.
    const Status changed =
        Operators::changePassword(session.set(), session.books().operatorId, session.password(),
                                  *newPassword, *newPassword, AppContext.PasswordKey);
    if (!changed)
        return refused(changed.message(), err);
    out << "密码修改成功！     \n";
    return ExitOk;
}

} // namespace

int runOperatorsCommand(const CliArgs &args, QTextStream &out, QTextStream &err)
{
    const QString &command = args.command();
    const bool known = command == QLatin1String("list") || command == QLatin1String("add")
                       || command == QLatin1String("passwd");
    if (!known) {
        err << "未知的命令：operators " << command << '\n';
        return ExitUsage;
    }
    CliSession session(args);
    // passwd passes 0 to logIn instead of OperatorRight.
    const int right = command == QLatin1String("passwd") ? 0 : OperatorRight;
    if (const int status = session.logIn(err, right); status != ExitOk)
        return status;
    if (command == QLatin1String("list"))
        return listOperators(session, out);
    if (command == QLatin1String("add"))
        return addOperator(session, args, out, err);
    return changePassword(session, args, out, err);
}
