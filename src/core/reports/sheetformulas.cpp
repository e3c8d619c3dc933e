/*
 * Computes a worksheet's formulas with the exact arithmetic of Decimal. valueOf evaluates one
 * cell's formula through DecimalExpr, whose resolver is operand. operand reads a SUM call or a
 * cell reference and comes back to valueOf for the cells it names. m_done caches every result,
 * failures included, and m_busy holds the cells under evaluation to catch cycles. computeAll
 * evaluates every formula cell of a sheet and writes each result back as text, empty where the
 * value cannot be computed.
 */
#include "core/reports/sheetformulas.h"

#include <QSet>

namespace {

qint64 keyOf(int row, int column)
{
    // The row is shifted past 20 bits and OR-ed with the column, distinct for columns below 2^20;
    // e.g. row 3 column 2 is 3·1048576 + 2.
    return qint64(row) << 20 | column;
}

// The length of the cell reference the text starts with ("B3", "$B$3"), 0 when none.
qsizetype referenceLength(QStringView text)
{
    qsizetype i = 0;
    const auto skip = [&](auto test) {
        while (i < text.size() && test(text.at(i)))
            ++i;
    };
    // A reference is an optional $, capital letters, an optional $ and digits; parseCellName then
    // decides whether that text is a cell.
    skip([](QChar c) { return c == u'$'; });
    skip([](QChar c) { return c >= u'A' && c <= u'Z'; });
    skip([](QChar c) { return c == u'$'; });
    skip([](QChar c) { return c.isDigit(); });
    // A name followed by "(" or "!" is a function or another sheet, not a cell.
    if (i < text.size()
        && (text.at(i).isLetterOrNumber() || text.at(i) == u'(' || text.at(i) == u'!'))
        return 0;
    // Example: in "B3+1" the scan stops at + after two characters and B3 is a cell, giving 2;
    // "LOG(" and "SHEET2!A1" stop at ( and ! and give 0.
    return Sheet::parseCellName(text.left(i)) ? i : 0;
}

// Splits the arguments of a call at its top-level commas.
QList<QStringView> argumentsOf(QStringView text)
{
    QList<QStringView> list;
    // Parentheses raise the depth, so SUM(A1,SUM(B1,B2)) splits into A1 and SUM(B1,B2); empty text
    // yields one empty argument.
    int depth = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'(')
            ++depth;
        else if (text.at(i) == u')')
            --depth;
        else if (text.at(i) == u',' && depth == 0) {
            list << text.mid(start, i - start);
            start = i + 1;
        }
    }
    list << text.mid(start);
    return list;
}

} // namespace

std::optional<Decimal> SheetFormulas::valueOf(int row, int column)
{
    const qint64 key = keyOf(row, column);
    // Failures are cached too, so a cell that cannot be computed is not evaluated again.
    if (m_done.contains(key))
        return m_done.value(key);
    const Sheet::Cell *cell = m_sheet.cell(row, column);
    // A missing or empty cell counts as zero; a plain cell counts only as a number Decimal::parse
    // reads, so exponent notation gives nothing.
    if (!cell || (cell->formula.isEmpty() && cell->kind == Sheet::Cell::Kind::Empty))
        return Decimal();
    if (cell->formula.isEmpty()) {
        if (cell->kind != Sheet::Cell::Kind::Number)
            return std::nullopt;
        return Decimal::parse(cell->value);
    }
    // A circular reference, or a chain of references too long to follow on the stack, is left
    // for the spreadsheet to compute.
    constexpr qsizetype MaxChain = 500;
    // m_busy holds the cells being computed now, so its size is the length of the current chain.
    if (m_busy.contains(key) || m_busy.size() >= MaxChain)
        return std::nullopt;
    m_busy.insert(key);
    const auto value = DecimalExpr::evaluate(cell->formula.trimmed(),
                                             [this](QStringView rest) { return operand(rest); });
    m_busy.remove(key);
    // In a cycle A→B→A the inner look-up of A fails, so B and then A are cached as failures.
    m_done.insert(key, value);
    return value;
}

