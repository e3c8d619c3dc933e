/*
 * Turns the program's argument list into a group, a command, positional words, option values and
 * flags, and then works out the database connection settings. Two static tables drive the checks:
 * globalOptions lists the options allowed anywhere, and commands lists each group, command and
 * optional action with the options it takes and their kinds. parse runs split first. split walks
 * the arguments, sending each "--" item to readOption and each other word to readWord, and then
 * calls checkAction to narrow the command's options to the chosen action. After that,
 * readConnection builds ConnectionSettings either from connection options or from the home
 * folder's settings file. Callers read the results through option, values and flag.
 */
#include "cli/cliargs.h"

#include "core/context/homefolder.h"
#include "core/login/dbserversettings.h"
#include "core/login/serveraddress.h"

#include <QFileInfo>

#include <algorithm>

// A table entry whose command is this value matches whatever command is typed in its group,
// because entriesOf accepts it alongside exact names; the print group relies on this.
const QString CliArgs::AnyCommand = QStringLiteral("*");

namespace {

using Kind = CliOption::Kind;

// Reported when the arguments end before a command word has been read, for example "lanx-cli sets"
// or no words at all.
const QString UsageText = QStringLiteral("用法：lanx-cli [连接选项] <组> <命令> [参数]");

// The options that say which database to reach; without any of them the settings file of the
// home folder does.
const QStringList ConnectionOptions = {QStringLiteral("--provider"), QStringLiteral("--server"),
                                       QStringLiteral("--user"), QStringLiteral("--db-password"),
                                       QStringLiteral("--integrated")};

// A flag takes no value: readOption records only its presence and rejects a "--name=value" form.
CliOption flagged(const char *name)
{
    return {QString::fromLatin1(name), Kind::Flag};
}

// A text option takes one value of any content and may be given only once.
CliOption text(const char *name)
{
    return {QString::fromLatin1(name), Kind::Text};
}

// A number option's value must convert with QString::toInt; it is still stored as text, so callers
// convert it again.
CliOption number(const char *name)
{
    return {QString::fromLatin1(name), Kind::Number};
}

// A repeated option may appear many times; each value is appended under its name in order and read
// back with values().
CliOption repeated(const char *name)
{
    return {QString::fromLatin1(name), Kind::Repeated};
}

// Exact-name linear search. The returned pointer points into `options`, which here is always one
// of the static tables, so it outlives the call.
const CliOption *findOption(const QList<CliOption> &options, const QString &name)
{
    for (const CliOption &option : options) {
        if (option.name == name)
            return &option;
    }
    return nullptr;
}

// The option among those of any of `entries` (the actions of one command agree on its kind).
const CliOption *findOption(const QList<const CliCommand *> &entries, const QString &name)
{
    // The first entry in table order that knows the name wins; checkAction later confirms that the
    // chosen action itself accepts it.
    for (const CliCommand *entry : entries) {
        if (const CliOption *option = findOption(entry->options, name))
            return option;
    }
    return nullptr;
}

// Commands with actions give one entry per action, so "cashflow codes" yields four entries (list,
// add, edit, delete) while "sets list" yields one. An empty result means the command is unknown in
// that group.
QList<const CliCommand *> entriesOf(const QString &group, const QString &command)
{
    QList<const CliCommand *> entries;
    for (const CliCommand &entry : CliArgs::commands()) {
        const bool named = entry.command == command || entry.command == CliArgs::AnyCommand;
        if (entry.group == group && named)
            entries << &entry;
    }
    return entries;
}

// A group is known as soon as any table entry names it, so readWord can reject a mistyped group
// before reading further.
bool isGroup(const QString &group)
{
    for (const CliCommand &entry : CliArgs::commands()) {
        if (entry.group == group)
            return true;
    }
    return false;
}

// Lets readOption tell a command option written before the command apart from a name no command
// knows, so the two errors differ.
bool anyCommandKnows(const QString &name)
{
    for (const CliCommand &entry : CliArgs::commands()) {
        if (findOption(entry.options, name))
            return true;
    }
    return false;
}

// Only the "--" prefix counts, so "-" or "-5" is read as a word. A value that itself starts with
// "--" has to be written as "--name=value".
bool isOption(const QString &item)
{
    return item.startsWith(QLatin1String("--"));
}

// The employee register's columns, as options of payroll employees add and edit.
QList<CliOption> employeeOptions()
{
    // Sixteen text options, built fresh on each call; the edit entry appends --code to this same
    // list.
    QList<CliOption> options;
    for (const char *name :
         {"--name", "--sex", "--bmbm", "--zw", "--sl", "--ph2", "--zz", "--rzdate", "--email",
          "--sfzh", "--csdate", "--jg", "--zip", "--ph1", "--addr", "--bz"})
        options.append(text(name));
    return options;
}

} // namespace

