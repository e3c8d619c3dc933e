/*
 * Runs the cashflow subcommands of lanx-cli: cash-flow item codes, the split of a voucher into
 * items, the opening split, the worksheet and a single figure. runCashFlowCommand picks a handler
 * by command word and shares one CliSession with it. Each handler validates its arguments (for
 * codes, only the action word) before logging in with CashFlowRight, so many malformed commands
 * print usage without a login. Results go to out as tab-separated rows. Core rejections go to err
 * with ExitRefused.
 */
#include "cli/cashflowcommands.h"

#include "cli/clisession.h"
#include "cli/rowsource.h"
#include "core/cashflow/cashflowcodes.h"
#include "core/cashflow/cashflowsplit.h"
#include "core/cashflow/cashflowworksheet.h"
#include "core/context/syspublic.h"

namespace {

namespace Codes = CashFlowCodes;
namespace Split = CashFlowSplit;

constexpr int CashFlowRight = 12; // 辅助核算: the cash-flow items, the split and the worksheet

// Writes the cashflow synopsis to err and returns ExitUsage for the caller to pass on.
int usage(QTextStream &err)
{
    err << "用法：lanx-cli cashflow codes list | add 代码 名称 [--direction 流入|流出]\n"
           "      lanx-cli cashflow codes edit 代码 [--code 新代码] [--name 名称] "
           "[--direction 流入|流出] | delete 代码 [--yes]\n"
           "      lanx-cli cashflow split 年 月 凭证号 --item 代码 --in 流入 --out 流出 ... "
           "[--yes]\n"
           "      lanx-cli cashflow opening --item 代码 --in 流入 --out 流出 ...\n"
           "      lanx-cli cashflow worksheet --year 年 --from 月 --to 月 [--include-split]\n"
           "      lanx-cli cashflow figure 代码 流入|流出 --year 年 --from 月 --to 月\n";
    return ExitUsage;
}

// Sends a core or precondition message to err and returns ExitRefused.
int refused(const QString &message, QTextStream &err)
{
    err << message << '\n';
    return ExitRefused;
}

void printItems(QTextStream &out, const QList<Codes::Item> &items)
{
    out << "bm\tmc\tfx\n";
    for (const Codes::Item &item : items)
        out << item.bm << '\t' << item.mc << '\t' << item.fx << '\n';
}

// Prints the item under code as a one-row table. If the item is not found, nothing is printed and
// ExitOk is still returned.
int printItem(const QSqlDatabase &db, const QString &code, QTextStream &out)
{
    if (const std::optional<Codes::Item> item = Codes::find(db, code))
        printItems(out, {*item});
    return ExitOk;
}

int codes(const QSqlDatabase &db, const CliArgs &args, QTextStream &out, QTextStream &err)
{
    const QStringList words = args.positional();
    const QString action = words.value(0);
    // --direction is read once for add and edit. When empty, add uses Codes::Inflow and edit keeps
    // the item's current direction.
    const QString direction = args.option(QStringLiteral("--direction")).value_or(QString());
    if (action == QLatin1String("list") && words.size() == 1) {
        printItems(out, Codes::list(db));
        return ExitOk;
    }
    // add needs a code and a name as positional words. The code that add returns is looked up
    // again for printing.
    if (action == QLatin1String("add") && words.size() == 3) {
        const Result<QString> added = Codes::add(db, words.at(1), words.at(2),
                                                 direction.isEmpty() ? Codes::Inflow : direction);
        return added ? printItem(db, added.value(), out) : refused(added.message(), err);
    }
    if (action == QLatin1String("edit") && words.size() == 2) {
        const std::optional<Codes::Item> item = Codes::find(db, words.at(1));
        if (!item)
            return refused(Codes::Messages::notFound(words.at(1)), err);
        // The editor changes the item's own segment only; its prefix is its parent's code.
        const QString prefix = Codes::parentCode(item->bm);
        const QString code = args.option(QStringLiteral("--code")).value_or(item->bm).trimmed();
        // The new code must keep the parent prefix. save receives the prefix and the remaining
        // segment separately: with prefix 01 and --code 0105, the segment is 05. The old bm is
        // passed last to name the item being changed.
        if (!code.startsWith(prefix))
            return refused(Codes::Messages::SegmentWrong, err);
        const Result<QString> saved =
            Codes::save(db, prefix, code.mid(prefix.size()),
                        args.option(QStringLiteral("--name")).value_or(item->mc),
                        direction.isEmpty() ? item->fx : direction, item->bm);
        return saved ? printItem(db, saved.value(), out) : refused(saved.message(), err);
    }
    if (action == QLatin1String("delete") && words.size() == 2) {
        // Checked first and then asked, as on the screen; --yes answers the question.
        if (const Status allowed = Codes::checkRemove(db, words.at(1)); !allowed)
            return refused(allowed.message(), err);
        if (!args.flag(QStringLiteral("--yes")))
            return refused(Codes::Messages::RemoveQuestion, err);
        const Status removed = Codes::remove(db, words.at(1));
        return removed ? ExitOk : refused(removed.message(), err);
    }
    return usage(err);
}

// The rows of --item, --in and --out, given in step. Nothing on a usage error, written to err.
std::optional<QList<Split::Row>> splitRows(const CliArgs &args, QTextStream &err)
{
    // The three options are matched by position: the i-th --item goes with the i-th --in and
    // --out. Unequal counts are therefore a usage error.
    const QStringList items = args.values(QStringLiteral("--item"));
    const QStringList ins = args.values(QStringLiteral("--in"));
    const QStringList outs = args.values(QStringLiteral("--out"));
    if (ins.size() != items.size() || outs.size() != items.size()) {
        usage(err);
        return std::nullopt;
    }
    QList<Split::Row> rows;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QString amounts[] = {ins.at(i).trimmed(), outs.at(i).trimmed()};
        std::optional<Money> parsed[2];
        for (int k = 0; k < 2; ++k) {
            // An empty amount counts as zero; anything else must parse. The first bad amount ends
            // the whole parse.
            parsed[k] = amounts[k].isEmpty() ? Money() : Money::parse(amounts[k]);
            if (!parsed[k]) {
                // An out-of-range amount gets Money's own range message; any other failure gets
                // the format message with the text given.
                err << (Money::isOutOfRange(amounts[k])
                            ? Money::outOfRangeMessage()
                            : QStringLiteral("金额格式不正确：%1").arg(amounts[k]))
                    << '\n';
                return std::nullopt;
            }
        }
        // mc is left empty in every row built here.
        rows.append({items.at(i).trimmed(), QString(), *parsed[0], *parsed[1]});
    }
    return rows;
}

