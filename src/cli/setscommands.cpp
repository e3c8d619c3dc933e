/*
 * Carries out the account-set subcommands list, create, drop, init, info, backup and restore, each
 * on its own CliSession built from the arguments. list reads the store without a login. create and
 * restore log in as administrator on an open set, drop logs in as the administrator of the set it
 * removes, backup needs right 14, info needs only a login, and init opens its own connection to
 * the set without any login. New and restored sets are printed as id, code and name under a header
 * line.
 */
#include "cli/setscommands.h"

#include "core/context/homefolder.h"
#include "core/context/syspublic.h"
#include "cli/clisession.h"
#include "core/login/accountsetsetup.h"
#include "core/login/backup.h"

#include <QDir>

namespace {

void printSets(QTextStream &out, const QList<AccountSet> &sets)
{
    out << "id\tcode\tztmc\n";
    for (const AccountSet &set : sets)
        out << set.id << '\t' << set.code << '\t' << set.name << '\n';
}

// Takes the Result of create and restore and the Status of drop and init alike, printing the
// message and ending as ExitRefused.
template <typename T>
int refused(const Result<T> &result, QTextStream &err)
{
    err << result.message() << '\n';
    return ExitRefused;
}

int usage(QTextStream &err, const char *synopsis)
{
    err << "用法：lanx-cli sets " << synopsis << '\n';
    return ExitUsage;
}

// Creating and restoring a set is the administrator's, logged in on an open set as on the
// screens.
int logInAdministrator(CliSession &session, QTextStream &err)
{
    BooksLogin::Request request;
    request.administrator = true;
    return session.logIn(err, request);
}

int createSet(const CliArgs &args, QTextStream &out, QTextStream &err)
{
    const std::optional<QString> name = args.option(QStringLiteral("--name"));
    // --name is checked before any login, so a missing name opens nothing.
    if (!name)
        return usage(err,
                     "create --name 帐套名称 --set 帐套代码 --operator 管理员 [--password 密码]");
    CliSession session(args);
    if (const int status = logInAdministrator(session, err); status != ExitOk)
        return status;
    const Result<AccountSet> created = session.store().create(*name);
    if (!created)
        return refused(created, err);
    printSets(out, {created.value()});
    return ExitOk;
}

// As 删除帐套: the question answered, then the login of the administrator of the set about to
// go, which works on a set never initialised too.
int dropSet(const CliArgs &args, QTextStream &err)
{
    const QStringList codes = args.positional();
    const std::optional<QString> logInSet = args.option(QStringLiteral("--set"));
    // A --set that names another set is a usage error, as the login must go into the set about to
    // be dropped: 'drop 002 --set 001' gets the usage text, while 'drop 002' alone logs into 002.
    if (codes.size() != 1 || (logInSet && *logInSet != codes.first()))
        return usage(err,
                     "drop 帐套代码 --yes [--set 帐套代码] --operator 管理员 [--password 密码]");
    // The question is settled before any login; without --yes nothing is opened.
    if (!args.flag(QStringLiteral("--yes"))) {
        err << "确实要删除吗?    \n";
        return ExitRefused;
    }
    CliSession session(args);
    BooksLogin::Request request;
    // Only an administrator may log in, and the set need not be initialised, so a set never
    // initialised can still be dropped.
    request.administratorOnly = true;
    request.initialised = false;
    if (const int status = session.logIn(err, request, codes.first()); status != ExitOk)
        return status;
    // The session's set is closed first, so the drop does not run while this session still holds
    // it open.
    session.closeSet();
    const Status dropped = session.store().drop(codes.first());
    return dropped ? ExitOk : refused(dropped, err);
}

int initSet(const CliArgs &args, QTextStream &err)
{
    const QStringList codes = args.positional();
    const std::optional<QString> year = args.option(QStringLiteral("--year"));
    const std::optional<QString> month = args.option(QStringLiteral("--month"));
    if (codes.size() != 1 || !year || !month)
        return usage(err, "init 帐套代码 --year 年 --month 月 --levels 4-3-2-2-2-2 "
                          "[--same-reviewer] [--edit-others]");
    AccountSetSetup::Settings settings;
    settings.year = year->toInt();
    settings.month = month->toInt();
    settings.sameReviewer = args.flag(QStringLiteral("--same-reviewer"));
    settings.editOthers = args.flag(QStringLiteral("--edit-others"));
    // Without --levels the default is six levels with code lengths 4, 3, 2, 2, 2 and 2.
    const QString levels =
        args.option(QStringLiteral("--levels")).value_or(QStringLiteral("4-3-2-2-2-2"));
    // parseLevels returns a copy of settings with the levels filled in; nothing returned means the
    // text could not be read, and the shorter usage line is printed.
    const std::optional<AccountSetSetup::Settings> parsed =
        AccountSetSetup::parseLevels(levels, settings);
    if (!parsed)
        return usage(err, "init ... --levels 4-3-2-2-2-2");

    CliSession session(args);
    // No login here: the set only has to exist in the store, and a connection named cli-init is
    // opened to its code for initialise.
    const std::optional<AccountSet> set = session.store().find(codes.first());
    if (!set) {
        err << QStringLiteral("帐套不存在：%1").arg(codes.first()) << '\n';
        return ExitRefused;
    }
    DbConnection connection(QStringLiteral("cli-init"), args.settings(), set->code);
    const Status done = AccountSetSetup::initialise(connection.db(), *parsed);
    return done ? ExitOk : refused(done, err);
}

int showInfo(const CliArgs &args, QTextStream &out, QTextStream &err)
{
    CliSession session(args);
    if (const int status = session.logIn(err); status != ExitOk)
        return status;
    // One row: the set's code and name, the year and month kept in the settings, the current year
    // and month, the level lengths joined with '-', and the three flags as 0 or 1. Levels {4, 3,
    // 2} print as 4-3-2.
    const AccountSetSetup::Info info = AccountSetSetup::read(session.set());
    out << "code\tztmc\tqykjnf\tqykjyf\tkjnf\tkjyf\tkmcd\tbz1\tbz2\tbz3\n";
    QStringList levels;
    for (int length : info.settings.levels)
        levels << QString::number(length);
    const AccountSet &set = session.books().set;
    out << set.code << '\t' << set.name << '\t' << info.settings.year << '\t' << info.settings.month
        << '\t' << info.currentYear << '\t' << info.currentMonth << '\t' << levels.join(u'-')
        << '\t' << int(info.settings.sameReviewer) << '\t' << int(info.settings.editOthers) << '\t'
        << int(info.settings.importAgain) << '\n';
    return ExitOk;
}

int backupSet(const CliArgs &args, QTextStream &out, QTextStream &err)
{
    CliSession session(args);
    constexpr int BackupRight = 14;
    if (const int status = session.logIn(err, BackupRight); status != ExitOk)
        return status;
    const QString proposal =
        Backup::defaultFileName(session.books().set.code, QDate::currentDate());
    // Without --file the backup goes to the default folder under the home folder, named by
    // defaultFileName from the set code and today's date.
    const QString file = args.option(QStringLiteral("--file"))
                             .value_or(QDir(Backup::defaultFolder(args.home())).filePath(proposal));
    Backup::write(session.set(), args.settings(), file);
    // The log entry follows the write, and the path written to is the only output, so a script can
    // pick up the default name.
    WriteOpLog(QStringLiteral("完成备份"));
    out << file << '\n';
    return ExitOk;
}

int restoreSet(const CliArgs &args, QTextStream &out, QTextStream &err)
{
    const std::optional<QString> file = args.option(QStringLiteral("--file"));
    const std::optional<QString> name = args.option(QStringLiteral("--name"));
    if (!file || !name)
        return usage(err,
                     "restore --file 备份文件 --name 帐套名称 --set 帐套代码 --operator 管理员 "
                     "[--password 密码]");
    CliSession session(args);
    if (const int status = logInAdministrator(session, err); status != ExitOk)
        return status;
    const Result<AccountSet> restored = session.store().restore(*file, *name);
    if (!restored)
        return refused(restored, err);
    printSets(out, {restored.value()});
    return ExitOk;
}

} // namespace

int runSetsCommand(const CliArgs &args, QTextStream &out, QTextStream &err)
{
    const QString &command = args.command();
    // list needs no login: the store lists every set through the session alone.
    if (command == QLatin1String("list")) {
        CliSession session(args);
        printSets(out, session.store().list());
        return ExitOk;
    }
    if (command == QLatin1String("create"))
        return createSet(args, out, err);
    if (command == QLatin1String("drop"))
        return dropSet(args, err);
    if (command == QLatin1String("init"))
        return initSet(args, err);
    if (command == QLatin1String("info"))
        return showInfo(args, out, err);
    if (command == QLatin1String("backup"))
        return backupSet(args, out, err);
    if (command == QLatin1String("restore"))
        return restoreSet(args, out, err);
    err << "未知的命令：sets " << command << '\n';
    return ExitUsage;
}
