#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QXmlStreamAttributes>

#include <optional>

// Spreadsheet workbooks in the .xlsx format: open one, list and copy its sheets, read and write
// cell values and save it. Only what a change touches is rewritten: a sheet's cells are parsed
// and written back, while its columns, merged cells, page setup and the workbook's styles are
// carried over byte for byte.
namespace Sheet {

// "A" for 1, "AB" for 28.
QString columnName(int column);
// "B3" for row 3, column 2.
QString cellName(int row, int column);
// Row and column (1-based) of a cell name such as "B3" or "$B$3"; nothing for other text.
struct CellRef
{
    int row = 0;
    int column = 0;
};
std::optional<CellRef> parseCellName(QStringView name);

struct Cell
{
    enum class Kind { Empty, Number, Text, Boolean, Error };

    int row = 0;
    int column = 0;
    Kind kind = Kind::Empty;
    QString value;                          // the number as the file writes it, or the text
    QString formula;                        // the spreadsheet formula without "=", empty when none
    QXmlStreamAttributes formulaAttributes; // a shared formula's t, ref and si
    QXmlStreamAttributes attributes;        // the cell's own (its style s), r and t aside
    int sharedIndex = -1;                   // the shared string a text cell refers to, -1 when none

    int style() const; // the index of its cell format, 0 when none
    // What the cell shows as text: the number, the text, TRUE/FALSE, an error code.
    QString text() const { return value; }
};

// A rectangle of cells, 1-based and inclusive; empty when the sheet has no cells.
struct Range
{
    int firstRow = 0, firstColumn = 0, lastRow = 0, lastColumn = 0;
    bool isEmpty() const { return lastRow == 0; }
};

// How a cell format shows a cell: what the viewer and the print of a sheet need of it.
struct CellFormat
{
    QString numberFormat; // e.g. "#,##0.00"; empty for the general format
    bool bold = false;
    double fontSize = 11; // points
    QString horizontal;   // "left", "center", "right" or empty (numbers right, texts left)
    bool wrap = false;
    bool left = false, top = false, right = false, bottom = false; // borders drawn
};

class Worksheet
{
public:
    // The cells in row, then column order.
    QList<const Cell *> cells() const;
    const Cell *cell(int row, int column) const;
    // The rectangle from the first to the last row and column that hold a cell.
    Range usedRange() const;

    void setNumber(int row, int column, const QString &number);
    void setText(int row, int column, const QString &text);
    // The computed value of a formula cell, kept with its formula; an empty text clears it.
    void setFormulaResult(int row, int column, const QString &number);

    // Read from the sheet's layout: widths of columns (in characters) and merged ranges.
    QMap<int, double> columnWidths() const;
    QList<Range> mergedRanges() const;
    // The height of a row in points, 0 when the row keeps the default height.
    double rowHeight(int row) const;
    // True when the page setup prints the sheet across the paper.
    bool landscape() const;

    // The sheet's XML with its cells written back.
    QByteArray toXml() const;
    // Parses a sheet part; the shared strings resolve the cells that refer to them.
    static std::optional<Worksheet> fromXml(const QByteArray &xml, const QStringList &shared);

private:
    struct Row
    {
        int index = 0;
        QXmlStreamAttributes attributes;
        QList<Cell> cells; // in column order
    };
    Cell &cellAt(int row, int column);

    QByteArray m_before, m_after; // the part around the cells, kept as it stands
    QString m_prefix;             // the namespace prefix of the cell elements, if any
    QList<Row> m_rows;            // in row order
};

// A workbook in memory. Opening reads every part of the file; saving writes them all again.
class Workbook
{
public:
    // Nothing, with the reason in `error`, when the bytes are not a zip file holding a workbook.
    static std::optional<Workbook> fromBytes(const QByteArray &bytes, QString *error = nullptr);
    // A new workbook with the sheets given, as name and sheet XML, and the styles part.
    static Workbook create(const QList<std::pair<QString, QByteArray>> &sheets,
                           const QByteArray &styles);
    // The styles part of a workbook that needs only the default format.
    static QByteArray defaultStyles();
    // The XML of an empty sheet.
    static QByteArray emptySheetXml();

    QStringList sheetNames() const;
    int indexOf(const QString &name) const; // -1 when no sheet has that name

    std::optional<Worksheet> worksheet(int index) const;
    void setWorksheet(int index, const Worksheet &sheet);

    // A copy of sheet `source` (cells, styles, columns, merged cells and page setup; not its
    // drawings or embedded objects) under `name`, placed at `position` (0-based). Returns the
    // copy's index.
    int copySheet(int source, const QString &name, int position);
    // Sheet `target` takes the content of sheet `source`, keeping its own name and place.
    void replaceSheetContent(int target, int source);
    // Spreadsheet formulas are computed afresh when the file is next opened.
    void requestFullRecalculation();

    // The cell formats of the workbook's styles, by their index (a cell's style()).
    QList<CellFormat> cellFormats() const;

    QByteArray toBytes() const;

private:
    struct SheetEntry
    {
        QString name;
        QString part; // "xl/worksheets/sheet1.xml"
    };
    bool load(QString *error);
    QString freePartName() const;
    QString freeRelationshipId() const;
    void addSheetEntry(const QString &name, const QString &part, int position);
    void dropCalculationChain();

    QStringList m_order; // the parts in the order of the file
    QMap<QString, QByteArray> m_parts;
    QList<SheetEntry> m_sheets;
    QStringList m_shared; // the shared strings
};

} // namespace Sheet