// Built once on first call. readOption checks these before the command's own options, so a global
// name always takes precedence. groupOf uses this table alone to skip values.
const QList<CliOption> &CliArgs::globalOptions()
{
    // The tables read best one entry to a line, aligned by hand.
    // clang-format off
    static const QList<CliOption> options = {
        text("--home"),     text("--provider"), text("--server"),   text("--user"),
        text("--db-password"), flagged("--integrated"), text("--set"), text("--operator"),
        text("--password"), flagged("--password-stdin"), flagged("--verbose"),
    };
    // clang-format on
    return options;
}

// Each entry is group, command, action, options. An empty action means the command takes no action
// word; otherwise the action is the first positional word. The list is built once, and entriesOf
// and findOption hand out pointers into it.
const QList<CliCommand> &CliArgs::commands()
{
    // clang-format off
    static const QList<CliCommand> table = {
        {"sets", "list", {}, {}},
        {"sets", "create", {}, {text("--name")}},
        {"sets", "drop", {}, {flagged("--yes")}},
        {"sets", "init", {}, {number("--year"), number("--month"), text("--levels"),
                              flagged("--same-reviewer"), flagged("--edit-others")}},
        {"sets", "info", {}, {}},
        {"sets", "backup", {}, {text("--file")}},
        {"sets", "restore", {}, {text("--file"), text("--name")}},

        {"operators", "list", {}, {}},
        {"operators", "add", {}, {text("--new-password"), text("--rights")}},
        {"operators", "passwd", {}, {text("--new")}},

        {"accounts", "list", {}, {number("--level")}},
        {"accounts", "add", {}, {text("--category"), text("--direction"), text("--currency"),
                                 text("--erp"), flagged("--dept"), flagged("--project"),
                                 flagged("--cash"), flagged("--cashflow"), flagged("--yes")}},
        {"accounts", "edit", {}, {text("--name"), text("--code"), text("--direction"),
                                  text("--dept"), text("--project"), text("--currency"),
                                  text("--cash"), text("--cashflow"), text("--erp")}},
        {"accounts", "delete", {}, {flagged("--yes")}},
        {"accounts", "import", {}, {flagged("--yes")}},

        {"openings", "set", {}, {text("--ncye"), text("--ljjf"), text("--ljdf"), number("--year")}},
        {"openings", "list", {}, {number("--year")}},
        {"openings", "check", {}, {number("--year")}},

        {"dict", "departments", "list", {}},
        {"dict", "departments", "add", {}},
        {"dict", "departments", "delete", {flagged("--yes")}},
        {"dict", "projects", "list", {}},
        {"dict", "projects", "add", {}},
        {"dict", "projects", "delete", {flagged("--yes")}},
        {"dict", "currencies", "list", {}},
        {"dict", "currencies", "add", {text("--rate")}},
        {"dict", "currencies", "delete", {flagged("--yes")}},
        {"dict", "summaries", "list", {}},
        {"dict", "summaries", "add", {number("--parent")}},
        {"dict", "summaries", "delete", {flagged("--yes")}},

        {"vouchers", "add", {}, {text("--date"), number("--number"), number("--attachments"),
                                 repeated("--line"), flagged("--yes")}},
        {"vouchers", "import", {}, {flagged("--yes")}},
        {"vouchers", "list", {}, {number("--year"), number("--month")}},
        {"vouchers", "show", {}, {}},
        {"vouchers", "delete", {}, {flagged("--yes")}},
        {"vouchers", "review", {}, {flagged("--yes")}},
        {"vouchers", "query", {}, {text("--from"), text("--to"), text("--account-from"),
                                   text("--account-to"), text("--summary"),
                                   text("--amount-from"), text("--amount-to"),
                                   text("--reviewed"), text("--posted"),
                                   text("--number-from"), text("--number-to")}},

        {"period", "review", {}, {number("--year"), number("--month"),
                                  flagged("--only-unreviewed"), flagged("--yes")}},
        {"period", "unreview", {}, {flagged("--yes")}},
        {"period", "renumber", {}, {flagged("--yes")}},

        {"period", "post", {}, {}},
        {"period", "unpost", {}, {flagged("--yes")}},
        {"period", "status", {}, {}},
        {"period", "check", {}, {}},
        {"period", "carry-forward", {}, {flagged("--save")}},
        {"period", "close", {}, {flagged("--yes")}},
        {"period", "reopen", {}, {}},

        {"ledger", "balances", {}, {number("--year"), number("--month")}},
        {"ledger", "trial-balance", {}, {number("--year"), number("--month"), number("--level")}},
        {"ledger", "summary", {}, {text("--from"), text("--to"), text("--reviewed"),
                                   text("--posted"), number("--number-from"),
                                   number("--number-to")}},
        {"ledger", "detail", {}, {number("--year"), number("--from"), number("--to"),
                                  text("--account"), text("--account-to"), flagged("--unposted")}},
        {"ledger", "journal", {}, {number("--year"), number("--from"), number("--to"),
                                   text("--account"), flagged("--expanded"),
                                   flagged("--unposted")}},
        {"ledger", "general", {}, {number("--year"), number("--from"), number("--to"),
                                   text("--account"), text("--account-to"), number("--level")}},
        {"ledger", "figure", {}, {number("--year"), number("--from"), number("--to")}},
        {"ledger", "multi", "list", {}},
        {"ledger", "multi", "add", {text("--account"), repeated("--columnbm"),
                                    repeated("--columnmc"), repeated("--fx")}},
        {"ledger", "multi", "delete", {flagged("--yes")}},
        {"ledger", "multi", "show", {number("--year"), number("--from"), number("--to"),
                                     flagged("--unposted")}},
        {"ledger", "dept", "summary", {number("--year"), number("--from"), number("--to"),
                                       text("--dept"), text("--account"), flagged("--unposted")}},
        {"ledger", "dept", "detail", {number("--year"), number("--from"), number("--to"),
                                      text("--dept"), text("--account"), flagged("--unposted")}},
        {"ledger", "project", "summary", {number("--year"), number("--from"), number("--to"),
                                          text("--project"), text("--account"),
                                          flagged("--unposted")}},
        {"ledger", "project", "detail", {number("--year"), number("--from"), number("--to"),
                                         text("--project"), text("--account"),
                                         flagged("--unposted")}},

        {"cashflow", "codes", "list", {}},
        {"cashflow", "codes", "add", {text("--direction")}},
        {"cashflow", "codes", "edit", {text("--code"), text("--name"), text("--direction")}},
        {"cashflow", "codes", "delete", {flagged("--yes")}},
        {"cashflow", "split", {}, {repeated("--item"), repeated("--in"), repeated("--out"),
                                   flagged("--yes")}},
        {"cashflow", "opening", {}, {repeated("--item"), repeated("--in"), repeated("--out")}},
        {"cashflow", "worksheet", {}, {number("--year"), number("--from"), number("--to"),
                                       flagged("--include-split")}},
        {"cashflow", "figure", {}, {number("--year"), number("--from"), number("--to")}},

        {"payroll", "items", "list", {}},
        {"payroll", "items", "add", {text("--kind"), text("--formula"), flagged("--unused")}},
        {"payroll", "items", "edit", {text("--name"), text("--kind"), text("--formula"),
                                      text("--in-use")}},
        {"payroll", "items", "delete", {flagged("--yes")}},
        {"payroll", "items", "move", {}},
        {"payroll", "check", {}, {}},
        {"payroll", "employees", "list", {}},
        {"payroll", "employees", "add", employeeOptions()},
        {"payroll", "employees", "edit", employeeOptions() + QList<CliOption>{text("--code")}},
        {"payroll", "employees", "delete", {flagged("--yes")}},
        {"payroll", "month", {}, {number("--year"), number("--month"), flagged("--copy-previous")}},
        {"payroll", "set", {}, {number("--year"), number("--month"), text("--employee"),
                                text("--item"), text("--amount")}},
        {"payroll", "calc", {}, {number("--year"), number("--month")}},
        {"payroll", "sheet", {}, {number("--year"), number("--month"), text("--dept")}},
        {"payroll", "summary", {}, {number("--year"), number("--month")}},
        {"payroll", "payslips", {}, {number("--year"), number("--month"), text("--dept")}},
        {"payroll", "rules", "list", {}},
        {"payroll", "rules", "set", {text("--dept"), text("--formula"), text("--debit"),
                                     text("--credit")}},
        {"payroll", "rules", "delete", {flagged("--yes")}},
        {"payroll", "voucher", {}, {number("--year"), number("--month"), flagged("--save"),
                                    flagged("--no-merge")}},
        {"report", "list", {}, {}},
        {"report", "add", {}, {}},
        {"report", "rename", {}, {text("--code"), text("--name")}},
        {"report", "delete", {}, {flagged("--yes")}},
        {"report", "generate", {}, {number("--year"), text("--period")}},
        {"report", "show", {}, {text("--period")}},
        {"report", "export", {}, {text("--period"), text("--out")}},
        {"report", "ask", {}, {number("--year"), text("--period")}},
        {"assets", "categories", "list", {}},
        {"assets", "categories", "add", {}},
        {"assets", "categories", "delete", {flagged("--yes")}},
        {"assets", "methods", "list", {}},
        {"assets", "methods", "add", {text("--kind")}},
        {"assets", "methods", "delete", {flagged("--yes")}},
        {"assets", "states", "list", {}},
        {"assets", "states", "add", {text("--kind")}},
        {"assets", "states", "delete", {flagged("--yes")}},
        {"assets", "cards", "list", {}},
        {"assets", "cards", "show", {}},
        {"assets", "cards", "add", {text("--gzmc"), text("--lbbm"), text("--ggxh"), text("--bmbm"), text("--zjbm"), text("--zkbm"), text("--gzyz"), text("--ljzj"), text("--cfwz"), text("--rq"), text("--zjff"), text("--yjczl"), text("--yjyf"), text("--ytyf"), text("--dykm")}},
        {"assets", "cards", "edit", {text("--code"), text("--gzmc"), text("--lbbm"), text("--ggxh"), text("--bmbm"), text("--zjbm"), text("--zkbm"), text("--gzyz"), text("--ljzj"), text("--cfwz"), text("--rq"), text("--zjff"), text("--yjczl"), text("--yjyf"), text("--ytyf"), text("--dykm")}},
        {"assets", "cards", "delete", {flagged("--yes")}},
        {"assets", "depreciate", {}, {flagged("--yes")}},
        {"assets", "undepreciate", {}, {flagged("--yes")}},
        {"assets", "voucher", {}, {flagged("--save")}},
        {"assets", "reductions", {}, {}},
        {"assets", "reduce", {}, {text("--date"), text("--method"), text("--income"),
                                  text("--cost"), text("--remarks")}},
        {"assets", "unreduce", {}, {flagged("--yes")}},
        {"assets", "workload", {}, {text("--amount"), text("--month")}},
        {"assets", "query", {}, {text("--by"), text("--year"), text("--month"), text("--filter"),
                                 text("--from"), text("--to")}},

        // The families of printable lists are checked by the print group; each takes the
        // options of its condition dialog.
        {"print", AnyCommand, {}, {text("--out"), number("--template"), repeated("--var"),
                                   number("--level"), text("--czy"), text("--from"),
                                   text("--to"), number("--year"), number("--month"),
                                   number("--number"), text("--account"), text("--account-to"),
                                   flagged("--unposted"), flagged("--expanded"),
                                   text("--reviewed"), text("--posted"), number("--number-from"),
                                   number("--number-to"), flagged("--include-split"), text("--dept"),
                                   text("--project"), text("--filter"), text("--code")}},
    };
    // clang-format on
    return table;
}