std::optional<DecimalExpr::Operand> SheetFormulas::operand(QStringView rest)
{
    static const QString Sum = QStringLiteral("SUM(");
    if (rest.startsWith(Sum, Qt::CaseInsensitive)) {
        int depth = 0;
        // The scan starts on the opening parenthesis, so it counts as depth 1. For SUM(B1:B3)+1
        // the matching ) is at 9, the arguments are B1:B3 and the operand is 10 characters long.
        for (qsizetype i = Sum.size() - 1; i < rest.size(); ++i) {
            if (rest.at(i) == u'(')
                ++depth;
            else if (rest.at(i) == u')' && --depth == 0) {
                const auto sum = sumOf(rest.mid(Sum.size(), i - Sum.size()));
                if (!sum)
                    return std::nullopt;
                return DecimalExpr::Operand{*sum, i + 1};
            }
        }
        // A SUM with no matching ) fails.
        return std::nullopt;
    }
    const qsizetype length = referenceLength(rest);
    if (length == 0)
        return std::nullopt;
    const auto ref = Sheet::parseCellName(rest.left(length));
    // referenceLength is nonzero only when parseCellName accepts the text, so ref is always set
    // here.
    const auto value = valueOf(ref->row, ref->column);
    if (!value)
        return std::nullopt;
    return DecimalExpr::Operand{*value, length};
}

std::optional<Decimal> SheetFormulas::sumOf(QStringView arguments)
{
    Decimal total;
    for (QStringView argument : argumentsOf(arguments)) {
        argument = argument.trimmed();
        const qsizetype colon = argument.indexOf(u':');
        std::optional<Decimal> part;
        // A colon at position 0, or none, sends the argument down the expression path, where an
        // empty argument, as in SUM(), gives nothing.
        if (colon > 0) {
            const auto from = Sheet::parseCellName(argument.left(colon));
            const auto to = Sheet::parseCellName(argument.mid(colon + 1));
            if (!from || !to)
                return std::nullopt;
            // SUM passes over texts and empty cells in a range, as the spreadsheet does.
            Decimal sum;
            // Only cells the sheet holds are visited, and min and max let the corners come in
            // either order.
            for (const Sheet::Cell *cell : m_sheet.cells()) {
                if (cell->row < std::min(from->row, to->row)
                    || cell->row > std::max(from->row, to->row)
                    || cell->column < std::min(from->column, to->column)
                    || cell->column > std::max(from->column, to->column))
                    continue;
                if (cell->formula.isEmpty() && cell->kind != Sheet::Cell::Kind::Number)
                    continue;
                // A formula cell in the range that cannot be computed fails the whole SUM, unlike
                // a text cell, which is passed over.
                const auto value = valueOf(cell->row, cell->column);
                if (!value)
                    return std::nullopt;
                const auto next = sum.plus(*value);
                if (!next)
                    return std::nullopt;
                sum = *next;
            }
            part = sum;
        } else {
            // Other arguments are full expressions with the same resolver, so A1*2 or a nested SUM
            // works.
            part = DecimalExpr::evaluate(argument, [this](QStringView r) { return operand(r); });
        }
        if (!part)
            return std::nullopt;
        const auto next = total.plus(*part);
        if (!next)
            return std::nullopt;
        total = *next;
    }
    return total;
}

void SheetFormulas::computeAll(Sheet::Worksheet &sheet)
{
    QList<std::pair<Sheet::CellRef, QString>> results;
    {
        // The evaluator lives only in this block and shares its cache across all cells; results
        // are written after it is gone, so the sheet is not changed while its cells are walked and
        // computed.
        SheetFormulas formulas(sheet);
        for (const Sheet::Cell *cell : sheet.cells()) {
            if (cell->formula.isEmpty())
                continue;
            const auto value = formulas.valueOf(cell->row, cell->column);
            results.append({{cell->row, cell->column}, value ? value->toText() : QString()});
        }
    }
    for (const auto &[ref, text] : results)
        sheet.setFormulaResult(ref.row, ref.column, text);
}
