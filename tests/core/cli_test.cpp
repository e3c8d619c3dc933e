/*
 * Runs the lanx-cli program as a separate process through runCli and checks exit statuses,
 * standard output and standard error for the sets, operators and login handling, plus the
 * command-line parser itself. Most tests build their own TestBooks home, which already holds the
 * first set V8_URU_ZEZ, so the set each one creates gets the code lanx2. The statuses follow one
 * scheme: 0 success with an empty standard error, 1 a rule or login refused, 2 a wrong command
 * line rejected before anything is opened, 3 a failing home, connection, backup file or output.
 * Some tests then open the books directly to check tables, files and permissions.
 */
#include "clirun.h"
#include "testbooks.h"

#include <gtest/gtest.h>

#include "core/db/sql.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QProcess>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <sys/stat.h>

TEST(CliSets, CreatesListsAndDropsSets)
{
    TestBooks books;
    const QStringList connection = books.cliConnectionOptions();
    const QStringList admin = books.cliAdministrator();
    // Quotes, a backslash, a percent sign and an underscore in the name show it comes back
    // unchanged from both create and list.
    const QString name = QStringLiteral("甲 'x' \"y\" \\ 50% a_b");

    CliRun created = runCli(connection + QStringList{"sets", "create", "--name", name} + admin);
    ASSERT_EQ(created.status, 0) << created.err.toStdString();
    EXPECT_EQ(created.out, QStringLiteral("id\tcode\tztmc\n2\tlanx2\t") + name + u'\n');
    EXPECT_EQ(created.err, QString()) << "a command that succeeds says nothing on standard error";

    CliRun listed = runCli(connection + QStringList{"sets", "list"});
    ASSERT_EQ(listed.status, 0) << listed.err.toStdString();
    EXPECT_EQ(listed.out, QStringLiteral("id\tcode\tztmc\n1\tV8_URU_ZEZ\t企业财务帐套\n2\tlanx2\t")
                              + name + u'\n');

    // A set never initialised is dropped with its administrator's login all the same.
    const QStringList dropAdmin = {"--yes", "--operator", "管理员"};
    const CliRun dropped = runCli(connection + QStringList{"sets", "drop", "lanx2"} + dropAdmin);
    EXPECT_EQ(dropped.status, 0);
    EXPECT_EQ(dropped.err, QString());
    // The first set cannot be dropped: status 1 with some message.
    CliRun refused = runCli(connection + QStringList{"sets", "drop", "V8_URU_ZEZ"} + dropAdmin);
    EXPECT_EQ(refused.status, 1);
    EXPECT_FALSE(refused.err.isEmpty());
    CliRun blank = runCli(connection + QStringList{"sets", "create", "--name", " "} + admin);
    EXPECT_EQ(blank.status, 1);
    EXPECT_EQ(blank.err, QStringLiteral("请输入帐套名称。   \n"));
    // Create without --name is a wrong command line and exits 2, as does an unknown subcommand.
    EXPECT_EQ(runCli(connection + QStringList{"sets", "create"} + admin).status, 2);
    EXPECT_EQ(runCli(connection + QStringList{"sets", "frobnicate"}).status, 2);
}

TEST(CliSets, ConnectionProblemsGiveOneMessageAndStatusThree)
{
    // Only the option handling is checked, not the books, so one backend is enough.
    if (TestBooks::provider() != Provider::SQLite)
        GTEST_SKIP() << "checks the connection options themselves; once is enough";
    QTemporaryFile notAFolder;
    ASSERT_TRUE(notAFolder.open());
    const QStringList list = {"sets", "list"};
    const QList<QStringList> cases = {
        QStringList{"--home", notAFolder.fileName() + "/home"} + list,
        // Nothing listens on port 1: refused at once, or given up after the connect timeout.
        QStringList{"--provider", "postgresql", "--server", "127.0.0.1:1", "--user", "x"} + list,
    };
    for (const QStringList &arguments : cases) {
        const CliRun run = runCli(arguments);
        EXPECT_EQ(run.status, 3) << arguments.join(u' ').toStdString();
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_FALSE(run.err.trimmed().isEmpty());
        // One readable message and no crash report, with nothing on standard output.
        EXPECT_FALSE(run.err.contains(QStringLiteral("Segmentation")));
    }
}

