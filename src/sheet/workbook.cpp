/*
 * Reads an xlsx package into a map of its zip entries by name, plus the order they came in, and
 * writes that map back in the same order. load finds the sheets through the workbook's
 * relationships. Worksheet parses only the sheetData element into sorted rows and cells and keeps
 * the XML before and after it as raw bytes, so toXml rebuilds the part with everything else
 * unchanged. The editing calls (copySheet, replaceSheetContent, dropCalculationChain,
 * requestFullRecalculation) change the XML text of parts with regular expressions. A caller reads
 * a sheet with worksheet, edits it, stores it with setWorksheet and gets the file from toBytes;
 * create builds a new package from scratch.
 */
#include "sheet/workbook.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <algorithm>
#include <array>

namespace Sheet {

namespace {

const QString WorkbookPart = QStringLiteral("xl/workbook.xml");
const QString WorkbookRels = QStringLiteral("xl/_rels/workbook.xml.rels");
const QString ContentTypes = QStringLiteral("[Content_Types].xml");
const QString WorksheetType =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet");
const QString WorksheetContent =
    QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml");

// A workbook larger than this, unpacked, is refused rather than read into memory.
constexpr qint64 MaxUnpackedBytes = 256LL * 1024 * 1024;

// One entry of a .rels part, with its attributes as written.
struct Relationship
{
    QString id, type, target;
};

// Collects every Relationship element in document order; a missing attribute gives an empty
// string.
QList<Relationship> relationshipsOf(const QByteArray &xml)
{
    QList<Relationship> list;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("Relationship")) {
            const auto a = reader.attributes();
            list.append({a.value(QLatin1String("Id")).toString(),
                         a.value(QLatin1String("Type")).toString(),
                         a.value(QLatin1String("Target")).toString()});
        }
    }
    return list;
}

// A relationship's target as a part name of the zip.
QString partOfTarget(const QString &target)
{
    // An absolute target only loses its slash: "/xl/worksheets/sheet2.xml" gives
    // "xl/worksheets/sheet2.xml".
    if (target.startsWith(u'/'))
        return target.mid(1);
    // A relative target is taken from the xl folder of the workbook part: "worksheets/sheet1.xml"
    // gives "xl/worksheets/sheet1.xml", and "../docProps/app.xml" gives "docProps/app.xml".
    QStringList path = {QStringLiteral("xl")};
    for (const QString &piece : target.split(u'/')) {
        if (piece == QLatin1String(".."))
            path.removeLast();
        else if (piece != QLatin1String("."))
            path << piece;
    }
    return path.join(u'/');
}

QString escaped(const QString &text)
{
    // Escapes &, <, > and double quotes, so a sheet name can sit inside a quoted attribute.
    return text.toHtmlEscaped();
}

// Removes every match of the pattern from the text.
void removeAll(QByteArray &xml, const QString &pattern)
{
    // The part is decoded as UTF-8 and encoded again, so it must be UTF-8 text.
    QString text = QString::fromUtf8(xml);
    text.remove(QRegularExpression(pattern));
    xml = text.toUtf8();
}

// A copied sheet refers to none of its original's related parts (drawings, embedded objects,
// printer settings), and is not selected along with the sheet it was copied from.
QByteArray detachedCopy(QByteArray xml)
{
    // Self-closing elements that point to a drawing, a VML drawing, a header or footer drawing or
    // a background picture.
    removeAll(xml,
              QStringLiteral("<(\\w+:)?(drawing|legacyDrawing|legacyDrawingHF|picture)\\b[^>]*/>"));
    // (?s) lets .*? cross line breaks, and the back reference \2 makes each block end at the
    // closing tag of its own name.
    removeAll(xml,
              QStringLiteral("(?s)<(\\w+:)?(oleObjects|controls|tableParts)\\b.*?</(\\w+:)?\\2>"));
    removeAll(xml, QStringLiteral("<(\\w+:)?tableParts\\b[^>]*/>"));
    // Drops every prefixed id attribute, such as r:id, so nothing in the copy names a relationship
    // of the source sheet.
    removeAll(xml, QStringLiteral("\\s\\w+:id=\"[^\"]*\""));
    // Only one tab should be selected; the copy starts unselected.
    removeAll(xml, QStringLiteral("\\stabSelected=\"(1|true)\""));
    return xml;
}

// Adds `delta` to every number of attribute `name` that is at least `from`.
QByteArray shiftIndices(const QByteArray &xml, const QString &name, int from, int delta)
{
    const QString text = QString::fromUtf8(xml);
    // With name "localSheetId", from 2 and delta 1, localSheetId="1" stays and localSheetId="2"
    // becomes "3"; the text between matches is copied unchanged.
    const QRegularExpression pattern(QStringLiteral("\\b%1=\"(\\d+)\"").arg(name));
    QString result;
    qsizetype last = 0;
    for (auto it = pattern.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        int index = match.captured(1).toInt();
        if (index >= from)
            index += delta;
        result += text.mid(last, match.capturedStart() - last);
        result += QStringLiteral("%1=\"%2\"").arg(name).arg(index);
        last = match.capturedEnd();
    }
    result += text.mid(last);
    return result.toUtf8();
}

