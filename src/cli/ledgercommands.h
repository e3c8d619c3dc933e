#pragma once

#include "cli/cliargs.h"

#include <QTextStream>

// lanx-cli ledger balances --year Y [--month M]
// The yearly balance rows as posting left them, so that scripts can check postings.
int runLedgerCommand(const CliArgs &args, QTextStream &out, QTextStream &err);