TEST(CliSets, InitialisesAndShowsASetAndLogsOperatorsIn)
{
    TestBooks books;
    const QStringList connection = books.cliConnectionOptions();
    ASSERT_EQ(runCli(connection + QStringList{"sets", "create", "--name", "乙"}
                     + books.cliAdministrator())
                  .status,
              0);
    // --same-reviewer is what leaves bz1 at 1 in the info row below.
    const CliRun init = runCli(connection
                               + QStringList{"sets", "init", "lanx2", "--year", "2008", "--month",
                                             "3", "--levels", "4-3-3-2-2-2", "--same-reviewer"});
    ASSERT_EQ(init.status, 0) << init.err.toStdString();
    // A second init of an initialised set is refused with status 1.
    EXPECT_EQ(
        runCli(connection + QStringList{"sets", "init", "lanx2", "--year", "2009", "--month", "1"})
            .status,
        1);

    const QStringList admin = {"--set", "lanx2", "--operator", "管理员"};
    const CliRun info = runCli(connection + QStringList{"sets", "info"} + admin);
    ASSERT_EQ(info.status, 0) << info.err.toStdString();
    EXPECT_EQ(info.out,
              QStringLiteral("code\tztmc\tqykjnf\tqykjyf\tkjnf\tkjyf\tkmcd\tbz1\tbz2\tbz3\n"
                             "lanx2\t乙\t2008\t3\t2008\t3\t4-3-3-2-2-2\t1\t0\t0\n"));
    // The reminder of the empty password is for whoever asks for it; a script stays quiet.
    EXPECT_EQ(info.err, QString());
    const CliRun verbose = runCli(connection + QStringList{"sets", "info", "--verbose"} + admin);
    EXPECT_EQ(verbose.err, QStringLiteral("当前密码为空，请尽快修改用户密码\n"));

    // Quotes in the password show it reaches the stored login unchanged; rights bz1,bz2 appear as
    // 1 1 in the list below.
    const CliRun added = runCli(
        connection
        + QStringList{"operators", "add", "会计", "--new-password", "p'w\"1", "--rights", "bz1,bz2"}
        + admin);
    ASSERT_EQ(added.status, 0) << added.err.toStdString();
    EXPECT_EQ(added.out, QStringLiteral("id\tname\n2\t会计\n"));

    const QStringList clerk = {"--set", "lanx2", "--operator", "会计", "--password", "p'w\"1"};
    // A wrong password is refused with status 1 before the command runs.
    const CliRun wrong = runCli(
        connection
        + QStringList{"sets", "info", "--set", "lanx2", "--operator", "会计", "--password", "pw"});
    EXPECT_EQ(wrong.status, 1);
    EXPECT_EQ(wrong.err, QStringLiteral("密码不正确，不能打开财务系统！   \n"));
    // The clerk's rights do not cover listing operators.
    const CliRun noRight = runCli(connection + QStringList{"operators", "list"} + clerk);
    EXPECT_EQ(noRight.status, 1);
    EXPECT_EQ(noRight.err, QStringLiteral("您没有使用授权！若需要请与管理员协商\n"));

    // The new password ends in a space; the login below without it succeeds because it is stored
    // trimmed.
    const CliRun passwd =
        runCli(connection + QStringList{"operators", "passwd", "--new", "新密码 "} + clerk);
    ASSERT_EQ(passwd.status, 0) << passwd.err.toStdString();
    const CliRun relogin = runCli(connection
                                  + QStringList{"sets", "info", "--set", "lanx2", "--operator",
                                                "会计", "--password", "新密码"});
    EXPECT_EQ(relogin.status, 0) << "the new password is stored trimmed";

    const CliRun listed = runCli(connection + QStringList{"operators", "list"} + admin);
    ASSERT_EQ(listed.status, 0);
    EXPECT_TRUE(listed.out.startsWith(QStringLiteral("id\tname\tbz1\tbz2\tbz3")));
    EXPECT_TRUE(listed.out.contains(QStringLiteral("\n2\t会计\t1\t1\t0\t0")));
}