QStringList sharedStringsOf(const QByteArray &xml)
{
    QStringList list;
    QXmlStreamReader reader(xml);
    QString current;
    // Depth of open rPh (phonetic) elements; their t text is not part of the string.
    int phonetic = 0;
    bool inItem = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            // Each si item gives one string: the text of all its t elements joined, which covers
            // plain items and rich runs alike. Its place in the list is the index that cells
            // store.
            if (reader.name() == QLatin1String("si")) {
                inItem = true;
                current.clear();
            } else if (reader.name() == QLatin1String("rPh")) {
                ++phonetic;
            } else if (reader.name() == QLatin1String("t") && inItem && phonetic == 0) {
                current += reader.readElementText();
            }
        } else if (reader.isEndElement()) {
            if (reader.name() == QLatin1String("si")) {
                list << current;
                inItem = false;
            } else if (reader.name() == QLatin1String("rPh")) {
                --phonetic;
            }
        }
    }
    return list;
}

QString builtinFormat(int id)
{
    // Only these built-in ids are mapped; any other id gives an empty code, which displayText
    // treats as no format.
    switch (id) {
    case 1:
        return QStringLiteral("0");
    case 2:
        return QStringLiteral("0.00");
    case 3:
        return QStringLiteral("#,##0");
    case 4:
        return QStringLiteral("#,##0.00");
    case 9:
        return QStringLiteral("0%");
    case 10:
        return QStringLiteral("0.00%");
    default:
        return QString();
    }
}

} // namespace

// Bijective base 26: 1 gives A, 26 gives Z, 27 gives AA. For 28, (27 % 26) = 1 gives B and 27 / 26
// = 1 gives A, so "AB". Zero or less gives an empty name.
QString columnName(int column)
{
    QString name;
    while (column > 0) {
        const int digit = (column - 1) % 26;
        name.prepend(QChar(u'A' + digit));
        column = (column - 1) / 26;
    }
    return name;
}

QString cellName(int row, int column)
{
    return columnName(column) + QString::number(row);
}

std::optional<CellRef> parseCellName(QStringView name)
{
    // Accepts an optional $ before the letters and before the digits, as in "$B$12" (row 12,
    // column 2).
    qsizetype i = 0;
    if (i < name.size() && name.at(i) == u'$')
        ++i;
    int column = 0;
    const qsizetype letters = i;
    // At most three capital letters; lower case fails, and "AAAA1" fails because the fourth letter
    // is not a digit.
    while (i < name.size() && name.at(i) >= u'A' && name.at(i) <= u'Z' && i - letters < 3)
        column = column * 26 + (name.at(i++).unicode() - u'A' + 1);
    if (i == letters)
        return std::nullopt;
    if (i < name.size() && name.at(i) == u'$')
        ++i;
    int row = 0;
    const qsizetype digits = i;
    while (i < name.size() && name.at(i).isDigit() && i - digits < 7)
        row = row * 10 + (name.at(i++).unicode() - u'0');
    // Fails with no digits, more than seven digits, anything left over, or row 0.
    if (i == digits || i != name.size() || row == 0)
        return std::nullopt;
    return CellRef{row, column};
}

int Cell::style() const
{
    // The s attribute indexes the list that cellFormats returns; without it the style is 0.
    return attributes.value(QLatin1String("s")).toInt();
}

// ---- Worksheet ----

QList<const Cell *> Worksheet::cells() const
{
    // The pointers lead into m_rows; any later cellAt or set call may insert rows or cells and
    // invalidate them.
    QList<const Cell *> list;
    for (const Row &row : m_rows) {
        for (const Cell &cell : row.cells)
            list << &cell;
    }
    return list;
}

const Cell *Worksheet::cell(int row, int column) const
{
    // Binary searches rely on rows sorted by index and cells by column, which fromXml requires and
    // cellAt keeps.
    const auto r = std::lower_bound(m_rows.begin(), m_rows.end(), row,
                                    [](const Row &a, int index) { return a.index < index; });
    if (r == m_rows.end() || r->index != row)
        return nullptr;
    const auto c = std::lower_bound(r->cells.begin(), r->cells.end(), column,
                                    [](const Cell &a, int index) { return a.column < index; });
    return c == r->cells.end() || c->column != column ? nullptr : &*c;
}

// Finds or inserts the row and then the cell in their sorted place; the reference lasts only until
// the next insertion.
Cell &Worksheet::cellAt(int row, int column)
{
    auto r = std::lower_bound(m_rows.begin(), m_rows.end(), row,
                              [](const Row &a, int index) { return a.index < index; });
    if (r == m_rows.end() || r->index != row)
        r = m_rows.insert(r, Row{row, {}, {}});
    auto c = std::lower_bound(r->cells.begin(), r->cells.end(), column,
                              [](const Cell &a, int index) { return a.column < index; });
    if (c == r->cells.end() || c->column != column) {
        Cell cell;
        cell.row = row;
        cell.column = column;
        c = r->cells.insert(c, cell);
    }
    return *c;
}

Range Worksheet::usedRange() const
{
    // Counts every stored cell, empty ones included. Rows are ascending, so each non-empty row
    // moves lastRow down, while columns take the minimum and maximum over rows. Rows 2 and 5 with
    // cells B and D–F give B2:F5; a sheet with no cells keeps the default range.
    Range range;
    for (const Row &row : m_rows) {
        if (row.cells.isEmpty())
            continue;
        if (range.isEmpty()) {
            range = {row.index, row.cells.front().column, row.index, row.cells.back().column};
            continue;
        }
        range.lastRow = row.index;
        range.firstColumn = std::min(range.firstColumn, row.cells.front().column);
        range.lastColumn = std::max(range.lastColumn, row.cells.back().column);
    }
    return range;
}

