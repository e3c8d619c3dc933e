#pragma once

#include "cli/cliargs.h"

#include <QTextStream>

// lanx-cli report: the financial statements of the report list, generated for a period.
int runReportCommand(const CliArgs &args, QTextStream &out, QTextStream &err);
