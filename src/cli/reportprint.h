#pragma once

#include "cli/cliargs.h"

#include <QTextStream>

// lanx-cli report export: a generated statement's period sheet printed to a PDF file by the
// print engine, as the sheet viewer prints it.
int runReportExport(const CliArgs &args, QTextStream &out, QTextStream &err);