void Worksheet::setNumber(int row, int column, const QString &number)
{
    Cell &cell = cellAt(row, column);
    cell.kind = Cell::Kind::Number;
    cell.value = number;
    // Dropping the formula and the shared index makes toXml write the number as a plain value.
    cell.formula.clear();
    cell.formulaAttributes.clear();
    cell.sharedIndex = -1;
}

void Worksheet::setText(int row, int column, const QString &text)
{
    Cell &cell = cellAt(row, column);
    cell.kind = Cell::Kind::Text;
    cell.value = text;
    cell.formula.clear();
    cell.formulaAttributes.clear();
    // sharedIndex -1 makes toXml write the text inline instead of as a shared string.
    cell.sharedIndex = -1;
}

// Keeps the formula and only replaces its cached result; an empty result makes the cell Empty, so
// no value is written.
void Worksheet::setFormulaResult(int row, int column, const QString &number)
{
    Cell &cell = cellAt(row, column);
    cell.kind = number.isEmpty() ? Cell::Kind::Empty : Cell::Kind::Number;
    cell.value = number;
    cell.sharedIndex = -1;
}

QMap<int, double> Worksheet::columnWidths() const
{
    QMap<int, double> widths;
    // Column widths sit in the col elements before sheetData, so only m_before is searched.
    static const QRegularExpression col(QStringLiteral("<(\\w+:)?col\\s([^>]*)/?>"));
    static const QRegularExpression attr(QStringLiteral("(\\w+)=\"([^\"]*)\""));
    const QString text = QString::fromUtf8(m_before);
    for (auto it = col.globalMatch(text); it.hasNext();) {
        QMap<QString, QString> a;
        const QString attributes = it.next().captured(2);
        for (auto at = attr.globalMatch(attributes); at.hasNext();) {
            const auto m = at.next();
            a.insert(m.captured(1), m.captured(2));
        }
        const int min = a.value(QStringLiteral("min")).toInt();
        // A col element spans min to max, capped at 1001 columns; min 2, max 4, width 12.5 gives
        // columns 2, 3 and 4 that width. A later element overwrites an earlier one.
        const int max = std::min(a.value(QStringLiteral("max")).toInt(), min + 1000);
        for (int c = min; c >= 1 && c <= max; ++c)
            widths.insert(c, a.value(QStringLiteral("width")).toDouble());
    }
    return widths;
}

QList<Range> Worksheet::mergedRanges() const
{
    QList<Range> ranges;
    static const QRegularExpression merge(
        QStringLiteral("<(\\w+:)?mergeCell\\s[^>]*ref=\"([A-Z$0-9]+):([A-Z$0-9]+)\""));
    // Merge ranges follow sheetData, so only m_after is searched; a range whose corners do not
    // parse is dropped.
    const QString text = QString::fromUtf8(m_after);
    for (auto it = merge.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        const auto from = parseCellName(m.captured(2));
        const auto to = parseCellName(m.captured(3));
        if (from && to)
            ranges.append({from->row, from->column, to->row, to->column});
    }
    return ranges;
}

double Worksheet::rowHeight(int row) const
{
    const auto r = std::lower_bound(m_rows.begin(), m_rows.end(), row,
                                    [](const Row &a, int index) { return a.index < index; });
    // 0 when the row has no element or no ht attribute.
    if (r == m_rows.end() || r->index != row)
        return 0;
    return r->attributes.value(QLatin1String("ht")).toDouble();
}

bool Worksheet::landscape() const
{
    // A plain text search of the part after sheetData, where the page setup lies.
    return m_after.contains("orientation=\"landscape\"");
}