TEST(CliSets, BacksUpAndRestoresASet)
{
    TestBooks books;
    const QStringList connection = books.cliConnectionOptions();
    // A backup file with a non-ASCII name in a subfolder that mkpath creates first.
    const QString file = books.home() + QStringLiteral("/out/备份.bak");
    QDir().mkpath(books.home() + QStringLiteral("/out"));
    const QStringList admin = books.cliAdministrator();
    const CliRun backup =
        runCli(connection + QStringList{"sets", "backup", "--file", file} + admin);
    ASSERT_EQ(backup.status, 0) << backup.err.toStdString();
    // The restored copy becomes a new set, again numbered 2 with the code lanx2, under the given
    // name.
    const CliRun restored = runCli(
        connection + QStringList{"sets", "restore", "--file", file, "--name", "副本"} + admin);
    ASSERT_EQ(restored.status, 0) << restored.err.toStdString();
    EXPECT_EQ(restored.out, QStringLiteral("id\tcode\tztmc\n2\tlanx2\t副本\n"));
    // The log entry is written once the backup is complete, so it is not in the copy.
    auto original = books.open(QStringLiteral("V8_URU_ZEZ"), QStringLiteral("original"));
    EXPECT_EQ(Sql::scalar(original->db(), QStringLiteral("select title from Oplog")).toString(),
              QStringLiteral("完成备份"));
    auto copy = books.open(QStringLiteral("lanx2"));
    EXPECT_EQ(Sql::scalar(copy->db(), QStringLiteral("select count(*) from Oplog")).toInt(), 0);
    // The program file itself is not a backup, so restoring it is refused with status 1.
    const CliRun junk =
        runCli(connection + QStringList{"sets", "restore", "--file", LANX_CLI_PATH, "--name", "坏"}
               + admin);
    EXPECT_EQ(junk.status, 1);
}

