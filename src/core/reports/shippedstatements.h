#pragma once

#include "sheet/workbook.h"

#include <QString>
#include <QStringList>

// The statements the program ships: 101 资产负债表, 102 利润表 and 103 现金流量表 of the
// small-enterprise standard, laid out in readable text files (statements/<code>.tsv) from which
// their workbooks are built. A file holds directives (@widths in characters, @amounts and
// @center naming columns) and then one line per row, cells separated by tabs: the title, the
// heading line with the company, the period and the unit, the column headings, and the body.
// A cell starting with "=" is a spreadsheet formula; ASK formulas are plain text.
namespace ShippedStatements {

// The codes of the shipped statements: "101", "102", "103".
QStringList codes();
// The workbook of a shipped statement, its formula sheet built from the layout file.
Sheet::Workbook workbook(const QString &code);
// Writes the workbook of every shipped statement into the home folder's table/ where that file
// is missing; a workbook already there, changed by the user or not, is left alone.
void installMissing(const QString &home);

} // namespace ShippedStatements