std::optional<Worksheet> Worksheet::fromXml(const QByteArray &xml, const QStringList &shared)
{
    // The first tag that is neither a declaration nor a comment is taken as the root element.
    static const QRegularExpression root(QStringLiteral("<([\\w:]+)[^>]*>"));
    static const QRegularExpression open(QStringLiteral("<(\\w+:)?sheetData(\\s[^>]*)?(/?)>"));
    const QString text = QString::fromUtf8(xml);
    auto rootMatch = root.globalMatch(text);
    QRegularExpressionMatch rootTag;
    while (rootMatch.hasNext()) {
        rootTag = rootMatch.next();
        if (!rootTag.captured(0).startsWith(QLatin1String("<?"))
            && !rootTag.captured(0).startsWith(QLatin1String("<!")))
            break;
    }
    const auto start = open.match(text);
    if (!rootTag.hasMatch() || !start.hasMatch())
        return std::nullopt;

    Worksheet sheet;
    sheet.m_prefix = start.captured(1);
    qsizetype end = start.capturedEnd();
    QString body;
    // An empty capture means sheetData has content, and body becomes the whole element with its
    // tags. A self-closing sheetData leaves body empty, and m_after starts right after it.
    if (start.captured(3).isEmpty()) {
        const QString close = QStringLiteral("</%1sheetData>").arg(sheet.m_prefix);
        const qsizetype at = text.indexOf(close, end);
        if (at < 0)
            return std::nullopt;
        body = text.mid(start.capturedStart(), at + close.size() - start.capturedStart());
        end = at + close.size();
    }
    // The text around sheetData is kept as bytes so that toXml writes it back unchanged.
    sheet.m_before = text.left(start.capturedStart()).toUtf8();
    sheet.m_after = text.mid(end).toUtf8();
    if (body.isEmpty())
        return sheet;

    // The cells are read inside the sheet's own root element, so that every prefix they use is
    // declared.
    QXmlStreamReader reader(rootTag.captured(0) + body
                            + QStringLiteral("</%1>").arg(rootTag.captured(1)));
    // Only the most recent row and cell are kept as pointers; each is reset as the next one is
    // appended.
    Row *row = nullptr;
    Cell *cell = nullptr;
    int nextRow = 1, nextColumn = 1;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            const auto name = reader.name();
            if (name == QLatin1String("row")) {
                QXmlStreamAttributes attributes;
                // A row without r takes the next index. Indexes must strictly rise, so a repeated
                // row also fails.
                int index = nextRow;
                for (const auto &a : reader.attributes()) {
                    // r is dropped from the stored attributes; toXml writes it again from the
                    // index.
                    if (a.qualifiedName() == QLatin1String("r"))
                        index = a.value().toInt();
                    else
                        attributes.append(a);
                }
                if (index < nextRow)
                    return std::nullopt; // rows out of order: not a sheet written by the rules
                sheet.m_rows.append(Row{index, attributes, {}});
                row = &sheet.m_rows.last();
                nextRow = index + 1;
                nextColumn = 1;
            } else if (name == QLatin1String("c") && row) {
                Cell c;
                c.row = row->index;
                // A cell without r takes the column after the previous one; columns must strictly
                // rise within the row.
                c.column = nextColumn;
                QString type;
                for (const auto &a : reader.attributes()) {
                    if (a.qualifiedName() == QLatin1String("r")) {
                        const auto ref = parseCellName(a.value());
                        if (!ref)
                            return std::nullopt;
                        c.column = ref->column;
                    } else if (a.qualifiedName() == QLatin1String("t")) {
                        type = a.value().toString();
                    } else {
                        c.attributes.append(a);
                    }
                }
                if (!row->cells.isEmpty() && c.column <= row->cells.last().column)
                    return std::nullopt;
                nextColumn = c.column + 1;
                // s, inlineStr, str and d are read as text, b as boolean and e as error; anything
                // else, or no type, as a number.
                c.kind = type == QLatin1String("s") || type == QLatin1String("inlineStr")
                                 || type == QLatin1String("str") || type == QLatin1String("d")
                             ? Cell::Kind::Text
                         : type == QLatin1String("b") ? Cell::Kind::Boolean
                         : type == QLatin1String("e") ? Cell::Kind::Error
                                                      : Cell::Kind::Number;
                // -2 marks a shared-string cell whose index is still to come in its v element; -1
                // means no shared string.
                if (type == QLatin1String("s"))
                    c.sharedIndex = -2; // resolved with the value
                row->cells.append(c);
                cell = &row->cells.last();
            } else if (name == QLatin1String("f") && cell) {
                cell->formulaAttributes = reader.attributes();
                cell->formula = reader.readElementText();
            } else if (name == QLatin1String("v") && cell) {
                const QString v = reader.readElementText();
                if (cell->sharedIndex == -2) {
                    const int index = v.toInt();
                    cell->sharedIndex = index;
                    // An index outside the shared list gives empty text but keeps the index.
                    cell->value =
                        index >= 0 && index < shared.size() ? shared.at(index) : QString();
                } else if (cell->kind == Cell::Kind::Boolean) {
                    // Booleans are stored as TRUE or FALSE; toXml turns them back into 1 or 0.
                    cell->value =
                        v == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
                } else {
                    cell->value = v;
                }
            } else if (name == QLatin1String("t") && cell) {
                // Appends, so the runs of a rich inline string join into one text.
                cell->value += reader.readElementText(); // inline text and its rich runs
            } else if (name == QLatin1String("rPh")) {
                // Phonetic runs are skipped so their t text is not appended to the cell.
                reader.skipCurrentElement();
            }
        } else if (reader.isEndElement() && reader.name() == QLatin1String("c") && cell) {
            // A number cell without a value becomes Empty, so toXml writes no value for it but
            // keeps its attributes.
            if (cell->kind == Cell::Kind::Number && cell->value.isEmpty())
                cell->kind = Cell::Kind::Empty;
            // A shared cell without v falls back to -1, so toXml writes its text inline.
            if (cell->sharedIndex == -2)
                cell->sharedIndex = -1;
            cell = nullptr;
        }
    }
    if (reader.hasError())
        return std::nullopt;
    return sheet;
}

