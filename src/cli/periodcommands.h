#pragma once

#include "cli/cliargs.h"

#include <QTextStream>

// lanx-cli period post | unpost --yes | status | carry-forward [--save] | close [--yes] | reopen
// Posting and un-posting of the current period with the checks, messages and usage-log entries
// of the posting window and the un-posting dialog; status counts the current month's vouchers
// by state. The profit-and-loss carry-forward, month-end closing and reverse closing run the
// rules of their windows.
bool isPostingCommand(const QString &command);
int runPostingCommand(const CliArgs &args, QTextStream &out, QTextStream &err);