// Usage errors from split set ExitUsage, while readConnection chooses its own status. On success
// `status` is left untouched and the parsed arguments are returned.
std::optional<CliArgs> CliArgs::parse(const QStringList &arguments, QString *error,
                                      ExitStatus *status)
{
    CliArgs args;
    if (!args.split(arguments, error)) {
        *status = ExitUsage;
        return std::nullopt;
    }
    if (!args.readConnection(error, status))
        return std::nullopt;
    return args;
}

// Options are taken from anywhere: a connection or login option wherever it stands, the
// command's own only after the command.
bool CliArgs::split(const QStringList &arguments, QString *error)
{
    QList<const CliCommand *> entries; // of the command, once it is known
    QStringList commandOptions;        // given to it; checked once its action is known
    for (qsizetype i = 1; i < arguments.size(); ++i) { // argument 0 is the program
        // readOption may advance `i` past a value it consumed, so the loop's own increment then
        // lands on the next unread item.
        const bool taken = isOption(arguments.at(i))
                               ? readOption(arguments, &i, entries, &commandOptions, error)
                               : readWord(arguments, i, &entries, error);
        if (!taken)
            return false;
    }
    // readWord fails at once on an unknown group or command, so an empty command here only means
    // the words ran out early.
    if (m_command.isEmpty()) {
        *error = UsageText;
        return false;
    }
    // A non-empty command means readWord already found entries for it, so checkAction can rely on
    // `entries` not being empty.
    return checkAction(entries, commandOptions, error);
}