QByteArray Worksheet::toXml() const
{
    QByteArray data;
    QXmlStreamWriter w(&data);
    const QString p = m_prefix;
    // The prefix comes from the parsed sheetData and relies on the declarations of the root
    // element kept in m_before.
    w.writeStartElement(p + QStringLiteral("sheetData"));
    for (const Row &row : m_rows) {
        w.writeStartElement(p + QStringLiteral("row"));
        w.writeAttribute(QStringLiteral("r"), QString::number(row.index));
        for (const auto &a : row.attributes)
            w.writeAttribute(a.qualifiedName().toString(), a.value().toString());
        for (const Cell &cell : row.cells) {
            w.writeStartElement(p + QStringLiteral("c"));
            w.writeAttribute(QStringLiteral("r"), cellName(cell.row, cell.column));
            for (const auto &a : cell.attributes)
                w.writeAttribute(a.qualifiedName().toString(), a.value().toString());
            const bool formula = !cell.formula.isEmpty() || !cell.formulaAttributes.isEmpty();
            switch (cell.kind) {
            case Cell::Kind::Text:
                // Text is written as a shared string when it has an index, as a formula string
                // when it has a formula, and inline otherwise.
                w.writeAttribute(QStringLiteral("t"), cell.sharedIndex >= 0 ? QStringLiteral("s")
                                                      : formula             ? QStringLiteral("str")
                                                                : QStringLiteral("inlineStr"));
                break;
            case Cell::Kind::Boolean:
                w.writeAttribute(QStringLiteral("t"), QStringLiteral("b"));
                break;
            case Cell::Kind::Error:
                w.writeAttribute(QStringLiteral("t"), QStringLiteral("e"));
                break;
            default:
                break;
            }
            if (formula) {
                w.writeStartElement(p + QStringLiteral("f"));
                for (const auto &a : cell.formulaAttributes)
                    w.writeAttribute(a.qualifiedName().toString(), a.value().toString());
                w.writeCharacters(cell.formula);
                w.writeEndElement();
            }
            // Inline text goes in is/t with spaces kept. Other kinds write v with the shared
            // index, 1 or 0 for booleans, or the stored value, and Empty cells write none.
            if (cell.kind == Cell::Kind::Text && cell.sharedIndex < 0 && !formula) {
                w.writeStartElement(p + QStringLiteral("is"));
                w.writeStartElement(p + QStringLiteral("t"));
                w.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
                w.writeCharacters(cell.value);
                w.writeEndElement();
                w.writeEndElement();
            } else if (cell.kind != Cell::Kind::Empty) {
                const QString v = cell.sharedIndex >= 0 ? QString::number(cell.sharedIndex)
                                  : cell.kind == Cell::Kind::Boolean
                                      ? QString(cell.value == QLatin1String("TRUE") ? u'1' : u'0')
                                      : cell.value;
                w.writeTextElement(p + QStringLiteral("v"), v);
            }
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    return m_before + data + m_after;
}

// ---- Workbook ----

std::optional<Workbook> Workbook::fromBytes(const QByteArray &bytes, QString *error)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return std::nullopt;
    };
    // QBuffer needs a non-const array, hence the copy.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdUnzip))
        return fail(QStringLiteral("不是 zip 文件"));
    Workbook book;
    qint64 total = 0;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info))
            return fail(QStringLiteral("zip 文件已损坏"));
        // Directory entries hold no data and are not kept as parts.
        if (info.name.endsWith(u'/'))
            continue;
        // The running total of declared sizes is checked before each entry is read, so an
        // oversized package fails before it is unpacked.
        total += qint64(info.uncompressedSize);
        if (total > MaxUnpackedBytes)
            return fail(QStringLiteral("文件过大"));
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("zip 文件已损坏"));
        const QByteArray data = file.readAll();
        file.close();
        // The bytes read must match the declared size, or the entry counts as damaged.
        if (file.getZipError() != 0 || data.size() != qint64(info.uncompressedSize))
            return fail(QStringLiteral("zip 文件已损坏"));
        // The zip order is kept so that toBytes writes the parts in the same order.
        book.m_order << info.name;
        book.m_parts.insert(info.name, data);
    }
    if (zip.getZipError() != 0)
        return fail(QStringLiteral("zip 文件已损坏"));
    zip.close();
    QString why;
    if (!book.load(&why))
        return fail(why);
    return book;
}

// error must not be null. The workbook part, its relationships and the content types must all be
// present.
bool Workbook::load(QString *error)
{
    if (!m_parts.contains(WorkbookPart) || !m_parts.contains(WorkbookRels)
        || !m_parts.contains(ContentTypes)) {
        *error = QStringLiteral("不是 Excel 工作簿");
        return false;
    }
    QMap<QString, QString> targets;
    for (const Relationship &r : relationshipsOf(m_parts.value(WorkbookRels))) {
        targets.insert(r.id, partOfTarget(r.target));
        // The shared strings come from the part that a relationship of this type names; with
        // several, the last one wins.
        if (r.type.endsWith(QLatin1String("/sharedStrings")))
            m_shared = sharedStringsOf(m_parts.value(partOfTarget(r.target)));
    }
    QXmlStreamReader reader(m_parts.value(WorkbookPart));
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement() || reader.name() != QLatin1String("sheet"))
            continue;
        QString id;
        for (const auto &a : reader.attributes()) {
            // The relationship id is the id attribute with any prefix, since writers use different
            // prefixes; an unprefixed id is ignored.
            if (a.name() == QLatin1String("id") && !a.prefix().isEmpty())
                id = a.value().toString();
        }
        const QString part = targets.value(id);
        // A sheet whose id names no stored part fails the whole load.
        if (!m_parts.contains(part)) {
            *error = QStringLiteral("工作簿缺少工作表 %1").arg(part);
            return false;
        }
        m_sheets.append({reader.attributes().value(QLatin1String("name")).toString(), part});
    }
    // A workbook with no sheets is refused as well.
    if (reader.hasError() || m_sheets.isEmpty()) {
        *error = QStringLiteral("不是 Excel 工作簿");
        return false;
    }
    return true;
}

QStringList Workbook::sheetNames() const
{
    QStringList names;
    for (const SheetEntry &entry : m_sheets)
        names << entry.name;
    return names;
}

int Workbook::indexOf(const QString &name) const
{
    // -1 when no sheet has the name; the first match when several share it.
    return int(sheetNames().indexOf(name));
}

std::optional<Worksheet> Workbook::worksheet(int index) const
{
    if (index < 0 || index >= m_sheets.size())
        return std::nullopt;
    // Parses the part afresh on each call; changes stay in the copy until setWorksheet stores
    // them.
    return Worksheet::fromXml(m_parts.value(m_sheets.at(index).part), m_shared);
}

