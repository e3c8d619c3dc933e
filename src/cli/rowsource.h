#pragma once

#include "cli/cliargs.h"
#include "core/common/result.h"
#include "core/login/openbooks.h"
#include "core/rowset/rowset.h"

#include <QDate>
#include <QSqlDatabase>
#include <QTextStream>

#include <functional>
#include <optional>

// The rows of one list, read once the operator is logged in; a refusal when there is nothing
// to show. A command that lists rows and the print of the same list share one.
using RowsBuilder = std::function<Result<RowSet>(const QSqlDatabase &db, const OpenBooks &books)>;

// Readers of the options of such commands: each writes the reason of a usage error to `err`.

// A whole number within low..high; `fallback` when the option is absent (nothing, with a
// message, when there is no fallback).
std::optional<int> wholeNumber(const CliArgs &args, const QString &name, int low, int high,
                               std::optional<int> fallback, QTextStream &err);
// A yyyy-mm-dd date; an invalid QDate when the option is absent. Sets *ok to false on an error.
std::optional<QDate> dateOption(const CliArgs &args, const QString &name, QTextStream &err,
                                bool *ok);

// The rows as tab-separated text under a line of the column names; dates as yyyy-mm-dd.
void writeTsv(const RowSet &rows, QTextStream &out);
