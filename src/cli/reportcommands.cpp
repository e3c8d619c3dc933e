/*
 * Runs the report subcommands: the word count of the command is checked, the operator logs in with
 * the statements right, and the shipped statements missing from the home folder are installed
 * before anything else runs. list, add, rename and delete edit the report list in the open set.
 * generate builds a statement for a year and period, and show prints a sheet already generated for
 * a code and period as tab-separated rows. ask evaluates one formula against the open set. Every
 * failure writes its message to err and ends as ExitUsage or ExitRefused.
 */
#include "cli/reportcommands.h"

#include "cli/clisession.h"
#include "cli/rowsource.h"
#include "core/context/syspublic.h"
#include "core/reports/askformula.h"
#include "core/reports/reportlist.h"
#include "core/reports/shippedstatements.h"
#include "core/reports/statementbook.h"

namespace {

// The right that every report subcommand asks of the login, passed to CliSession::logIn.
constexpr int ReportRight = 17; // 会计报表管理

int usage(QTextStream &err)
{
    err << "用法：lanx-cli report list | add 编码 名称 | rename 编码 --code 新编码 --name 名称 | "
           "delete 编码 --yes\n"
           "      lanx-cli report generate 编码 --year 年 --period 期间\n"
           "      lanx-cli report show 编码 --period 期间\n"
           "      lanx-cli report ask \"公式\" --year 年 --period 期间\n"
           "期间：1月…12月、一季度…四季度、上半年、下半年、全年\n";
    return ExitUsage;
}

int refused(const QString &message, QTextStream &err)
{
    err << message << '\n';
    return ExitRefused;
}

// An absent --period becomes an empty label for ReportPeriod::ofLabel. When ofLabel yields
// nothing, the label is written to err and the empty optional goes back, and callers then print
// the usage text.
std::optional<AskFormula::ReportPeriod> periodOption(const CliArgs &args, QTextStream &err)
{
    const QString label = args.option(QStringLiteral("--period")).value_or(QString());
    const auto period = AskFormula::ReportPeriod::ofLabel(label);
    if (!period)
        err << QStringLiteral("期间不正确：%1").arg(label) << '\n';
    return period;
}

// One line of a sheet's values: blanks for tabs and line breaks, so that each cell stays one field.
QString field(const QString &text)
{
    QString value = text;
    // Carriage returns are replaced as well, so a CRLF inside a cell cannot split one sheet row
    // over two output lines.
    value.replace(u'\t', u' ').replace(u'\n', u' ').replace(u'\r', u' ');
    return value;
}

int show(const CliArgs &args, const QString &code, QTextStream &out, QTextStream &err)
{
    const auto period = periodOption(args, err);
    if (!period)
        return usage(err);
    // Only reads a stored result, looked up by code and period label alone; no year is asked and
    // nothing is generated here.
    const auto sheet = StatementBook::generatedSheet(args.home(), code, period->label);
    if (!sheet)
        return refused(sheet.message(), err);
    const Sheet::Range range = sheet->sheet.usedRange();
    // The isEmpty test keeps an empty used range from printing anything, whatever its bounds hold.
    // Every row prints each column of the range, with an empty field where no cell exists, so the
    // columns line up: columns 2..4 give three fields per line even when column 3 has no cell.
    for (int row = range.firstRow; !range.isEmpty() && row <= range.lastRow; ++row) {
        QStringList fields;
        for (int column = range.firstColumn; column <= range.lastColumn; ++column) {
            const Sheet::Cell *cell = sheet->sheet.cell(row, column);
            fields << (cell ? field(cell->text()) : QString());
        }
        out << fields.join(u'\t') << '\n';
    }
    return ExitOk;
}

int generate(CliSession &session, const CliArgs &args, const QString &code, QTextStream &out,
             QTextStream &err)
{
    // The year must lie in 1900..2050 and has no fallback, so an absent --year writes its own
    // message. Both options are read before the test, so both errors reach err in one run.
    const std::optional<int> year =
        wholeNumber(args, QStringLiteral("--year"), 1900, 2050, {}, err);
    const auto period = periodOption(args, err);
    if (!year || !period)
        return usage(err);
    // The request carries the code, year, period and the name of the open set from the logged-in
    // books.
    const Status generated = StatementBook::generate(
        session.set(), args.home(), {code, *year, *period, session.books().set.name});
    if (!generated)
        return refused(generated.message(), err);
    // Generated is a message constant; trimmed drops its surrounding whitespace so exactly one
    // line is written.
    out << StatementBook::Generated.trimmed() << '\n';
    return ExitOk;
}

int ask(CliSession &session, const CliArgs &args, const QString &formula, QTextStream &out,
        QTextStream &err)
{
    const std::optional<int> year =
        wholeNumber(args, QStringLiteral("--year"), 1900, 2050, {}, err);
    const auto period = periodOption(args, err);
    if (!year || !period)
        return usage(err);
    // The formula is trimmed and its ASCII letters upper-cased before evaluation, and the same
    // text appears in the error message.
    const QString text = AskFormula::asciiUpper(formula.trimmed());
    const auto value =
        AskFormula::evaluateCell({session.set(), *year, *period, session.books().set.name}, text);
    if (!value)
        return refused(QStringLiteral("公式错误 %1").arg(text), err);
    out << value->text << '\n';
    return ExitOk;
}

} // namespace