// Reads the split back from the database for the key and prints it, so the output shows what is
// stored rather than the input.
int printSplit(const QSqlDatabase &db, const VoucherKey &key, QTextStream &out)
{
    out << "bm\tmc\tlrje\tlcje\n";
    for (const Split::Row &row : Split::stored(db, key))
        out << row.bm << '\t' << row.mc << '\t' << row.lrje.toFixed() << '\t' << row.lcje.toFixed()
            << '\n';
    return ExitOk;
}

// Year, month and voucher number must be whole numbers, with the number at least 1, and the rows
// must parse, all before logging in. --yes is passed to Split::save as the answer to its question.
int split(CliSession &session, const CliArgs &args, QTextStream &out, QTextStream &err)
{
    const QStringList words = args.positional();
    bool ok[3] = {};
    const VoucherKey key{words.value(0).toInt(&ok[0]), words.value(1).toInt(&ok[1]),
                         words.value(2).toInt(&ok[2])};
    if (words.size() != 3 || !ok[0] || !ok[1] || !ok[2] || key.number < 1)
        return usage(err);
    const std::optional<QList<Split::Row>> rows = splitRows(args, err);
    if (!rows)
        return ExitUsage;
    if (const int status = session.logIn(err, CashFlowRight); status != ExitOk)
        return status;
    // The dialog's question about a mismatch is answered by --yes.
    const Result<Split::Outcome> saved =
        Split::save(session.set(), key, *rows, args.flag(QStringLiteral("--yes")));
    if (!saved)
        return refused(saved.message(), err);
    return printSplit(session.set(), key, out);
}

