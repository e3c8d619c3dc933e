#pragma once

#include "cli/rowsource.h"
#include "core/ledger/auxiliaryledger.h"

// The ledgers and checks of the books on the command line. `ledger balances|trial-balance|
// summary|detail|journal|general` print their rows as TSV and `ledger figure` one AccountFigure; the
// print families rpt16, rpt19, rpt08, rpt04, rpt62 and rpt18 render the same rows through a
// template. The options are read before the login, so a script's mistake never opens the books.
namespace LedgerReports {

// The yearly balance rows as posting left them (`ledger balances`), so scripts can check it.
std::optional<RowsBuilder> balances(const CliArgs &args, QTextStream &err);
std::optional<RowsBuilder> trialBalance(const CliArgs &args, QTextStream &err);
std::optional<RowsBuilder> summary(const CliArgs &args, QTextStream &err);
std::optional<RowsBuilder> detail(const CliArgs &args, QTextStream &err);
std::optional<RowsBuilder> journal(const CliArgs &args, QTextStream &err);
std::optional<RowsBuilder> general(const CliArgs &args, QTextStream &err);

// The multi-column ledger of the definition named by the last positional word.
std::optional<RowsBuilder> multiColumn(const CliArgs &args, QTextStream &err);
// One of the eight department and project ledgers: --dept or --project and --account filter its
// rows as the window's selector would.
std::optional<RowsBuilder> auxiliary(AuxiliaryLedger::Member member, const CliArgs &args,
                                     QTextStream &err);

// The rights that open each list's screen: 凭证查询 for the ledgers, 科目汇总/试算平衡 for the
// two checks, 部门、项目辅助核算 for the department and project ledgers.
constexpr int LedgerRight = 2;
constexpr int ChecksRight = 5;
constexpr int AuxiliaryRight = 6;

} // namespace LedgerReports

// `ledger trial-balance|summary|detail|journal|general|figure|multi|dept|project`.
int runLedgerReport(const CliArgs &args, QTextStream &out, QTextStream &err);
