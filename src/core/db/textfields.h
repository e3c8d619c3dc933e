#pragma once

#include "core/common/result.h"

#include <QString>
#include <QStringView>

// The checks every text a user gives must pass before it is stored, the same on both backends
// and on every path (screens, command line, imports): no control characters (a tab or a line
// break would break the tab-separated output and the printed layouts), and no more characters
// than its column holds. The widths are read from the schema, the one place that defines them.
namespace TextFields {

// The width of a varchar column, e.g. ("iteminfo", "itemmc") -> 60; 0 for a column that is not
// text of a fixed width. Table and column names are matched without regard to case.
int width(const QString &table, const QString &column);

bool hasControlCharacters(QStringView text);

// Refuses `text` for the column with a message that names the field by `label` ("科目名称").
Status check(const QString &table, const QString &column, const QString &label, QStringView text);

// The refusals, for callers that check a text of their own before it reaches a column.
QString controlCharactersMessage(const QString &label);
QString tooLongMessage(const QString &label, int width);

} // namespace TextFields