// Takes no positional words. The key comes from Split::openingKey for the open books, and the save
// is passed true, so no --yes is needed.
int opening(CliSession &session, const CliArgs &args, QTextStream &out, QTextStream &err)
{
    if (!args.positional().isEmpty())
        return usage(err);
    const std::optional<QList<Split::Row>> rows = splitRows(args, err);
    if (!rows)
        return ExitUsage;
    if (const int status = session.logIn(err, CashFlowRight); status != ExitOk)
        return status;
    const Result<VoucherKey> key = Split::openingKey(session.books());
    if (!key)
        return refused(key.message(), err);
    const Result<Split::Outcome> saved = Split::save(session.set(), key.value(), *rows, true);
    if (!saved)
        return refused(saved.message(), err);
    return printSplit(session.set(), key.value(), out);
}

int worksheet(CliSession &session, const CliArgs &args, QTextStream &out, QTextStream &err)
{
    const std::optional<int> year = wholeNumber(args, QStringLiteral("--year"), 1, 9999, {}, err);
    const std::optional<int> from = wholeNumber(args, QStringLiteral("--from"), 1, 12, {}, err);
    const std::optional<int> to = wholeNumber(args, QStringLiteral("--to"), 1, 12, {}, err);
    // Unlike the assets workload query, a from month after the to month is a usage error rather
    // than being swapped.
    if (!year || !from || !to || *from > *to || !args.positional().isEmpty())
        return usage(err);
    if (const int status = session.logIn(err, CashFlowRight); status != ExitOk)
        return status;
    WriteOpLog(QStringLiteral("进入现金流量拆分"));
    // --include-split becomes the fourth field of the worksheet options.
    const Result<RowSet> rows =
        CashFlowWorksheet::build(session.set(), session.books(),
                                 {*year, *from, *to, args.flag(QStringLiteral("--include-split"))});
    if (!rows)
        return refused(rows.message(), err);
    writeTsv(rows.value(), out);
    return ExitOk;
}

// The two words are the item code and the Inflow or Outflow keyword; any other keyword exits with
// usage before login.
int figure(CliSession &session, const CliArgs &args, QTextStream &out, QTextStream &err)
{
    const QStringList words = args.positional();
    const std::optional<int> year = wholeNumber(args, QStringLiteral("--year"), 1, 9999, {}, err);
    const std::optional<int> from = wholeNumber(args, QStringLiteral("--from"), 1, 12, {}, err);
    const std::optional<int> to = wholeNumber(args, QStringLiteral("--to"), 1, 12, {}, err);
    if (words.size() != 2 || !year || !from || !to)
        return usage(err);
    if (words.at(1) != Codes::Inflow && words.at(1) != Codes::Outflow) {
        err << QStringLiteral("未知的取数关键字：%1").arg(words.at(1)) << '\n';
        return ExitUsage;
    }
    if (const int status = session.logIn(err, CashFlowRight); status != ExitOk)
        return status;
    // CashFlowFigure takes the direction keyword between the from and to months, so this argument
    // order must be kept.
    out << CashFlowFigure(session.set(), words.at(0), *year, *from, words.at(1), *to).toFixed()
        << '\n';
    return ExitOk;
}

} // namespace

// The session is made once here. codes checks its action against the four it accepts before
// logging in, while the other commands log in inside their handlers.
int runCashFlowCommand(const CliArgs &args, QTextStream &out, QTextStream &err)
{
    const QString &command = args.command();
    CliSession session(args);
    if (command == QLatin1String("codes")) {
        const QStringList actions = {QStringLiteral("list"), QStringLiteral("add"),
                                     QStringLiteral("edit"), QStringLiteral("delete")};
        if (!actions.contains(args.positional().value(0)))
            return usage(err);
        if (const int status = session.logIn(err, CashFlowRight); status != ExitOk)
            return status;
        return codes(session.set(), args, out, err);
    }
    if (command == QLatin1String("split"))
        return split(session, args, out, err);
    if (command == QLatin1String("opening"))
        return opening(session, args, out, err);
    if (command == QLatin1String("worksheet"))
        return worksheet(session, args, out, err);
    if (command == QLatin1String("figure"))
        return figure(session, args, out, err);
    return usage(err);
}
