#pragma once

#include "cli/cliargs.h"

#include <QTextStream>

// lanx-cli period review [--year Y --month M] [--only-unreviewed] [--yes]
//                 unreview --yes
//                 renumber --yes
// The review list of the month (the current period by default) reviewed as the logged-in
// operator, the un-review and the renumbering of the current period: the checks, messages,
// right (bz3) and usage-log entries of the screens. --yes answers their questions.
int runPeriodReviewCommand(const CliArgs &args, QTextStream &out, QTextStream &err);