// The exit statuses of the command line: a wrong command line exits 2 before anything is
// opened, and the connection and login options mean the same before the group and after the
// command. "@" stands for this backend's connection options.
TEST(CliUsage, CommandLinesAndTheirExitStatuses)
{
    // The set is initialised for January 2024, which is the period the info row below shows.
    TestBooks books;
    books.createSet(QStringLiteral("乙"));
    ASSERT_EQ(runCli(books.cliConnectionOptions()
                     + QStringList{"sets", "init", "lanx2", "--year", "2024", "--month", "1"})
                  .status,
              0);
    // Options that went unread would fall back to this home, which holds only the first set.
    QTemporaryDir decoy;
    // If the parser dropped the connection options anywhere in the line, the program would fall
    // back to this empty home and the outputs would differ. The scope guard unsets it even when an
    // assertion leaves the test early.
    qputenv("LANX_HOME", QFile::encodeName(decoy.path()));
    const auto restoreHome = qScopeGuard([] { qunsetenv("LANX_HOME"); });

    const QString sets =
        QStringLiteral("id\tcode\tztmc\n1\tV8_URU_ZEZ\t企业财务帐套\n2\tlanx2\t乙\n");
    const QString info =
        QStringLiteral("code\tztmc\tqykjnf\tqykjyf\tkjnf\tkjyf\tkmcd\tbz1\tbz2\tbz3\n"
                       "lanx2\t乙\t2024\t1\t2024\t1\t4-3-2-2-2-2\t0\t0\t0\n");
    const QString admin = QStringLiteral("管理员");
    struct Case
    {
        QStringList arguments;
        int status;
        QString out;
        QString err; // exactly, when given
        // Empty means standard output is captured; the last case points it at /dev/full so writing
        // fails with status 3.
        QString outputFile = {};
    };
    // Two "@" give --home twice and are refused, which shows the connection options carry --home.
    // Each option belongs to one command, so --yes is unknown to list, and --name before the
    // command is refused rather than taken.
    const QList<Case> cases = {
        {{"@", "sets", "list"}, 0, sets, {}},
        {{"sets", "list", "@"}, 0, sets, {}},
        {{"--set", "lanx2", "@", "sets", "info", "--operator", admin}, 0, info, {}},
        {{"@", "sets", "info", "--operator=" + admin, "--set=lanx2", "--verbose"}, 0, info, {}},
        {{"@", "sets", "list", "--frobnicate"}, 2, {}, "未知的选项：--frobnicate\n"},
        {{"--frobnicate", "@", "sets", "list"}, 2, {}, "未知的选项：--frobnicate\n"},
        {{"@", "sets", "list", "--yes"}, 2, {}, "未知的选项：--yes\n"},
        {{"@", "dict", "departments", "list", "--yes"}, 2, {}, "未知的选项：--yes\n"},
        {{"@", "sets", "info", "--operator", admin, "--set"}, 2, {}, "选项 --set 缺少取值\n"},
        {{"@", "sets", "info", "--set", "--operator", admin}, 2, {}, "选项 --set 缺少取值\n"},
        {{"@", "sets", "create", "--name"}, 2, {}, "选项 --name 缺少取值\n"},
        {{"@", "--name", "丙", "sets", "create"}, 2, {}, "选项 --name 须写在命令之后\n"},
        {{"@", "sets", "--name", "丙", "create"}, 2, {}, "选项 --name 须写在命令之后\n"},
        {{"@", "sets", "create", "--name", "丙", "--name", "丁"},
         2,
         {},
         "选项 --name 只能给一次\n"},
        {{"@", "sets", "list", "@"}, 2, {}, "选项 --home 只能给一次\n"},
        {{"@", "sets", "drop", "lanx2", "--yes=no"}, 2, {}, "选项 --yes 不带取值\n"},
        {{"@", "sets", "init", "lanx2", "--year", "abc", "--month", "1"},
         2,
         {},
         "选项 --year 须为整数：abc\n"},
        {{"@", "vouchers", "list", "--year", "2024", "--month", "五"},
         2,
         {},
         "选项 --month 须为整数：五\n"},
        {{"@", "ledgers", "balances"}, 2, {}, "未知的命令组：ledgers\n"},
        {{"@", "ledger", "balances"}, 2, {}, "缺少选项 --year\n"},
        {{"@", "sets", "purge"}, 2, {}, "未知的命令：sets purge\n"},
        {{"@", "dict", "departments", "purge", "01"},
         2,
         {},
         "未知的命令：dict departments purge\n"},
        {{"@", "sets"}, 2, {}, "用法：lanx-cli [连接选项] <组> <命令> [参数]\n"},
        {{"--provider", "oracle", "sets", "list"}, 2, {}, "不支持的数据库类型：oracle\n"},
        {{"--provider", "postgresql", "--server", "127.0.0.1:abc", "--user", "x", "sets", "list"},
         2,
         {},
         "服务器地址无效：127.0.0.1:abc\n"},
        {{"@", "sets", "list"}, 3, {}, "无法写出结果：标准输出写入失败\n", "/dev/full"},
    };
    const QStringList connection = books.cliConnectionOptions();
    for (const Case &c : cases) {
        QStringList arguments;
        for (const QString &argument : c.arguments)
            arguments << (argument == u'@' ? connection : QStringList{argument});
        const CliRun run = runCli(arguments, {.outputFile = c.outputFile});
        const std::string what = c.arguments.join(u' ').toStdString();
        EXPECT_EQ(run.status, c.status) << what << ": " << run.err.toStdString();
        EXPECT_EQ(run.out, c.out) << what;
        // An empty err leaves standard error unchecked, as in the success cases.
        if (!c.err.isEmpty()) {
            EXPECT_EQ(run.err, c.err) << what;
        }
    }
}