// The group, the command, or a positional word after them.
bool CliArgs::readWord(const QStringList &arguments, qsizetype at,
                       QList<const CliCommand *> *entries, QString *error)
{
    // Once the command is set, every later word is positional, the action included. For "cashflow
    // codes add 1001 现金", the group is cashflow, the command is codes, and the positional words
    // are add, 1001 and 现金.
    const QString &word = arguments.at(at);
    if (!m_command.isEmpty()) {
        m_positional << word;
        return true;
    }
    if (m_group.isEmpty()) {
        m_group = word;
        if (isGroup(m_group))
            return true;
        *error = QStringLiteral("未知的命令组：%1").arg(m_group);
        return false;
    }
    // The command is stored before it is checked; on failure the parse stops anyway.
    m_command = word;
    *entries = entriesOf(m_group, m_command);
    if (!entries->isEmpty())
        return true;
    *error = QStringLiteral("未知的命令：%1 %2").arg(m_group, m_command);
    return false;
}

// The option at `*at` and its value: the next word, or what follows "=" in the same word (for
// values that themselves begin with "--").
bool CliArgs::readOption(const QStringList &arguments, qsizetype *at,
                         const QList<const CliCommand *> &entries, QStringList *commandOptions,
                         QString *error)
{
    auto fail = [error](const QString &why) {
        *error = why;
        return false;
    };
    const QString &item = arguments.at(*at);
    const qsizetype equals = item.indexOf(u'=');
    const QString name = equals < 0 ? item : item.left(equals);
    const CliOption *option = findOption(globalOptions(), name);
    // Once the command is known, each non-global name is recorded even if no action of the command
    // knows it, so checkAction can test it against the chosen action; an unknown name still fails
    // below first.
    if (!option && !entries.isEmpty()) {
        option = findOption(entries, name);
        *commandOptions << name;
    }
    // Before the command, the entries are empty, so only global names are found here.
    if (!option && entries.isEmpty() && anyCommandKnows(name))
        return fail(QStringLiteral("选项 %1 须写在命令之后").arg(name));
    if (!option)
        return fail(QStringLiteral("未知的选项：%1").arg(name));
    // A flag counts as given once it is in m_flags, so "--yes --yes" fails here like a repeated
    // text option.
    const bool again = m_flags.contains(name) || m_values.contains(name);
    if (again && option->kind != Kind::Repeated)
        return fail(QStringLiteral("选项 %1 只能给一次").arg(name));
    // The flag is recorded before the "=" check; on that failure the whole parse is abandoned, so
    // the stray entry is never read.
    if (option->kind == Kind::Flag) {
        m_flags.insert(name);
        return equals < 0 || fail(QStringLiteral("选项 %1 不带取值").arg(name));
    }
    QString value;
    // An "=" value may be empty ("--name=" gives ""). A separate value word must not start with
    // "--", so "--from --to 3" fails as a missing value for --from.
    if (equals >= 0)
        value = item.mid(equals + 1);
    else if (*at + 1 < arguments.size() && !isOption(arguments.at(*at + 1)))
        value = arguments.at(++*at);
    else
        return fail(QStringLiteral("选项 %1 缺少取值").arg(name));
    // Only number options are checked: "--year 2024x" fails here, while "--to 2024x" passes for a
    // text --to.
    bool whole = true;
    if (option->kind == Kind::Number)
        value.toInt(&whole);
    if (!whole)
        return fail(QStringLiteral("选项 %1 须为整数：%2").arg(name, value));
    // Appended rather than replaced, so a repeated option keeps every value in order; option()
    // returns the first and values() returns all.
    m_values[name] << value;
    return true;
}

