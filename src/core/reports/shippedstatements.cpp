/*
 * Builds the workbooks of the shipped statements from tab-separated layout texts kept in the
 * program's resources. layoutOf parses a text into column widths, amount and centered columns and
 * rows of cell texts; sheetOf turns that layout into worksheet XML, asking styleOf for each cell's
 * format and writeCell for its content. The format is an index into the cellXfs list of the fixed
 * stylesheet from styles(), so the Style enumerators must keep the same order as those xf entries.
 * workbook pairs the sheet XML with that stylesheet under the formula sheet's name, and
 * installMissing writes each workbook through StatementBook::write only where no file exists yet.
 */
#include "core/reports/shippedstatements.h"

#include "core/db/dberror.h"
#include "core/reports/statementbook.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QXmlStreamWriter>

namespace ShippedStatements {

namespace {

// The cell formats of the styles part below, by their place in cellXfs.
enum Style { Plain, Title, Info, Heading, Text, Centered, Amount, InfoCenter, InfoRight };

// The stylesheet every shipped workbook carries; its nine cellXfs entries are addressed by Style
// values, so an entry added here needs an enumerator at the same place. Number format 164 (grouped
// thousands, two decimals) is used only by the Amount entry.
QByteArray styles()
{
    return QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"#,##0.00\"/></numFmts>"
        "<fonts count=\"3\">"
        "<font><sz val=\"10\"/><name val=\"宋体\"/><charset val=\"134\"/></font>"
        "<font><b/><sz val=\"16\"/><name val=\"宋体\"/><charset val=\"134\"/></font>"
        "<font><b/><sz val=\"10\"/><name val=\"宋体\"/><charset val=\"134\"/></font></fonts>"
        "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
        "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
        "<borders count=\"2\"><border><left/><right/><top/><bottom/><diagonal/></border>"
        "<border><left style=\"thin\"/><right style=\"thin\"/><top style=\"thin\"/>"
        "<bottom style=\"thin\"/><diagonal/></border></borders>"
        "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
        "borderId=\"0\"/></cellStyleXfs>"
        "<cellXfs count=\"9\">"
        "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
        "<xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\" "
        "applyAlignment=\"1\"><alignment horizontal=\"center\" vertical=\"center\"/></xf>"
        "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
        "<xf numFmtId=\"0\" fontId=\"2\" fillId=\"0\" borderId=\"1\" xfId=\"0\" applyFont=\"1\" "
        "applyBorder=\"1\" applyAlignment=\"1\"><alignment horizontal=\"center\" "
        "vertical=\"center\" wrapText=\"1\"/></xf>"
        "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"1\" xfId=\"0\" applyBorder=\"1\" "
        "applyAlignment=\"1\"><alignment vertical=\"center\"/></xf>"
        "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"1\" xfId=\"0\" applyBorder=\"1\" "
        "applyAlignment=\"1\"><alignment horizontal=\"center\" vertical=\"center\"/></xf>"
        "<xf numFmtId=\"164\" fontId=\"0\" fillId=\"0\" borderId=\"1\" xfId=\"0\" "
        "applyNumberFormat=\"1\" applyBorder=\"1\" applyAlignment=\"1\">"
        "<alignment horizontal=\"right\" vertical=\"center\"/></xf>"
        "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" "
        "applyAlignment=\"1\"><alignment horizontal=\"center\"/></xf>"
        "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" "
        "applyAlignment=\"1\"><alignment horizontal=\"right\"/></xf>"
        "</cellXfs>"
        "<cellStyles count=\"1\"><cellStyle name=\"常规\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
        "</styleSheet>");
}

// The parsed layout file; the size of widths is the number of columns the sheet gets, and any
// cells of a row beyond that count are never written.
struct Layout
{
    QList<double> widths;
    QSet<int> amounts, centered; // 1-based columns
    QList<QStringList> rows;
};

// Turns a column letter such as "C" into its 1-based number by parsing it as the cell name "C1";
// letters that do not form a name give 0, which no real column matches.
int columnOf(const QString &letter)
{
    const auto ref = Sheet::parseCellName(letter + QStringLiteral("1"));
    return ref ? ref->column : 0;
}

Layout layoutOf(const QString &text)
{
    Layout layout;
    // Empty lines and lines starting with '#' are skipped. A directive is recognised by the first
    // tab-separated cell, and any other line becomes the next row, so line order in the file is
    // row order in the sheet.
    for (const QString &line : text.split(u'\n')) {
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList cells = line.split(u'\t');
        if (cells.first() == QLatin1String("@widths")) {
            for (const QString &width : cells.mid(1))
                layout.widths << width.toDouble();
        } else if (cells.first() == QLatin1String("@amounts")) {
            for (const QString &column : cells.mid(1))
                layout.amounts << columnOf(column);
        } else if (cells.first() == QLatin1String("@center")) {
            for (const QString &column : cells.mid(1))
                layout.centered << columnOf(column);
        } else {
            layout.rows << cells;
        }
    }
    return layout;
}

// The format of a cell by the part of the statement it stands in.
Style styleOf(const Layout &layout, int row, int column)
{
    // Rows 1 to 3 have fixed roles whatever the directives say; amount columns are checked before
    // centered ones, so a column named in both is formatted as an amount.
    const int columns = int(layout.widths.size());
    if (row == 1)
        return Title;
    if (row == 2)
        return column == 1 ? Info : column == columns ? InfoRight : InfoCenter;
    if (row == 3)
        return Heading;
    if (layout.amounts.contains(column))
        return Amount;
    return layout.centered.contains(column) ? Centered : Text;
}

void writeCell(QXmlStreamWriter &w, const Layout &layout, int row, int column, const QString &text)
{
    w.writeStartElement(QStringLiteral("c"));
    w.writeAttribute(QStringLiteral("r"), Sheet::cellName(row, column));
    w.writeAttribute(QStringLiteral("s"), QString::number(styleOf(layout, row, column)));
    // A text whose whole content parses as an integer, such as "12", becomes a number value;
    // "12.5" or "1,000" fail the parse and are written as inline strings.
    bool number = false;
    text.toLongLong(&number);
    if (text.startsWith(u'=')) {
        // The leading "=" is dropped because the f element holds the formula without it.
        w.writeTextElement(QStringLiteral("f"), text.mid(1));
    } else if (number) {
        w.writeTextElement(QStringLiteral("v"), text);
    } else if (!text.isEmpty()) {
        w.writeAttribute(QStringLiteral("t"), QStringLiteral("inlineStr"));
        w.writeStartElement(QStringLiteral("is"));
        w.writeTextElement(QStringLiteral("t"), text);
        w.writeEndElement();
    }
    w.writeEndElement();
}

QByteArray sheetOf(const Layout &layout)
{
    // The dimension and column widths come from the widths and row counts, so the widths directive
    // must list every column the rows use.
    const int columns = int(layout.widths.size());
    const int rows = int(layout.rows.size());
    QByteArray xml;
    QXmlStreamWriter w(&xml);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("worksheet"));
    w.writeDefaultNamespace(
        QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main"));
    w.writeStartElement(QStringLiteral("sheetPr"));
    w.writeEmptyElement(QStringLiteral("pageSetUpPr"));
    w.writeAttribute(QStringLiteral("fitToPage"), QStringLiteral("1"));
    w.writeEndElement();
    w.writeEmptyElement(QStringLiteral("dimension"));
    w.writeAttribute(QStringLiteral("ref"),
                     QStringLiteral("A1:%1").arg(Sheet::cellName(rows, columns)));
    w.writeStartElement(QStringLiteral("cols"));
    for (int c = 1; c <= columns; ++c) {
        w.writeEmptyElement(QStringLiteral("col"));
        w.writeAttribute(QStringLiteral("min"), QString::number(c));
        w.writeAttribute(QStringLiteral("max"), QString::number(c));
        w.writeAttribute(QStringLiteral("width"), QString::number(layout.widths.at(c - 1)));
        w.writeAttribute(QStringLiteral("customWidth"), QStringLiteral("1"));
    }
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("sheetData"));
    for (int r = 1; r <= rows; ++r) {
        w.writeStartElement(QStringLiteral("row"));
        w.writeAttribute(QStringLiteral("r"), QString::number(r));
        // The title row is taller. Only its first cell is written (see the loop below), and the
        // mergeCells entry spreads it from A1 to the last column.
        if (r == 1) {
            w.writeAttribute(QStringLiteral("ht"), QStringLiteral("30"));
            w.writeAttribute(QStringLiteral("customHeight"), QStringLiteral("1"));
        }
        const QStringList &cells = layout.rows.at(r - 1);
        for (int c = 1; c <= (r == 1 ? 1 : columns); ++c)
            writeCell(w, layout, r, c, cells.value(c - 1));
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("mergeCells"));
    w.writeAttribute(QStringLiteral("count"), QStringLiteral("1"));
    w.writeEmptyElement(QStringLiteral("mergeCell"));
    w.writeAttribute(QStringLiteral("ref"),
                     QStringLiteral("A1:%1").arg(Sheet::cellName(1, columns)));
    w.writeEndElement();
    w.writeEmptyElement(QStringLiteral("pageMargins"));
    // The margins are written as attributes of the pageMargins element that was just opened.
    for (const auto &[name, value] : {std::pair{"left", "0.5"},
                                      {"right", "0.5"},
                                      {"top", "0.6"},
                                      {"bottom", "0.6"},
                                      {"header", "0.3"},
                                      {"footer", "0.3"}})
        w.writeAttribute(QString::fromLatin1(name), QString::fromLatin1(value));
    w.writeEmptyElement(QStringLiteral("pageSetup"));
    w.writeAttribute(QStringLiteral("paperSize"), QStringLiteral("9"));
    // With fitToPage set in sheetPr, fitToWidth 1 and fitToHeight 0 scale all columns onto one
    // page width with as many pages down as needed; sheets of more than four columns print
    // landscape.
    w.writeAttribute(QStringLiteral("orientation"),
                     columns > 4 ? QStringLiteral("landscape") : QStringLiteral("portrait"));
    w.writeAttribute(QStringLiteral("fitToWidth"), QStringLiteral("1"));
    w.writeAttribute(QStringLiteral("fitToHeight"), QStringLiteral("0"));
    w.writeEndElement();
    w.writeEndDocument();
    return xml;
}

} // namespace