void Workbook::setWorksheet(int index, const Worksheet &sheet)
{
    // index must be in range. The part is replaced by the rebuilt XML.
    m_parts.insert(m_sheets.at(index).part, sheet.toXml());
}

QString Workbook::freePartName() const
{
    // Starts from one past the sheet count and goes up to the first unused name: with three sheets
    // and sheet4.xml taken, this gives sheet5.xml.
    for (int n = m_sheets.size() + 1;; ++n) {
        const QString part = QStringLiteral("xl/worksheets/sheet%1.xml").arg(n);
        if (!m_parts.contains(part))
            return part;
    }
}

QString Workbook::freeRelationshipId() const
{
    const QString rels = QString::fromUtf8(m_parts.value(WorkbookRels));
    // The rIdS numbers are tried from 1 until the quoted id appears nowhere in the relationships
    // text.
    for (int n = 1;; ++n) {
        const QString id = QStringLiteral("rIdS%1").arg(n);
        if (!rels.contains(QStringLiteral("\"%1\"").arg(id)))
            return id;
    }
}

void Workbook::addSheetEntry(const QString &name, const QString &part, int position)
{
    const QString id = freeRelationshipId();
    QString rels = QString::fromUtf8(m_parts.value(WorkbookRels));
    // Inserted before the last closing tag, that of the Relationships element, with an absolute
    // target.
    rels.insert(rels.lastIndexOf(QLatin1String("</")),
                QStringLiteral("<Relationship Id=\"%1\" Type=\"%2\" Target=\"/%3\"/>")
                    .arg(id, WorksheetType, part));
    m_parts.insert(WorkbookRels, rels.toUtf8());

    QString types = QString::fromUtf8(m_parts.value(ContentTypes));
    types.insert(types.lastIndexOf(QLatin1String("</")),
                 QStringLiteral("<Override PartName=\"/%1\" ContentType=\"%2\"/>")
                     .arg(part, WorksheetContent));
    m_parts.insert(ContentTypes, types.toUtf8());

    // Sheet-local names (print areas, print titles) and the active tab count sheets by place.
    QByteArray book =
        shiftIndices(m_parts.value(WorkbookPart), QStringLiteral("localSheetId"), position, 1);
    // Inserting a sheet at position moves every later sheet one place on: with position 1,
    // localSheetId="1" becomes "2" and "0" stays.
    book = shiftIndices(book, QStringLiteral("activeTab"), position, 1);
    QString text = QString::fromUtf8(book);
    static const QRegularExpression sheet(
        QStringLiteral("<(\\w+:)?sheet\\s[^>]*?(\\w+):id=[^>]*/>"));
    QList<QRegularExpressionMatch> entries;
    for (auto it = sheet.globalMatch(text); it.hasNext();)
        entries << it.next();
    int sheetId = 0;
    static const QRegularExpression idPattern(QStringLiteral("sheetId=\"(\\d+)\""));
    // The new sheetId is one more than the largest in use, so it never repeats an existing one.
    for (const auto &m : entries)
        sheetId = std::max(sheetId, idPattern.match(m.captured(0)).captured(1).toInt());
    const auto &model = entries.first();
    // The prefix of the relationship id is declared on the element itself: some writers declare
    // it on each sheet element rather than on the workbook.
    const QString prefix = model.captured(2);
    const QRegularExpression declared(QStringLiteral("xmlns:%1=\"([^\"]+)\"").arg(prefix));
    // The first declaration of that prefix in the workbook gives the namespace; without one, the
    // standard relationships namespace is used.
    const QString uri = declared.match(text).hasMatch()
                            ? declared.match(text).captured(1)
                            : QStringLiteral("http://schemas.openxmlformats.org/officeDocument/"
                                             "2006/relationships");
    // The new element declares its own prefix, so it is valid wherever it is inserted.
    const QString element =
        QStringLiteral("<%1sheet xmlns:%4=\"%6\" name=\"%2\" sheetId=\"%3\" %4:id=\"%5\"/>")
            .arg(model.captured(1), escaped(name))
            .arg(sheetId + 1)
            .arg(prefix, id, uri);
    // Position 0 goes before the first sheet element and any other position after the element
    // before it, capped at the last: position 2 of 3 goes after the second.
    const qsizetype at =
        position == 0 ? entries.first().capturedStart()
                      : entries.at(std::min<qsizetype>(position, entries.size()) - 1).capturedEnd();
    text.insert(at, element);
    m_parts.insert(WorkbookPart, text.toUtf8());
    m_sheets.insert(position, {name, part});
}

int Workbook::copySheet(int source, const QString &name, int position)
{
    // Out-of-range positions are clamped: 99 with three sheets becomes 3, and that clamped
    // position is returned.
    position = std::clamp(position, 0, int(m_sheets.size()));
    const QString part = freePartName();
    // The new part must be listed in m_order, or toBytes would not write it.
    m_order << part;
    m_parts.insert(part, detachedCopy(m_parts.value(m_sheets.at(source).part)));
    addSheetEntry(name, part, position);
    return position;
}

void Workbook::replaceSheetContent(int target, int source)
{
    const QString part = m_sheets.at(target).part;
    m_parts.insert(part, detachedCopy(m_parts.value(m_sheets.at(source).part)));
    // The replaced content's related parts are no longer referred to.
    const QString rels = part.section(u'/', 0, -2) + QStringLiteral("/_rels/")
                         + part.section(u'/', -1) + QStringLiteral(".rels");
    m_parts.remove(rels);
    m_order.removeAll(rels);
}

