#pragma once

#include "cli/cliargs.h"

#include <QTextStream>

// lanx-cli period post | unpost --yes | status
// Posting and un-posting of the current period with the checks, messages and usage-log entries
// of the posting window and the un-posting dialog; status counts the current month's vouchers
// by state.
bool isPostingCommand(const QString &command);
int runPostingCommand(const CliArgs &args, QTextStream &out, QTextStream &err);