QStringList codes()
{
    // Each code must have a matching statements/<code>.tsv resource, or workbook throws.
    return {QStringLiteral("101"), QStringLiteral("102"), QStringLiteral("103")};
}

Sheet::Workbook workbook(const QString &code)
{
    // The layout is read from the Qt resource system; a missing resource throws DbError naming it
    // rather than returning a refusal.
    QFile file(QStringLiteral(":/lanx/reports/statements/%1.tsv").arg(code));
    if (!file.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("缺少程序数据文件：%1").arg(file.fileName()));
    const Layout layout = layoutOf(QString::fromUtf8(file.readAll()));
    // The resulting workbook holds only the formula sheet; period sheets are added later by
    // StatementBook::generate.
    return Sheet::Workbook::create({{StatementBook::FormulaSheet, sheetOf(layout)}}, styles());
}

void installMissing(const QString &home)
{
    // An existing file is skipped whatever it holds. The first failing write throws, which leaves
    // the codes after it uninstalled while the files already written stay on disk.
    for (const QString &code : codes()) {
        const QString path = StatementBook::workbookPath(home, code);
        if (QFileInfo::exists(path))
            continue;
        if (const Status written = StatementBook::write(workbook(code), path); !written)
            throw DbError(written.message());
    }
}

} // namespace ShippedStatements