void Workbook::dropCalculationChain()
{
    // The chain lists the formula cells of the last calculation; cells that lost their formula
    // would make it wrong, and the spreadsheet rebuilds it anyway.
    m_parts.remove(QStringLiteral("xl/calcChain.xml"));
    m_order.removeAll(QStringLiteral("xl/calcChain.xml"));
    QByteArray rels = m_parts.value(WorkbookRels);
    // Removes the calculation chain's relationship and content type entry, so no reference to the
    // removed part remains.
    removeAll(rels, QStringLiteral("<Relationship\\s[^>]*calcChain\\.xml\"[^>]*/>"));
    m_parts.insert(WorkbookRels, rels);
    QByteArray types = m_parts.value(ContentTypes);
    removeAll(types, QStringLiteral("<Override\\s[^>]*calcChain\\.xml\"[^>]*/>"));
    m_parts.insert(ContentTypes, types);
}

void Workbook::requestFullRecalculation()
{
    // The chain is dropped here even when no place for calcPr is found below.
    dropCalculationChain();
    QString text = QString::fromUtf8(m_parts.value(WorkbookPart));
    static const QRegularExpression calc(QStringLiteral("<(\\w+:)?calcPr\\b([^>]*?)(/?)>"));
    const auto match = calc.match(text);
    if (match.hasMatch()) {
        // Any existing fullCalcOnLoad is removed before the new one is added, so the attribute is
        // never doubled; the other attributes and a self-closing form are kept.
        QString attributes = match.captured(2);
        attributes.remove(QRegularExpression(QStringLiteral("\\sfullCalcOnLoad=\"[^\"]*\"")));
        text.replace(match.capturedStart(), match.capturedLength(),
                     QStringLiteral("<%1calcPr%2 fullCalcOnLoad=\"1\"%3>")
                         .arg(match.captured(1), attributes, match.captured(3)));
    } else {
        // calcPr follows the defined names, or the sheets when there are none.
        static const QRegularExpression after(
            QStringLiteral("</(\\w+:)?definedNames>|</(\\w+:)?sheets>"));
        QRegularExpressionMatch last;
        // The last match is taken: definedNames comes after sheets, so it wins when present.
        for (auto it = after.globalMatch(text); it.hasNext();)
            last = it.next();
        // Neither element is found: the workbook part is left as it is.
        if (!last.hasMatch())
            return;
        // Only the matched alternative's group has text, so joining both gives its prefix.
        const QString prefix = last.captured(1) + last.captured(2);
        text.insert(last.capturedEnd(),
                    QStringLiteral("<%1calcPr fullCalcOnLoad=\"1\"/>").arg(prefix));
    }
    m_parts.insert(WorkbookPart, text.toUtf8());
}

QList<CellFormat> Workbook::cellFormats() const
{
    QString stylesPart;
    for (const Relationship &r : relationshipsOf(m_parts.value(WorkbookRels))) {
        // The styles part comes from the relationship of that type; with no styles part the list
        // comes back empty.
        if (r.type.endsWith(QLatin1String("/styles")))
            stylesPart = partOfTarget(r.target);
    }
    QMap<int, QString> codes;
    QList<std::pair<bool, double>> fonts; // bold, size
    QList<std::array<bool, 4>> borders;   // left, top, right, bottom
    QList<CellFormat> formats;
    // Elements are read only inside these sections, so xf entries of cellStyleXfs and fonts found
    // elsewhere are ignored.
    QString section; // the list being read: fonts, borders or cellXfs
    QXmlStreamReader reader(m_parts.value(stylesPart));
    while (!reader.atEnd()) {
        reader.readNext();
        const auto name = reader.name();
        if (reader.isEndElement() && name == section) {
            section.clear();
            continue;
        }
        if (!reader.isStartElement())
            continue;
        const auto a = reader.attributes();
        const auto number = [&](const char *attribute) {
            return a.value(QLatin1String(attribute)).toInt();
        };
        if (name == QLatin1String("fonts") || name == QLatin1String("borders")
            || name == QLatin1String("cellXfs")) {
            section = name.toString();
        } else if (name == QLatin1String("numFmt")) {
            codes.insert(number("numFmtId"), a.value(QLatin1String("formatCode")).toString());
        } else if (section == QLatin1String("fonts") && name == QLatin1String("font")) {
            // A font counts as 11 points and not bold until its b or sz child says otherwise.
            fonts.append({false, 11});
        } else if (section == QLatin1String("fonts") && !fonts.isEmpty()) {
            if (name == QLatin1String("b"))
                fonts.last().first = a.value(QLatin1String("val")) != QLatin1String("0");
            else if (name == QLatin1String("sz"))
                fonts.last().second = a.value(QLatin1String("val")).toDouble();
        } else if (section == QLatin1String("borders") && name == QLatin1String("border")) {
            borders.append({false, false, false, false});
        } else if (section == QLatin1String("borders") && !borders.isEmpty()) {
            const int side = name == QLatin1String("left")     ? 0
                             : name == QLatin1String("top")    ? 1
                             : name == QLatin1String("right")  ? 2
                             : name == QLatin1String("bottom") ? 3
                                                               : -1;
            if (side >= 0)
                borders.last()[side] = !a.value(QLatin1String("style")).isEmpty();
        } else if (section == QLatin1String("cellXfs") && name == QLatin1String("xf")) {
            CellFormat format;
            const int id = number("numFmtId");
            // A custom code for the id wins over the built-in one.
            format.numberFormat = codes.contains(id) ? codes.value(id) : builtinFormat(id);
            // Ids out of range give the default font and no borders. The place of each xf in the
            // list is the style index that cells store.
            const auto font = fonts.value(number("fontId"), {false, 11});
            format.bold = font.first;
            format.fontSize = font.second;
            const auto border = borders.value(number("borderId"), {false, false, false, false});
            format.left = border[0];
            format.top = border[1];
            format.right = border[2];
            format.bottom = border[3];
            formats.append(format);
        } else if (section == QLatin1String("cellXfs") && name == QLatin1String("alignment")
                   && !formats.isEmpty()) {
            // The alignment child belongs to the xf just read.
            formats.last().horizontal = a.value(QLatin1String("horizontal")).toString();
            formats.last().wrap = a.value(QLatin1String("wrapText")) == QLatin1String("1");
        }
    }
    return formats;
}

