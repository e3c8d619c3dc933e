/*
 * Runs the `lanx-cli accounts` commands (list, add, edit, delete, import) on the chart of the
 * logged-in set. runAccountsCommand rejects an unknown command name before logging in with the
 * master-data right, then dispatches. Add and import share addOne: it builds a draft through
 * ChartOfAccounts, applies the options, checks the currency and the ERP code, saves the account
 * and lets the parent take the new sub-account. Import parses every CSV record first, then adds
 * the records shortest code first and commits only once every line has been added. Malformed input
 * ends in ExitUsage, refusals by the chart's rules in ExitRefused.
 */
#include "cli/accountscommands.h"

#include "cli/clisession.h"
#include "core/common/csvreader.h"
#include "core/db/dberror.h"
#include "core/db/transaction.h"
#include "core/masterdata/chartofaccounts.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>

namespace {

// The right checked by session.logIn before any command runs.
constexpr int MasterDataRight = 13; // 帐务基础资料

const QString NoSuchAccount = QStringLiteral("科目不存在：");
const QString NoSuchCurrency = QStringLiteral("外币种类不存在：");
const QString OwnSegmentOnly = QStringLiteral("只能修改本级科目编码");
const QString ParentHasNoErpCode = QStringLiteral("汇总科目不能设置对应ERP科目编码");

// Every malformed command line ends here with the command's synopsis and ExitUsage.
int usage(QTextStream &err, const char *synopsis)
{
    err << "用法：lanx-cli accounts " << synopsis << '\n';
    return ExitUsage;
}

// Used when the input is well formed but the chart's rules refuse it.
int refused(QTextStream &err, const QString &message)
{
    err << message << '\n';
    return ExitRefused;
}

// "1"/"0", "yes"/"no"; nothing for anything else.
std::optional<int> switchValue(const QString &text)
{
    if (text == QLatin1String("1") || text == QLatin1String("yes"))
        return 1;
    if (text == QLatin1String("0") || text == QLatin1String("no"))
        return 0;
    return std::nullopt;
}

// "借" gives 1 and "贷" gives 0; callers treat anything else as a usage error.
std::optional<int> directionValue(const QString &text)
{
    if (text == QStringLiteral("借"))
        return 1;
    if (text == QStringLiteral("贷"))
        return 0;
    return std::nullopt;
}

void printHeader(QTextStream &out)
{
    // The column order must match the fields that printAccount writes, tab-separated.
    out << "itembm\titemmc\tzl\tjhd\tbmhs\txmhs\twbhs\twbmc\txjyh\txjll\tljzj\tkmjc\terpKmcode\n";
}

void printAccount(QTextStream &out, const AccountRecord &a)
{
    out << a.itembm << '\t' << a.itemmc << '\t' << a.zl << '\t' << a.jhd << '\t' << a.bmhs << '\t'
        << a.xmhs << '\t' << a.wbhs << '\t' << a.wbmc << '\t' << a.xjyh << '\t' << a.xjll << '\t'
        << a.ljzj << '\t' << a.kmjc << '\t' << a.erpKmcode << '\n';
}

// Built anew on each call, so a chart taken after a save sees the new account (see 599).
ChartOfAccounts chartOf(const CliSession &session)
{
    return ChartOfAccounts(session.set(), CodeLevels::fromBooks(session.books()));
}

// An ERP code may map one account only; the screens hold the user until it does.
std::optional<QString> erpCodeTaken(const CliSession &session, const QString &erpCode,
                                    const QString &ownCode)
{
    // An empty ERP code never conflicts. ownCode skips the account being edited, so it can keep
    // its own mapping; add passes an empty code.
    if (erpCode.isEmpty())
        return std::nullopt;
    for (const AccountRecord &account : chartOf(session).upToLevel(CodeLevels::MaxLevel)) {
        if (account.erpKmcode == erpCode && account.itembm != ownCode)
            return ChartOfAccounts::duplicateErpMessage({erpCode});
    }
    return std::nullopt;
}

int listAccounts(CliSession &session, const CliArgs &args, QTextStream &out, QTextStream &err)
{
    bool ok = true;
    // The level defaults to 6; a non-number, or a number outside 1..MaxLevel, gives the usage
    // text.
    const int level = args.option("--level").value_or(QStringLiteral("6")).toInt(&ok);
    if (!ok || level < 1 || level > CodeLevels::MaxLevel)
        return usage(err, "list [--level 1..6]");
    printHeader(out);
    for (const AccountRecord &account : chartOf(session).upToLevel(level))
        printAccount(out, account);
    return ExitOk;
}

// An account as `accounts add` takes it: the code, the name and the options' values.
struct NewAccount
{
    QString code;
    QString name;
    // An empty optional means the option was not given; an empty erpCode means no mapping.
    std::optional<QString> category;
    std::optional<QString> direction;
    std::optional<QString> currency;
    QString erpCode;
    bool dept = false;
    bool project = false;
    bool cash = false;
    bool cashflow = false;
};

const char *const AddSynopsis =
    "add 科目编码 科目名称 [--category 1..5] [--direction 借|贷] [--dept] "
    "[--project] [--currency 币种] [--cash] [--cashflow] [--erp 编码] "
    "[--yes]";

// Adds one account with the checks and messages of the screen; `place` goes before a message
// (the line of an import). Returns the exit status.
int addOne(CliSession &session, const NewAccount &input, bool yes, const QString &place,
           QTextStream &err, QString *added)
{
    // Both helpers put `place` before the message, so import errors name their line, e.g. "第3行：".
    const auto usageHere = [&](const char *synopsis) {
        err << place;
        return usage(err, synopsis);
    };
    const auto refusedHere = [&](const QString &message) { return refused(err, place + message); };
    const ChartOfAccounts chart = chartOf(session);

    // A level-1 account is of the category its first digit names, unless told otherwise; a
    // sub-account is of its parent's.
    const int category = input.category ? input.category->toInt() : input.code.left(1).toInt();
    // Refuses with the chart's own message when no draft can be made for the code.
    const Result<ChartOfAccounts::Draft> prepared = chart.draftForCode(input.code, category);
    if (!prepared)
        return refusedHere(prepared.message());
    ChartOfAccounts::Draft draft = prepared.value();
    // A category outside 1..5, whether given or derived from the code, is reported as a usage
    // error.
    if (draft.account.zl < 1 || draft.account.zl > 5)
        return usageHere(AddSynopsis);
    // A given category that differs from the draft's means the code is a sub-account whose
    // category comes from its parent.
    if (input.category && draft.account.zl != category)
        return usageHere("add：下级科目的类别与上级科目相同，不能另行指定");

    AccountRecord &account = draft.account;
    account.itemmc = input.name;
    if (input.direction) {
        const std::optional<int> jhd = directionValue(*input.direction);
        if (!jhd)
            return usageHere(AddSynopsis);
        account.jhd = *jhd;
    }
    // Switches that were not given are set to 0, not left at the draft's values.
    account.bmhs = input.dept ? 1 : 0;
    account.xmhs = input.project ? 1 : 0;
    account.xjyh = input.cash ? 1 : 0;
    account.xjll = input.cashflow ? 1 : 0;
    // A currency must be one the chart knows; naming one turns on wbhs.
    if (input.currency) {
        if (!chart.currencies().contains(*input.currency))
            return refusedHere(NoSuchCurrency + *input.currency);
        account.wbhs = 1;
        account.wbmc = *input.currency;
    }
    account.erpKmcode = input.erpCode;
    if (const std::optional<QString> taken = erpCodeTaken(session, account.erpKmcode, QString()))
        return refusedHere(*taken);

    // Under an account with voucher lines the screen asks twice before it goes on.
    const bool parentUsed = !draft.parentCode.isEmpty() && chart.hasVoucherLines(draft.parentCode);
    // --yes stands for the screen's two confirmations; without it the command stops with the
    // warning.
    if (parentUsed && !yes)
        return refusedHere(ChartOfAccounts::UsedParentWarning);

    // Saved under the books' current year.
    const Result<AccountRecord> saved = chart.save(draft, session.books().curYear);
    if (!saved)
        return refusedHere(saved.message());
    if (!draft.parentCode.isEmpty()) {
        try {
            // A database error is rethrown when the parent has no voucher lines. When it does, the
            // error is reported with MoveFailed and the command exits with ExitFailure.
            chart.adoptSubAccount(draft.parentCode, parentUsed);
        } catch (const DbError &error) {
            if (!parentUsed)
                throw;
            err << place << ChartOfAccounts::MoveFailed << '\n' << error.message() << '\n';
            return ExitFailure;
        }
    }
    *added = saved->itembm;
    return ExitOk;
}

int addAccount(CliSession &session, const CliArgs &args, QTextStream &out, QTextStream &err)
{
    // The code and the name are the only positional arguments; everything else comes as options.
    if (args.positional().size() != 2)
        return usage(err, AddSynopsis);
    NewAccount input;
    input.code = args.positional().at(0);
    input.name = args.positional().at(1);
    input.category = args.option("--category");
    input.direction = args.option("--direction");
    input.currency = args.option("--currency");
    input.erpCode = args.option("--erp").value_or(QString());
    input.dept = args.flag("--dept");
    input.project = args.flag("--project");
    input.cash = args.flag("--cash");
    input.cashflow = args.flag("--cashflow");
    QString added;
    // A single add has no place to put before its messages.
    if (const int status = addOne(session, input, args.flag("--yes"), {}, err, &added);
        status != ExitOk)
        return status;
    printHeader(out);
    // Reads the account back through a fresh chart, so the printed row is what was stored.
    printAccount(out, *chartOf(session).find(added));
    return ExitOk;
}

// One account of an import file: "科目编码,科目名称,类别,方向,部门,项目,外币,现金,现金流量,ERP编码",
// the columns after the name optional and empty for "not given"; the switches 1/0 or yes/no.
// Returns the reason when a field is not acceptable.
QString parseAccount(const QStringList &fields, NewAccount *account)
{
    // Fewer than 2 or more than 10 fields, e.g. a line holding only a code, is refused with the
    // expected layout.
    if (fields.size() < 2 || fields.size() > 10)
        return QStringLiteral("须有2到10个字段：科目编码,科目名称[,类别,方向,部门,项目,外币,"
                              "现金,现金流量,ERP编码]");
    // fields.value gives an empty string past the end, so missing trailing columns count as not
    // given, the same as blank ones.
    const auto given = [&fields](int index) -> std::optional<QString> {
        const QString value = fields.value(index).trimmed();
        return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
    };
    // The code is trimmed; the name is kept exactly as written.
    account->code = fields.at(0).trimmed();
    account->name = fields.at(1);
    account->category = given(2);
    account->direction = given(3);
    account->currency = given(6);
    account->erpCode = given(9).value_or(QString());
    // Maps columns 4, 5, 7 and 8 to NewAccount's switches; a blank column leaves the switch false.
    const std::pair<int, bool NewAccount::*> switches[] = {
        {4, &NewAccount::dept},
        {5, &NewAccount::project},
        {7, &NewAccount::cash},
        {8, &NewAccount::cashflow},
    };
    for (const auto &[index, field] : switches) {
        if (const std::optional<QString> text = given(index)) {
            const std::optional<int> on = switchValue(*text);
            if (!on)
                return QStringLiteral("开关须为1或0：%1").arg(*text);
            account->*field = *on == 1;
        }
    }
    return {};
}

// Every account of a CSV file, in one transaction or none of them. The file may list them in any
// order: they are added parents first (a parent's code is a prefix of its sub-accounts', so it
// sorts before them by length). An optional header line is one whose code is not digits.
int importAccounts(CliSession &session, const CliArgs &args, QTextStream &out, QTextStream &err)
{
    if (args.positional().size() != 1)
        return usage(err, "import 文件 [--yes]");
    QFile file(args.positional().first());
    if (!file.open(QIODevice::ReadOnly)) {
        err << "无法打开文件：" << args.positional().first() << '\n';
        return ExitFailure;
    }
    QList<std::pair<int, NewAccount>> accounts; // with the line each came from
    CsvReader reader(&file);
    CsvReader::Record record;
    // `first` is cleared after every record, including a skipped blank one, so only the very first
    // record can be taken as a header.
    for (bool first = true; reader.next(record); first = false) {
        if (record.fields.size() == 1 && record.fields.first().trimmed().isEmpty())
            continue; // a blank line
        static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
        if (first && !digits.match(record.fields.first().trimmed()).hasMatch())
            continue; // the header line
        NewAccount account;
        if (const QString problem = parseAccount(record.fields, &account); !problem.isEmpty()) {
            err << QStringLiteral("第%1行：").arg(record.line) << problem << '\n';
            return ExitUsage;
        }
        accounts.append({record.line, account});
    }
    // A reader error found after the loop fails the import before anything is written.
    if (!reader.error().isEmpty()) {
        err << reader.error() << '\n';
        return ExitUsage;
    }
    // A stable sort keeps file order among codes of the same length, and "1001" goes ahead of
    // "1001001".
    std::stable_sort(accounts.begin(), accounts.end(), [](const auto &a, const auto &b) {
        return a.second.code.size() < b.second.code.size();
    });
    // The transaction runs on the set's connection; a return at the first failing line leaves it
    // uncommitted.
    Transaction transaction(session.set());
    QString added;
    for (const auto &[line, account] : std::as_const(accounts)) {
        // addOne builds a new chart for each account, so later lines see the parents added earlier
        // in the same transaction.
        const int status = addOne(session, account, args.flag("--yes"),
                                  QStringLiteral("第%1行：").arg(line), err, &added);
        if (status != ExitOk)
            return status;
    }
    transaction.commit();
    // Prints the number of accounts added under an "accounts" header line.
    out << "accounts\n" << accounts.size() << '\n';
    return ExitOk;
}

int editAccount(CliSession &session, const CliArgs &args, QTextStream &out, QTextStream &err)
{
    const char *synopsis = "edit 科目编码 [--name 名称] [--code 新编码] [--direction 借|贷] "
                           "[--dept 1|0] [--project 1|0] [--currency 币种|\"\"] [--cash 1|0] "
                           "[--cashflow 1|0] [--erp 编码]";
    if (args.positional().size() != 1)
        return usage(err, synopsis);
    const ChartOfAccounts chart = chartOf(session);
    const QString code = args.positional().first();
    const std::optional<AccountRecord> stored = chart.find(code);
    if (!stored)
        return refused(err, NoSuchAccount + code);
    ChartOfAccounts::Draft draft = chart.draftFor(*stored);
    AccountRecord &account = draft.account;
    // A parent carries no ERP mapping.
    const bool parent = chart.hasSubAccounts(code);
    if (parent)
        account.erpKmcode.clear();

    if (const std::optional<QString> newCode = args.option("--code")) {
        // The new code must keep the parent's prefix; e.g. parent "1001" with new code "1001005"
        // gives segment "005". A level-1 account has an empty prefix, so its whole new code
        // becomes the segment.
        if (!newCode->startsWith(draft.parentCode))
            return refused(err, OwnSegmentOnly);
        draft.segment = newCode->mid(draft.parentCode.size());
    }
    if (const std::optional<QString> name = args.option("--name"))
        account.itemmc = *name;
    if (const std::optional<QString> direction = args.option("--direction")) {
        const std::optional<int> jhd = directionValue(*direction);
        if (!jhd)
            return usage(err, synopsis);
        account.jhd = *jhd;
    }
    const std::pair<const char *, int AccountRecord::*> switches[] = {
        {"--dept", &AccountRecord::bmhs},
        {"--project", &AccountRecord::xmhs},
        {"--cash", &AccountRecord::xjyh},
        {"--cashflow", &AccountRecord::xjll},
    };
    for (const auto &[option, field] : switches) {
        // Unlike import, the value is stored as the 1 or 0 itself.
        if (const std::optional<QString> text = args.option(option)) {
            const std::optional<int> on = switchValue(*text);
            if (!on)
                return usage(err, synopsis);
            account.*field = *on;
        }
    }
    if (const std::optional<QString> currency = args.option("--currency")) {
        if (!currency->isEmpty() && !chart.currencies().contains(*currency))
            return refused(err, NoSuchCurrency + *currency);
        // An empty --currency turns foreign-currency use off and clears the currency name.
        account.wbhs = currency->isEmpty() ? 0 : 1;
        account.wbmc = *currency;
    }
    if (const std::optional<QString> erp = args.option("--erp")) {
        if (parent && !erp->isEmpty())
            return refused(err, ParentHasNoErpCode);
        account.erpKmcode = *erp;
    }
    // Checked even without --erp, against every other account's mapping.
    if (const std::optional<QString> taken = erpCodeTaken(session, account.erpKmcode, code))
        return refused(err, *taken);

    const Result<AccountRecord> saved = chart.save(draft, session.books().curYear);
    if (!saved)
        return refused(err, saved.message());
    printHeader(out);
    printAccount(out, saved.value());
    return ExitOk;
}

int deleteAccount(CliSession &session, const CliArgs &args, QTextStream &out, QTextStream &err)
{
    if (args.positional().size() != 1)
        return usage(err, "delete 科目编码 [--yes]");
    const ChartOfAccounts chart = chartOf(session);
    const QString code = args.positional().first();
    if (!chart.find(code))
        return refused(err, NoSuchAccount + code);
    // The rules are checked before the confirmation, so a refusal shows even without --yes.
    if (const Status allowed = chart.checkDeletion(code); !allowed)
        return refused(err, allowed.message());
    if (!args.flag("--yes"))
        return refused(err, ChartOfAccounts::ConfirmDeletion);
    if (const Status removed = chart.remove(code); !removed)
        return refused(err, removed.message());
    // Prints the deleted code under an "itembm" header line.
    out << "itembm\n" << code << '\n';
    return ExitOk;
}

} // namespace

int runAccountsCommand(const CliArgs &args, QTextStream &out, QTextStream &err)
{
    const QString &command = args.command();
    const bool known = command == QLatin1String("list") || command == QLatin1String("add")
                       || command == QLatin1String("edit") || command == QLatin1String("delete")
                       || command == QLatin1String("import");
    // An unknown name fails here without logging in.
    if (!known) {
        err << "未知的命令：accounts " << command << '\n';
        return ExitUsage;
    }
    CliSession session(args);
    if (const int status = session.logIn(err, MasterDataRight); status != ExitOk)
        return status;
    if (command == QLatin1String("list"))
        return listAccounts(session, args, out, err);
    if (command == QLatin1String("add"))
        return addAccount(session, args, out, err);
    if (command == QLatin1String("edit"))
        return editAccount(session, args, out, err);
    if (command == QLatin1String("import"))
        return importAccounts(session, args, out, err);
    // The only command left after the checks above is delete.
    return deleteAccount(session, args, out, err);
}
