#pragma once

#include "core/reports/decimalexpr.h"
#include "sheet/workbook.h"

#include <QHash>
#include <QSet>

#include <optional>

// The spreadsheet formulas a statement sheet uses for its totals: numbers, references to cells
// of the same sheet, SUM over cells and ranges, + - * / and parentheses. A generated sheet
// carries their values, so that a reader which does not calculate sees the totals too; any
// other formula is left for the spreadsheet to compute.
class SheetFormulas
{
public:
    explicit SheetFormulas(const Sheet::Worksheet &sheet)
        : m_sheet(sheet)
    {}

    // The value of a cell: its number, or its formula computed; nothing for a text, an error,
    // a formula beyond the forms above, or a reference that leads back to the cell.
    std::optional<Decimal> valueOf(int row, int column);

    // Writes the computed value of every formula cell it can compute, and clears the others.
    static void computeAll(Sheet::Worksheet &sheet);

private:
    std::optional<DecimalExpr::Operand> operand(QStringView rest);
    std::optional<Decimal> sumOf(QStringView arguments);

    const Sheet::Worksheet &m_sheet;
    QHash<qint64, std::optional<Decimal>> m_done;
    QSet<qint64> m_busy; // the cells being computed, to refuse circular references
};
