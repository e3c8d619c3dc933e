/*
 * Turns one worksheet into a report template with a single title band, so the print engine can
 * print the sheet laid out as it is. The constructor measures the column and row edges in
 * millimetres from A1 and works out one scale that fits the used range on a page. It then adds
 * labels per visible cell, with a merged range drawn over its whole span and displayText supplying
 * the text. The renderer is built last, over the finished template and an empty row model.
 */
#include "report/sheetreport.h"

#include "core/reports/decimalexpr.h"

#include <QSet>

namespace {

// Width in characters for any column the sheet gives no width of its own.
constexpr double DefaultColumnChars = 8.43;
// Height in points for a row whose rowHeight is 0.
constexpr double DefaultRowPoints = 15;
// Gap in millimetres, before scaling, between a bordered cell's edges and its text.
constexpr double CellPaddingMm = 0.8;

// A column width in characters of the default font as millimetres (seven pixels a character
// and five of padding, at 96 pixels an inch).
double columnMm(double chars)
{
    // The default 8.43 characters give (59.01 + 5) × 25.4 / 96, about 16.94 mm.
    return (chars * 7 + 5) * 25.4 / 96;
}

double pointsMm(double points)
{
    // A point is 1/72 inch, so the default 15-point row is about 5.29 mm.
    return points * 25.4 / 72;
}

} // namespace

QString SheetReport::displayText(const Sheet::Cell &cell, const Sheet::CellFormat &format)
{
    // Cells of any kind other than a number show their stored text.
    if (cell.kind != Sheet::Cell::Kind::Number)
        return cell.text();
    const auto number = Decimal::parse(cell.text());
    if (!number)
        return cell.text();
    const Money amount = number->toMoney();
    // Any code that begins with this pattern, whatever follows it, uses the money display form,
    // except that zero prints as plain 0.00.
    if (format.numberFormat.startsWith(QLatin1String("#,##0.00")))
        return amount.isZero() ? QStringLiteral("0.00") : amount.toDisplay();
    if (format.numberFormat == QLatin1String("0.00"))
        return amount.toFixed();
    // Any other format, or none, leaves the stored digits as they are.
    return cell.text();
}

SheetReport::SheetReport(const Sheet::Workbook &book, const Sheet::Worksheet &sheet,
                         const QString &title)
{
    const QList<Sheet::CellFormat> formats = book.cellFormats();
    const Sheet::Range used = sheet.usedRange();
    const QMap<int, double> widths = sheet.columnWidths();
    // Edges of the columns and rows from A1, in millimetres.
    QList<double> x{0}, y{0};
    // x[c] is the right edge of column c and x[c - 1] its left edge, so x[0] is the left edge of
    // column A.
    for (int c = 1; c <= used.lastColumn; ++c)
        x << x.last() + columnMm(widths.value(c, DefaultColumnChars));
    for (int r = 1; r <= used.lastRow; ++r) {
        const double points = sheet.rowHeight(r);
        y << y.last() + pointsMm(points > 0 ? points : DefaultRowPoints);
    }

    m_template.title = title;
    m_template.page.landscape = sheet.landscape();
    const double width = x.last() - x.value(used.firstColumn - 1);
    const double height = y.last() - y.value(used.firstRow - 1);
    const QSizeF paper = m_template.page.sizeMm();
    const double usableHeight =
        paper.height() - m_template.page.marginTop - m_template.page.marginBottom - 1;
    // The scale never enlarges and shrinks by the tighter of width and height. A 300 mm wide range
    // on portrait A4 with 15 mm side margins (180 mm between them) gets 0.6, unless the height
    // needs less. The max with 1 keeps an empty range from dividing by zero.
    const double scale = std::min({1.0, m_template.contentWidth() / std::max(width, 1.0),
                                   usableHeight / std::max(height, 1.0)});
    const double left = x.value(used.firstColumn - 1), top = y.value(used.firstRow - 1);

    ReportBand band;
    band.kind = ReportBandKind::Title;
    band.height = height * scale;
    // Keys pack a cell as row << 20 | column: row 3, column 2 gives 3 × 1048576 + 2.
    QSet<qint64> covered; // cells inside a merged range other than its first
    QHash<qint64, Sheet::Range> merges;
    for (const Sheet::Range &range : sheet.mergedRanges()) {
        merges.insert(qint64(range.firstRow) << 20 | range.firstColumn, range);
        for (int r = range.firstRow; r <= range.lastRow; ++r) {
            for (int c = range.firstColumn; c <= range.lastColumn; ++c) {
                if (r != range.firstRow || c != range.firstColumn)
                    covered.insert(qint64(r) << 20 | c);
            }
        }
    }
    for (const Sheet::Cell *cell : sheet.cells()) {
        const qint64 key = qint64(cell->row) << 20 | cell->column;
        // A cell hidden under a merge draws nothing; the merge's first cell covers the whole
        // range.
        if (covered.contains(key))
            continue;
        const Sheet::Range span =
            merges.value(key, {cell->row, cell->column, cell->row, cell->column});
        const Sheet::CellFormat format = formats.value(cell->style());
        ReportElement element;
        element.kind = ReportElementKind::Label;
        element.x = (x.at(span.firstColumn - 1) - left) * scale;
        element.y = (y.at(span.firstRow - 1) - top) * scale;
        element.width = (x.at(span.lastColumn) - x.at(span.firstColumn - 1)) * scale;
        element.height = (y.at(span.lastRow) - y.at(span.firstRow - 1)) * scale;
        element.text = displayText(*cell, format);
        // An empty family takes the template's default; the size shrinks with the geometry so the
        // text still fits the scaled cell.
        element.font = ReportFont{QString(), format.fontSize * scale, format.bold};
        const Qt::Alignment horizontal =
            format.horizontal == QLatin1String("center")  ? Qt::AlignHCenter
            : format.horizontal == QLatin1String("right") ? Qt::AlignRight
            : format.horizontal == QLatin1String("left")  ? Qt::AlignLeft
            : cell->kind == Sheet::Cell::Kind::Number     ? Qt::AlignRight
                                                          : Qt::AlignLeft;
        element.alignment = horizontal | Qt::AlignVCenter;
        element.wordWrap = format.wrap;
        element.borders = QString(format.left ? QStringLiteral("L") : QString())
                          + (format.top ? QStringLiteral("T") : QString())
                          + (format.right ? QStringLiteral("R") : QString())
                          + (format.bottom ? QStringLiteral("B") : QString());
        element.borderWidth = 0.2;
        // A cell with neither text nor border is dropped, and one with only one of them stays a
        // single element; only a bordered cell with text is split in two below.
        if (element.text.isEmpty() || element.borders.isEmpty()) {
            if (!element.text.isEmpty() || !element.borders.isEmpty())
                band.elements << element;
            continue;
        }
        // The text keeps a little room from the cell's borders, as the spreadsheet shows it.
        ReportElement box = element;
        box.text.clear();
        band.elements << box;
        // Capped at a quarter of the width: a 2 mm cell at scale 1 gets 0.5 mm on each side, not
        // 0.8.
        const double inset = std::min(CellPaddingMm * scale, element.width / 4);
        element.borders.clear();
        element.x += inset;
        element.width -= 2 * inset;
        band.elements << element;
    }
    m_template.bands << band;
    m_renderer = std::make_unique<ReportRenderer>(m_template, &m_noRows);
}