QByteArray Workbook::toBytes() const
{
    QBuffer buffer;
    QuaZip zip(&buffer);
    zip.open(QuaZip::mdCreate);
    // A fixed time stamp: the same workbook always gives the same bytes.
    const QDateTime stamp(QDate(1980, 1, 1), QTime(0, 0));
    for (const QString &name : m_order) {
        // Parts removed from the map are skipped, and parts not listed in m_order are not written.
        if (!m_parts.contains(name))
            continue;
        QuaZipNewInfo info(name);
        info.dateTime = stamp;
        QuaZipFile file(&zip);
        file.open(QIODevice::WriteOnly, info, nullptr, 0, 8 /* deflate */, 6);
        file.write(m_parts.value(name));
        file.close();
    }
    zip.close();
    return buffer.data();
}

QByteArray Workbook::defaultStyles()
{
    // One font, two fills, one border and one cell format, so every cell has style 0; cellFormats
    // gives it 11 points, not bold and without borders.
    return QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"宋体\"/><charset "
        "val=\"134\"/></font></fonts>"
        "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
        "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
        "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
        "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
        "borderId=\"0\"/></cellStyleXfs>"
        "<cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" "
        "xfId=\"0\"/></cellXfs>"
        "<cellStyles count=\"1\"><cellStyle name=\"常规\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
        "</styleSheet>");
}

QByteArray Workbook::emptySheetXml()
{
    // Declares the r prefix and holds a self-closing sheetData, which fromXml reads as no rows
    // with m_after "</worksheet>".
    return QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<sheetData/></worksheet>");
}

Workbook Workbook::create(const QList<std::pair<QString, QByteArray>> &sheets,
                          const QByteArray &styles)
{
    Workbook book;
    // Content types, relationships and the sheet list are built as strings, and each is closed
    // once every sheet is added.
    QString types = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" "
        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" "
        "ContentType=\"application/"
        "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
        "<Override PartName=\"/xl/styles.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>");
    QString rels = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rIdStyles\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
        "Target=\"styles.xml\"/>");
    QString list;
    for (int i = 0; i < sheets.size(); ++i) {
        // Sheet i gets part sheet{i+1}.xml, relationship rId{i+1} and sheetId i+1; the first sheet
        // is sheet1.xml, rId1, sheetId 1.
        const QString part = QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1);
        types += QStringLiteral("<Override PartName=\"/%1\" ContentType=\"%2\"/>")
                     .arg(part, WorksheetContent);
        // The target is relative and resolves under xl, as partOfTarget reads it.
        rels += QStringLiteral(
                    "<Relationship Id=\"rId%1\" Type=\"%2\" Target=\"worksheets/sheet%1.xml\"/>")
                    .arg(i + 1)
                    .arg(WorksheetType);
        list += QStringLiteral("<sheet name=\"%1\" sheetId=\"%2\" r:id=\"rId%2\"/>")
                    .arg(escaped(sheets.at(i).first))
                    .arg(i + 1);
        // The sheet XML is stored as given, without parsing.
        book.m_parts.insert(part, sheets.at(i).second);
        book.m_sheets.append({sheets.at(i).first, part});
    }
    book.m_parts.insert(ContentTypes, (types + QStringLiteral("</Types>")).toUtf8());
    book.m_parts.insert(WorkbookRels, (rels + QStringLiteral("</Relationships>")).toUtf8());
    book.m_parts.insert(
        QStringLiteral("_rels/.rels"),
        QByteArrayLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
            "<Relationship Id=\"rId1\" "
            "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
            "officeDocument\" "
            "Target=\"xl/workbook.xml\"/></Relationships>"));
    book.m_parts.insert(
        WorkbookPart,
        (QStringLiteral(
             "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
             "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
             "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
             "<bookViews><workbookView activeTab=\"0\"/></bookViews><sheets>")
         + list + QStringLiteral("</sheets></workbook>"))
            .toUtf8());
    book.m_parts.insert(QStringLiteral("xl/styles.xml"), styles);
    // Fixed parts come first, then the sheets in order; with no sheets, the book has no entries,
    // and load would refuse its bytes once read back.
    book.m_order = {ContentTypes, QStringLiteral("_rels/.rels"), WorkbookPart, WorkbookRels,
                    QStringLiteral("xl/styles.xml")};
    for (const SheetEntry &entry : book.m_sheets)
        book.m_order << entry.part;
    return book;
}

} // namespace Sheet
