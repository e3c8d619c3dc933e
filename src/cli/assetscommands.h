#pragma once

#include "cli/rowsource.h"

// lanx-cli assets: the dictionaries, the cards, the monthly run and its reversal, the voucher,
// reductions, workload and the five queries, through the same core calls as the screens.
namespace AssetsReports {

// 固定资产数据维护 and 固定资产询.
constexpr int DataRight = 9;
constexpr int QueryRight = 11;

// The rows of each printable asset list, from the options of the command that prints it.
std::optional<RowsBuilder> cardList(const CliArgs &args, QTextStream &err);   // rpt45
std::optional<RowsBuilder> card(const CliArgs &args, QTextStream &err);       // rpt55 --code
std::optional<RowsBuilder> reductions(const CliArgs &args, QTextStream &err); // rpt53
// rpt01, rpt56, rpt13, rpt05: --year --month [--filter CODE]
std::optional<RowsBuilder> depreciationByDepartment(const CliArgs &args, QTextStream &err);
std::optional<RowsBuilder> depreciationByCategory(const CliArgs &args, QTextStream &err);
std::optional<RowsBuilder> assetsByDepartment(const CliArgs &args, QTextStream &err);
std::optional<RowsBuilder> assetsByCategory(const CliArgs &args, QTextStream &err);
// rpt44: --year --from --to
std::optional<RowsBuilder> workload(const CliArgs &args, QTextStream &err);

} // namespace AssetsReports

int runAssetsCommand(const CliArgs &args, QTextStream &out, QTextStream &err);