// Every set command passes the login checks of the screens: the set initialised first, the
// administrator for what changes the list of sets, 删除帐套's question answered.
TEST(CliLogin, SetCommandsAskWhatTheScreensAsk)
{
    TestBooks books;
    const QStringList connection = books.cliConnectionOptions();
    const QStringList admin = books.cliAdministrator();
    // The set exists but is not initialised, so each command that needs it must stop before doing
    // anything.
    books.createSet(QStringLiteral("未初始化")); // lanx2, still at 1900
    // The clerk gets rights, so the refusals below come from the administrator rule and not from
    // missing rights.
    ASSERT_EQ(runCli(connection
                     + QStringList{"operators", "add", "会计", "--new-password", "pw", "--rights",
                                   "bz1,bz2,bz13,bz14,bz15"}
                     + admin)
                  .status,
              0);
    const QStringList clerk = {"--operator", "会计", "--password", "pw"};
    const QStringList lanx2Admin = {"--set", "lanx2", "--operator", "管理员"};
    const QString missing = books.home() + QStringLiteral("/无此文件.bak");
    const QString notInitialised = QStringLiteral("帐套尚未初始化，请先设置帐套基本信息。   \n");
    const QString noRight = QStringLiteral("您没有使用授权！若需要请与管理员协商\n");
    struct Case
    {
        QStringList arguments;
        int status;
        QString err; // empty: any message
    };
    // The clerk is refused restore before the file is looked at; the administrator reaches the
    // file check and gets status 3. Drop without --operator, or with --set, is a wrong command
    // line, and drop without --yes asks its question with status 1.
    const Case cases[] = {
        {QStringList{"vouchers", "add", "--date", "2024-02-01", "--line", "a|1001|1|", "--line",
                     "b|1002||1"}
             + lanx2Admin,
         1, notInitialised},
        {QStringList{"sets", "info"} + lanx2Admin, 1, notInitialised},
        {QStringList{"sets", "backup"} + lanx2Admin, 1, notInitialised},
        {{"sets", "create", "--name", "乙"}, 2, {}},
        {QStringList{"sets", "create", "--name", "乙"} + clerk, 1, noRight},
        {QStringList{"sets", "restore", "--file", missing, "--name", "乙"} + clerk, 1, noRight},
        {QStringList{"sets", "restore", "--file", missing, "--name", "乙"} + admin, 3,
         QStringLiteral("备份文件不存在：%1\n").arg(missing)},
        {{"sets", "drop", "lanx2", "--operator", "管理员"},
         1,
         QStringLiteral("确实要删除吗?    \n")},
        {{"sets", "drop", "lanx2", "--yes"}, 2, {}},
        {{"sets", "drop", "lanx2", "--yes", "--set", "V8_URU_ZEZ", "--operator", "管理员"}, 2, {}},
        {{"sets", "drop", "lanx2", "--yes", "--operator", "管理员", "--password", "x"},
         1,
         QStringLiteral("密码不正确，不能打开财务系统！   \n")},
    };
    for (const Case &c : cases) {
        const CliRun run = runCli(connection + c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments.join(u' ').toStdString();
        // An empty err only requires that some message was written.
        if (c.err.isEmpty())
            EXPECT_FALSE(run.err.isEmpty()) << c.arguments.join(u' ').toStdString();
        else
            EXPECT_EQ(run.err, c.err) << c.arguments.join(u' ').toStdString();
    }
    // Still the two sets, and no account rows in lanx2, so no refused command left anything
    // behind.
    EXPECT_EQ(books.store().list().size(), 2) << "nothing was created or dropped";
    auto lanx2 = books.open(QStringLiteral("lanx2"));
    EXPECT_EQ(Sql::scalar(lanx2->db(), QStringLiteral("select count(*) from account")).toInt(), 0);
}

TEST(CliLogin, AHomeThatDoesNotExistIsNotMadeUp)
{
    TestBooks books;
    const QString absent = books.home() + QStringLiteral("/没有");
    QStringList connection = books.cliConnectionOptions();
    // Replaces the second connection option, the home folder's path, with a folder that does not
    // exist.
    connection[1] = absent;
    const CliRun run = runCli(connection + QStringList{"sets", "list"});
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.err, QStringLiteral("主目录不存在：%1\n").arg(absent));
    // The failing run must not have created the folder.
    EXPECT_FALSE(QFileInfo::exists(absent));

    // An empty folder is set up on first use, as always.
    ASSERT_TRUE(QDir().mkpath(absent));
    // Once the folder exists, even empty, the same command succeeds.
    EXPECT_EQ(runCli(connection + QStringList{"sets", "list"}).status, 0);
}