int runReportCommand(const CliArgs &args, QTextStream &out, QTextStream &err)
{
    const QString &command = args.command();
    const QStringList words = args.positional();
    const QStringList commands = {QStringLiteral("list"),     QStringLiteral("add"),
                                  QStringLiteral("rename"),   QStringLiteral("delete"),
                                  QStringLiteral("generate"), QStringLiteral("show"),
                                  QStringLiteral("ask")};
    // The expected number of positional words: none for list, code and name for add, and one for
    // every other command (the code, or the formula for ask). 'report add 01 名称' has two words and
    // passes; 'report show' with no code gets the usage text.
    const int wanted = command == QLatin1String("list")  ? 0
                       : command == QLatin1String("add") ? 2
                                                         : 1;
    // Checked before the login, so a malformed command never opens the set.
    if (!commands.contains(command) || words.size() != wanted)
        return usage(err);
    CliSession session(args);
    if (const int status = session.logIn(err, ReportRight); status != ExitOk)
        return status;
    // Runs after the login on every command, list and ask included.
    ShippedStatements::installMissing(args.home());
    const QSqlDatabase db = session.set();
    const QString code = words.value(0);
    if (command == QLatin1String("list")) {
        writeTsv(ReportList::list(db), out);
        return ExitOk;
    }
    if (command == QLatin1String("add")) {
        const Status added = ReportList::add(db, args.home(), code, words.at(1));
        return added ? ExitOk : refused(added.message(), err);
    }
    if (command == QLatin1String("rename")) {
        const Status renamed = ReportList::rename(
            db, args.home(), code, args.option(QStringLiteral("--code")).value_or(code),
            args.option(QStringLiteral("--name")).value_or(ReportList::nameOf(db, code)));
        return renamed ? ExitOk : refused(renamed.message(), err);
    }
    if (command == QLatin1String("delete")) {
        // Without --yes the delete question itself is the refusal and nothing is removed.
        if (!args.flag(QStringLiteral("--yes")))
            return refused(ReportList::Messages::DeleteQuestion, err);
        // No status is read from remove, so a confirmed delete ends as ExitOk.
        ReportList::remove(db, code);
        return ExitOk;
    }
    if (command == QLatin1String("generate")) {
        // Only generate writes a usage-log entry.
        WriteOpLog(QStringLiteral("进入会计报表"));
        return generate(session, args, code, out, err);
    }
    if (command == QLatin1String("show"))
        return show(args, code, out, err);
    // Any command still left is ask, with the formula as its one word.
    return ask(session, args, code, out, err);
}