// A command with actions: the action is the first word after it, and only that action's
// options count.
bool CliArgs::checkAction(const QList<const CliCommand *> &entries,
                          const QStringList &commandOptions, QString *error) const
{
    // All entries of one command share the same form, so the first one decides. For a command
    // without actions, readOption's lookup already covered every name, print's wildcard entry
    // included.
    if (entries.first()->action.isEmpty())
        return true;
    // With no positional word the action is empty, which matches no entry and is reported as an
    // unknown command.
    const QString action = m_positional.value(0);
    const auto named = [&action](const CliCommand *entry) { return entry->action == action; };
    const auto chosen = std::find_if(entries.cbegin(), entries.cend(), named);
    if (chosen == entries.cend()) {
        *error = QStringLiteral("未知的命令：%1 %2 %3").arg(m_group, m_command, action);
        return false;
    }
    // Options were first accepted if any action knew them. Here "cashflow codes list --direction
    // 流入" fails, because --direction belongs to add and edit but not to list.
    for (const QString &name : commandOptions) {
        if (!findOption((*chosen)->options, name)) {
            *error = QStringLiteral("未知的选项：%1").arg(name);
            return false;
        }
    }
    return true;
}

// The provider name and the server address are checked first and fail with ExitUsage. After that,
// a bad home folder or an unreadable settings file fails with ExitFailure.
bool CliArgs::readConnection(QString *error, ExitStatus *status)
{
    auto fail = [&](const QString &why, ExitStatus exit) {
        *error = why;
        *status = exit;
        return false;
    };
    // Defaults to sqlite when --provider is absent. The name is validated even when no connection
    // option is given and the stored settings are used instead.
    const QString providerName =
        option(QStringLiteral("--provider")).value_or(QStringLiteral("sqlite"));
    const std::optional<Provider> provider = ConnectionSettings::providerFromName(providerName);
    if (!provider)
        return fail(QStringLiteral("不支持的数据库类型：%1").arg(providerName), ExitUsage);
    std::optional<ServerAddress> server;
    if (const std::optional<QString> text = option(QStringLiteral("--server"))) {
        server = ServerAddress::parse(*text);
        if (!server)
            return fail(QStringLiteral("服务器地址无效：%1").arg(*text), ExitUsage);
    }

    // When --home is absent, an empty string is passed to resolve; only a given, non-empty --home
    // is required to exist as a directory.
    const std::optional<QString> homeOption = option(QStringLiteral("--home"));
    m_home = HomeFolder::resolve(homeOption.value_or(QString()));
    // A mistyped --home would otherwise become a new, empty home with books of its own.
    if (homeOption && !homeOption->isEmpty() && !QFileInfo(m_home).isDir())
        return fail(QStringLiteral("主目录不存在：%1").arg(m_home), ExitFailure);
    // The current home is set before the settings file is read, and stays set even if that read
    // fails below.
    HomeFolder::setCurrent(m_home);
    // Any one of the five connection options, as a value or a flag, switches to settings from the
    // command line. For example, "--user sa" alone gives sqlite, the default port and no server.
    const bool connectionGiven = std::any_of(
        ConnectionOptions.cbegin(), ConnectionOptions.cend(),
        [this](const QString &name) { return m_values.contains(name) || m_flags.contains(name); });
    // Here the command line supplies no connection details at all, so the stored settings replace
    // m_settings entirely, including the provider.
    if (!connectionGiven) {
        // Without connection options, the settings file of the home folder, as the program.
        const Result<ConnectionSettings> stored =
            DbServerSettings::read(m_home).connectionSettings(m_home);
        if (!stored)
            return fail(stored.message(), ExitFailure);
        m_settings = stored.value();
        return true;
    }
    // Fields not assigned below keep the defaults m_settings was constructed with.
    m_settings.provider = *provider;
    m_settings.dataFolder = HomeFolder::dataFolder(m_home);
    m_settings.integrated = flag(QStringLiteral("--integrated"));
    if (server) {
        m_settings.server = server->host;
        // The port changes only when the --server text carried one; otherwise the default port
        // stays.
        m_settings.port = server->port.value_or(m_settings.port);
    }
    // Missing --user or --db-password gives an empty string rather than keeping any earlier value.
    m_settings.user = option(QStringLiteral("--user")).value_or(QString());
    m_settings.password = option(QStringLiteral("--db-password")).value_or(QString());
    return true;
}

// Scans the raw arguments without validating them and returns the first non-option word, or an
// empty string. Only global options are known here, so a global text option's next word is skipped
// as its value, while "--home=x" skips nothing. A command option placed before the group would
// have its value returned instead, as in "--year 2024 ledger", which returns 2024.
QString CliArgs::groupOf(const QStringList &arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &item = arguments.at(i);
        if (!isOption(item))
            return item;
        const CliOption *option = findOption(globalOptions(), item);
        if (option && option->kind != Kind::Flag)
            ++i; // its value
    }
    return {};
}

// Returns only the first value, which suits single-value options; a repeated option needs
// values(). The list is never empty, because entries are created only by appending at readOption.
std::optional<QString> CliArgs::option(const QString &name) const
{
    const auto it = m_values.constFind(name);
    if (it == m_values.constEnd())
        return std::nullopt;
    return it->first();
}

// An absent option gives an empty list.
QStringList CliArgs::values(const QString &name) const
{
    return m_values.value(name);
}

// True only if the flag appeared; flags never carry values.
bool CliArgs::flag(const QString &name) const
{
    return m_flags.contains(name);
}
