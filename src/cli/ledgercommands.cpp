/*
 * Runs `ledger balances`. It checks --year (1..9999) and an optional --month (1..12) before
 * opening a session. It then logs in with the ledger query right and writes the rows of
 * BalanceRows as tab-separated text with a header line. Any other ledger command is reported as
 * unknown.
 */
#include "cli/ledgercommands.h"

#include "cli/clisession.h"
#include "core/period/posting.h"

namespace {

constexpr int QueryLedgersRight = 2; // bz2 帐本查询

int usage(QTextStream &err)
{
    err << "用法：lanx-cli ledger balances --year 年 [--month 月]\n";
    return ExitUsage;
}

// A missing option reads as empty text, which fails toInt. So a missing value, non-numeric text
// and an out-of-range value all give nothing. For example, " 2024 " is trimmed and gives 2024.
std::optional<int> wholeNumber(const std::optional<QString> &text, int low, int high)
{
    bool ok = false;
    const int value = text.value_or(QString()).trimmed().toInt(&ok);
    if (!ok || value < low || value > high)
        return std::nullopt;
    return value;
}

void printRows(const RowSet &rows, QTextStream &out)
{
    // The header line takes its names from the row set itself. Each field is the value's toString,
    // joined by tabs.
    out << rows.columnNames().join(QLatin1Char('\t')) << '\n';
    for (int row = 0; row < rows.rowCount(); ++row) {
        QStringList fields;
        for (const QVariant &value : rows.row(row))
            fields.append(value.toString());
        out << fields.join(QLatin1Char('\t')) << '\n';
    }
}

int balances(const CliArgs &args, QTextStream &out, QTextStream &err)
{
    const std::optional<int> year = wholeNumber(args.option(QStringLiteral("--year")), 1, 9999);
    if (!year)
        return usage(err);
    std::optional<int> month;
    // A missing --month passes no month to BalanceRows. A given but invalid month is reported with
    // its text instead of the general usage line.
    if (const auto text = args.option(QStringLiteral("--month"))) {
        month = wholeNumber(text, 1, 12);
        if (!month) {
            err << "月份无效：" << *text << '\n';
            return ExitUsage;
        }
    }
    CliSession session(args);
    if (const int status = session.logIn(err, QueryLedgersRight); status != ExitOk)
        return status;
    printRows(BalanceRows(session.set(), *year, month), out);
    return ExitOk;
}

} // namespace

int runLedgerCommand(const CliArgs &args, QTextStream &out, QTextStream &err)
{
    // `balances` with extra words after it gets the usage line. A different command name gets the
    // unknown-command message.
    if (args.command() == QLatin1String("balances") && args.positional().isEmpty())
        return balances(args, out, err);
    if (args.command() != QLatin1String("balances")) {
        err << "未知的命令：ledger " << args.command() << '\n';
        return ExitUsage;
    }
    return usage(err);
}
