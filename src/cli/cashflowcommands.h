#pragma once

#include "cli/cliargs.h"

#include <QTextStream>

// lanx-cli cashflow codes list | add CODE NAME [--direction 流入|流出] | edit CODE [--code NEW]
//                              [--name NAME] [--direction 流入|流出] | delete CODE [--yes]
//                   split Y M N --item CODE --in X --out X [--item ...] [--yes]
//                   opening --item CODE --in X --out X [--item ...]
//                   worksheet --year Y --from M --to M [--include-split]
//                   figure CODE 流入|流出 --year Y --from M --to M
int runCashFlowCommand(const CliArgs &args, QTextStream &out, QTextStream &err);