// A password given as an option is visible to every local user in the process list; the
// environment and standard input are not.
TEST(CliLogin, TakesThePasswordFromTheEnvironmentOrStandardInput)
{
    TestBooks books;
    const QStringList connection = books.cliConnectionOptions();
    ASSERT_EQ(runCli(connection + QStringList{"operators", "add", "会计", "--new-password", "p w"}
                     + books.cliAdministrator())
                  .status,
              0);
    const QStringList info = {"sets", "info", "--operator", "会计"};
    struct Case
    {
        const char *how;
        QStringList options;
        CliInput input;
        int status;
    };
    // The option wins over the environment, a trailing CR LF on standard input is stripped, no
    // password fails the login with status 1, and giving both password options is a wrong command
    // line with status 2.
    const Case cases[] = {
        {"option", {"--password", "p w"}, {}, 0},
        {"environment", {}, {{}, {"LANX_PASSWORD=p w"}}, 0},
        {"standard input", {"--password-stdin"}, {"p w\n", {}}, 0},
        {"standard input, CR LF", {"--password-stdin"}, {"p w\r\n", {}}, 0},
        {"the option before the environment", {"--password", "p w"}, {{}, {"LANX_PASSWORD=x"}}, 0},
        {"wrong in the environment", {}, {{}, {"LANX_PASSWORD=p"}}, 1},
        {"none", {}, {}, 1},
        {"both options", {"--password", "p w", "--password-stdin"}, {"p w\n", {}}, 2},
    };
    for (const Case &c : cases) {
        const CliRun run = runCli(connection + info + c.options, c.input);
        EXPECT_EQ(run.status, c.status) << c.how << ": " << run.err.toStdString();
    }
}

TEST(CliFiles, TheBooksAndTheirBackupsAreTheOwnersAlone)
{
    // With umask 022 new files would be readable by group and others unless the program restricts
    // them itself.
    const mode_t umaskBefore = ::umask(022); // what most systems give a user
    TestBooks books;
    const QStringList connection = books.cliConnectionOptions();
    const QStringList admin = books.cliAdministrator();
    ASSERT_EQ(runCli(connection + QStringList{"sets", "create", "--name", "乙"} + admin).status, 0);
    // Backup without --file prints the path it chose, which is read back from standard output
    // below.
    const CliRun backup = runCli(connection + QStringList{"sets", "backup"} + admin);
    ASSERT_EQ(backup.status, 0) << backup.err.toStdString();
    ::umask(umaskBefore);

    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    auto expectPrivate = [&](const QString &path) {
        const QFileInfo info(path);
        ASSERT_TRUE(info.exists()) << path.toStdString();
        EXPECT_EQ(info.permissions() & others, 0) << path.toStdString();
        EXPECT_EQ(info.permissions() & ownerOnly, ownerOnly) << path.toStdString();
    };
    const QString backupFile = backup.out.trimmed();
    // The backup's folder is checked as well as the file.
    expectPrivate(QFileInfo(backupFile).absolutePath());
    expectPrivate(backupFile);
    // Only the SQLite backend keeps the books in the home's data folder.
    if (TestBooks::provider() != Provider::SQLite)
        return; // the server keeps the books
    const QString data = books.home() + QStringLiteral("/data");
    expectPrivate(data);
    const QStringList files = QDir(data).entryList(QDir::Files);
    EXPECT_TRUE(files.contains(QStringLiteral("master.db")));
    EXPECT_TRUE(files.contains(QStringLiteral("lanx2.db")));
    // Every file in data, the master.db and lanx2.db files included, must be for the owner only.
    for (const QString &file : files)
        expectPrivate(QDir(data).filePath(file));
}
