/*
 * Runs `openings set|list|check` for one year of account opening balances through OpeningBalances.
 * The command word is checked first, then the session logs in with the master-data right, then the
 * year is resolved from --year or the current year. Each command writes the screen's usage-log
 * text before it works on the set. Rows print as TSV under one shared header. Core refusals go to
 * standard error with ExitRefused, and malformed options give the usage text with ExitUsage.
 */
#include "cli/openingscommands.h"

#include "core/context/appcontext.h"
#include "core/context/syspublic.h"
#include "cli/clisession.h"
#include "core/masterdata/openingbalances.h"

using namespace OpeningBalances;

namespace {

// This is the single right that logIn checks for all three openings commands.
constexpr int MasterDataRight = 13; // 帐务基础资料
// What the menu entry 科目年初数据 writes to the usage log.
const QString OpenedLogText = QStringLiteral("进入年期初数据");

int usage(QTextStream &err)
{
    err << "用法：lanx-cli openings set 科目编码 [--ncye 金额] [--ljjf 金额] [--ljdf 金额] "
           "[--year 年份] | list [--year 年份] | check [--year 年份]\n";
    return ExitUsage;
}

// A refusal from the core is kept apart from a usage error by its own exit status, ExitRefused.
int refused(const QString &message, QTextStream &err)
{
    err << message << '\n';
    return ExitRefused;
}

// The year of --year, the current year without it; nothing when it is no number.
std::optional<int> chosenYear(const CliArgs &args)
{
    const std::optional<QString> text = args.option(QStringLiteral("--year"));
    if (!text)
        return AppContext.CurYear;
    bool ok = false;
    const int year = text->toInt(&ok);
    return ok ? std::optional<int>(year) : std::nullopt;
}

void printHeader(QTextStream &out)
{
    // The qcye column is not a stored field; printRow derives it from the row.
    out << "kjnf\titembm\titemmc\tjhd\tncye\tljjf\tljdf\tqcye\n";
}

void printRow(QTextStream &out, int year, const Row &row)
{
    // Amounts print in fixed notation through toFixed, and the last column comes from
    // Row::opening() rather than a stored value.
    out << year << '\t' << row.itembm << '\t' << row.itemmc << '\t' << row.jhd << '\t'
        << row.ncye.toFixed() << '\t' << row.ljjf.toFixed() << '\t' << row.ljdf.toFixed() << '\t'
        << row.opening().toFixed() << '\n';
}

// The amount of the option, if given; false when it is given but no amount.
bool readAmount(const CliArgs &args, const char *option, std::optional<Money> *amount)
{
    // If the option is absent, *amount stays empty and the call succeeds, so set receives no value
    // for that amount.
    const std::optional<QString> text = args.option(QString::fromLatin1(option));
    if (!text)
        return true;
    *amount = Money::parse(*text);
    return amount->has_value();
}

int setOpening(CliSession &session, const CliArgs &args, int year, QTextStream &out,
               QTextStream &err)
{
    const QStringList codes = args.positional();
    for (const char *option : {"--ncye", "--ljjf", "--ljdf"}) {
        // The range is checked before parsing, so an amount that is too large gets Money's own
        // message instead of the general usage text. A missing option is checked as an empty
        // string.
        if (Money::isOutOfRange(args.option(QString::fromLatin1(option)).value_or(QString()))) {
            err << Money::outOfRangeMessage() << '\n';
            return ExitUsage;
        }
    }
    Amounts amounts;
    // The command needs exactly one positional account code, and every given amount must parse.
    if (codes.size() != 1 || !readAmount(args, "--ncye", &amounts.ncye)
        || !readAmount(args, "--ljjf", &amounts.ljjf) || !readAmount(args, "--ljdf", &amounts.ljdf))
        return usage(err);
    // The log text is written once the arguments are accepted, before set runs, so a refused write
    // is logged as well.
    WriteOpLog(OpenedLogText);
    const Result<Row> written =
        set(session.set(), Period::fromBooks(session.books()), year, codes.first(), amounts);
    if (!written)
        return refused(written.message(), err);
    printHeader(out);
    printRow(out, year, written.value());
    return ExitOk;
}

int listOpenings(CliSession &session, int year, QTextStream &out, QTextStream &err)
{
    WriteOpLog(OpenedLogText);
    // chooseYear decides whether this year may be viewed under the open books. Only its success is
    // used.
    const Result<Access> access = chooseYear(Period::fromBooks(session.books()), year);
    if (!access)
        return refused(access.message(), err);
    printHeader(out);
    for (const Row &row : load(session.set(), year))
        printRow(out, year, row);
    return ExitOk;
}

int checkOpenings(CliSession &session, int year, QTextStream &out, QTextStream &err)
{
    WriteOpLog(OpenedLogText);
    const Result<Access> access = chooseYear(Period::fromBooks(session.books()), year);
    if (!access)
        return refused(access.message(), err);
    // Only ParentMismatch and Unbalanced are refusals. Any other outcome that carries a message
    // prints it to standard output and still exits with ExitOk.
    const Check result = check(load(session.set(), year), CodeLevels::fromBooks(session.books()));
    if (result.outcome == Check::ParentMismatch || result.outcome == Check::Unbalanced)
        return refused(result.message, err);
    if (!result.message.isEmpty())
        out << result.message << '\n';
    return ExitOk;
}

} // namespace

int runOpeningsCommand(const CliArgs &args, QTextStream &out, QTextStream &err)
{
    // An unknown command is rejected before a CliSession exists, so it never logs in.
    const QString &command = args.command();
    if (command != QLatin1String("set") && command != QLatin1String("list")
        && command != QLatin1String("check")) {
        err << "未知的命令：openings " << command << '\n';
        return ExitUsage;
    }
    CliSession session(args);
    if (const int status = session.logIn(err, MasterDataRight); status != ExitOk)
        return status;
    // The year is parsed after login, so a bad --year is reported only after the login has
    // succeeded.
    const std::optional<int> year = chosenYear(args);
    if (!year)
        return usage(err);
    if (command == QLatin1String("set"))
        return setOpening(session, args, *year, out, err);
    if (command == QLatin1String("list"))
        return listOpenings(session, *year, out, err);
    return checkOpenings(session, *year, out, err);
}
