/*
 * Turns a report template and a data model into pages of placed bands, then draws those pages
 * through an interchangeable sink. layout() walks the model rows once and caches, for each page,
 * the bands it places: title, page and column headers, detail rows, group headers and footers,
 * blank filler rows, summary and page footer. draw() expands each placed band's elements into
 * cells whose text comes from the data, the variables, page numbers, dates or aggregates, and
 * drawCell passes their fills, borders and text to the sink. PainterSink paints in millimetres
 * scaled to device pixels, TextSink collects the texts and LayoutSink writes a textual description
 * of each page. exportPdf paints every page into an in-memory PDF, repairs its Unicode mapping for
 * the characters drawn, and only then saves it.
 */
#include "report/reportrenderer.h"

#include "core/db/money.h"
#include "report/pdfunicoderepair.h"
#include "report/reportformat.h"

#include <QAbstractItemModel>
#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPdfWriter>
#include <QPagedPaintDevice>
#include <QSaveFile>

namespace {

// Tolerance in millimetres for comparisons against footerTop and bodyStart, so sums of band
// heights that land exactly on a limit do not force a page break.
constexpr double Epsilon = 1e-6;
// Left and right inset of the text inside each cell; drawCell caps it at a quarter of the cell
// width.
constexpr double TextPaddingMm = 0.6;
// Smallest factor PainterSink::text applies to an overlong single line before it elides the text
// instead.
constexpr double MinimumShrink = 0.6;

// Calls ReportData::fetchAll on the model and passes the same pointer on, so the call happens in
// the initializer list before m_data is built from the model.
QAbstractItemModel *fetched(QAbstractItemModel *model)
{
    ReportData::fetchAll(model);
    return model;
}

// An empty pattern yields the value, a pattern without %1 is used as a prefix, and otherwise every
// %1 is replaced: ("Total %1", "12") gives "Total 12", ("No.", "5") gives "No.5".
QString applyPattern(const QString &pattern, const QString &value)
{
    if (pattern.isEmpty())
        return value;
    if (!pattern.contains(QLatin1String("%1")))
        return pattern + value;
    QString result = pattern;
    return result.replace(QLatin1String("%1"), value);
}

// Only integer and floating QVariant types count; a string of digits is text, so it is
// left-aligned unless the element's format or an aggregate makes the cell numeric.
bool looksNumeric(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

} // namespace

// Where the renderer's drawing goes: a painter, or a collector of the texts.
class ReportRenderer::Sink
{
public:
    virtual ~Sink() = default;
    virtual void fill(const QRectF &rectMm, const QColor &color) = 0;
    virtual void line(const QPointF &fromMm, const QPointF &toMm, double widthMm) = 0;
    virtual void box(const QRectF &rectMm, double widthMm) = 0;
    virtual void text(const QRectF &rectMm, int flags, const ReportFont &font,
                      const QString &text) = 0;
};

namespace {

// Maps millimetre coordinates to device pixels as origin + mm * pixelsPerMm and keeps the last pen
// and font so they are rebuilt only when they change. When given a set, it records every UTF-16
// code unit of the texts it draws, which exportPdf needs.
class PainterSink : public ReportRenderer::Sink
{
public:
    PainterSink(QPainter &painter, double pixelsPerMm, QPointF origin, double fontScale,
                QSet<char16_t> *drawn = nullptr)
        : m_painter(painter)
        , m_scale(pixelsPerMm)
        , m_origin(origin)
        , m_fontScale(fontScale)
        , m_drawn(drawn)
    {
        // No brush, so box() draws only an outline; fill() uses fillRect, which takes its colour
        // directly.
        m_painter.setBrush(Qt::NoBrush);
    }

    void fill(const QRectF &rectMm, const QColor &color) override
    {
        m_painter.fillRect(toDevice(rectMm), color);
    }
    void line(const QPointF &fromMm, const QPointF &toMm, double widthMm) override
    {
        setPen(widthMm);
        m_painter.drawLine(toDevice(fromMm), toDevice(toMm));
    }
    void box(const QRectF &rectMm, double widthMm) override
    {
        setPen(widthMm);
        m_painter.drawRect(toDevice(rectMm));
    }
    void text(const QRectF &rectMm, int flags, const ReportFont &font, const QString &text) override
    {
        // Empty texts set neither font nor pen, so the caches stay as they were.
        if (text.isEmpty())
            return;
        setFont(font);
        // Width -1 selects the text pen, a cosmetic pen of width 0.
        setPen(-1);
        // Records the characters of the full text, before any shrinking or eliding changes what is
        // shown.
        if (m_drawn) {
            for (QChar c : text)
                m_drawn->insert(c.unicode());
        }
        const QRectF rect = toDevice(rectMm);
        if (flags & Qt::TextWordWrap) {
            m_painter.drawText(rect, flags, text);
            return;
        }
        // One line: placed by hand on its baseline, which spares the painter a text layout
        // and a clip per cell. A text wider than its cell is drawn smaller, down to
        // MinimumShrink of its size, and only then cut short with an ellipsis.
        QFontMetricsF metrics = m_painter.fontMetrics();
        QString shown = text;
        double width = runsWidth(metrics, shown);
        // Half a pixel of slack, so rounding differences between measure and cell do not shrink
        // the font.
        if (width > rect.width() + 0.5) {
            // Example: a cell of 100 px and a text of 125 px give 100 / 125 * 0.98 = 0.784, so the
            // font drops to 78.4 %. A 300 px text gives 0.327, clamped to 0.6, and at 180 px it is
            // still too wide and gets elided.
            const double factor = qMax(MinimumShrink, rect.width() / width * 0.98);
            QFont smaller = m_painter.font();
            smaller.setPointSizeF(smaller.pointSizeF() * factor);
            m_painter.setFont(smaller);
            m_fontSet = false; // the next text sets its own font again
            metrics = m_painter.fontMetrics();
            width = runsWidth(metrics, shown);
            if (width > rect.width() + 0.5) {
                // elidedText measures the string as a whole, so the result is measured again by
                // runs to match how drawRuns will place it.
                shown = metrics.elidedText(text, Qt::ElideRight, rect.width());
                width = runsWidth(metrics, shown);
            }
        }
        // Right alignment ends the text at the right edge and centring splits the free width
        // evenly; any other flag starts at the left edge.
        double x = rect.left();
        if (flags & Qt::AlignRight)
            x = rect.right() - width;
        else if (flags & Qt::AlignHCenter)
            x = rect.left() + (rect.width() - width) / 2;
        // Example for vertical centring: top 10, height 20, ascent 8, descent 2 give 10 + (20 - 8
        // - 2) / 2 + 8 = 23, so the ascent-plus-descent box sits in the middle of the cell.
        double baseline;
        if (flags & Qt::AlignTop)
            baseline = rect.top() + metrics.ascent();
        else if (flags & Qt::AlignBottom)
            baseline = rect.bottom() - metrics.descent();
        else
            baseline = rect.top() + (rect.height() - metrics.ascent() - metrics.descent()) / 2
                       + metrics.ascent();
        drawRuns(QPointF(x, baseline), shown);
    }

private:
    // Latin letters and digits side by side make the CJK fonts draw the digits with contextual
    // alternates that no character maps to, and PDF readers then lose those digits ("D8AZO"
    // reads "D AZO"). Such texts are drawn in runs that never put a letter next to a digit.
    static int kind(QChar c)
    {
        // 1 for ASCII digits, 2 for ASCII letters, 0 for everything else, including CJK
        // characters, spaces and punctuation.
        const char16_t u = c.unicode();
        return (u >= '0' && u <= '9')                               ? 1
               : ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z')) ? 2
                                                                    : 0;
    }
    // True only where a digit and a letter touch directly; a kind-0 character between them breaks
    // the contact, so "D-8" is not mixed.
    static bool mixed(const QString &text)
    {
        for (qsizetype i = 1; i < text.size(); ++i) {
            const int before = kind(text.at(i - 1));
            const int after = kind(text.at(i));
            if (before && after && before != after)
                return true;
        }
        return false;
    }
    // Cuts at each letter/digit boundary: "D8AZO" becomes "D", "8", "AZO". Kind-0 characters stay
    // in the run they follow, so "AB 12" stays one run.
    static QStringList runs(const QString &text)
    {
        QStringList parts;
        qsizetype start = 0;
        for (qsizetype i = 1; i < text.size(); ++i) {
            const int before = kind(text.at(i - 1));
            const int after = kind(text.at(i));
            if (before && after && before != after) {
                parts << text.mid(start, i - start);
                start = i;
            }
        }
        parts << text.mid(start);
        return parts;
    }
    // Sums the advance of each run, the same way drawRuns moves the pen, so alignment and elision
    // use the width that is actually drawn.
    static double runsWidth(const QFontMetricsF &metrics, const QString &text)
    {
        if (!mixed(text))
            return metrics.horizontalAdvance(text);
        double width = 0;
        for (const QString &part : runs(text))
            width += metrics.horizontalAdvance(part);
        return width;
    }
    // Draws every run on the same baseline, moving the pen right by the advance of the run just
    // drawn.
    void drawRuns(QPointF at, const QString &text)
    {
        if (!mixed(text)) {
            m_painter.drawText(at, text);
            return;
        }
        const QStringList parts = runs(text);
        const QFontMetricsF metrics = m_painter.fontMetrics();
        for (const QString &part : parts) {
            m_painter.drawText(at, part);
            at.rx() += metrics.horizontalAdvance(part);
        }
    }

    // The origin is already in device units; only the millimetre part is scaled. The rect overload
    // scales its size the same way.
    QPointF toDevice(const QPointF &mm) const { return m_origin + mm * m_scale; }
    QRectF toDevice(const QRectF &mm) const
    {
        return QRectF(toDevice(mm.topLeft()), mm.size() * m_scale);
    }
    // widthMm < 0: the pen of texts.
    void setPen(double widthMm)
    {
        // Lines and texts alternate often, so the pen is only replaced when the requested width
        // differs from the last one.
        if (m_penSet && widthMm == m_penWidth)
            return;
        m_penSet = true;
        m_penWidth = widthMm;
        QPen pen(Qt::black);
        // Example: 0.1 mm at 300 dpi (11.81 px/mm) gives 1.18 px, but at 96 dpi (3.78 px/mm) 0.38
        // px is raised to 0.5 so thin borders stay visible.
        pen.setWidthF(widthMm < 0 ? 0 : qMax(widthMm * m_scale, 0.5));
        // Square caps extend each line by half its width, so borders drawn separately for
        // neighbouring cells meet at the corners.
        pen.setCapStyle(Qt::SquareCap);
        m_painter.setPen(pen);
    }
    void setFont(const ReportFont &font)
    {
        // m_fontSet is cleared after a shrink, so the next text rebuilds its font even when it
        // equals m_font.
        if (m_fontSet && font == m_font)
            return;
        m_fontSet = true;
        m_font = font;
        QFont made(font.family);
        // fontScale multiplies the template's point size; exportPdf passes 1.0.
        made.setPointSizeF(font.size * m_fontScale);
        made.setBold(font.bold);
        made.setItalic(font.italic);
        made.setUnderline(font.underline);
        m_painter.setFont(made);
    }

    QPainter &m_painter;
    double m_scale;
    QPointF m_origin;
    double m_fontScale;
    bool m_penSet = false;
    double m_penWidth = 0;
    bool m_fontSet = false;
    ReportFont m_font;
    // Not owned; null turns the recording off.
    QSet<char16_t> *m_drawn;
};

// Keeps the non-empty texts in drawing order and ignores all shapes; pageTexts returns them.
class TextSink : public ReportRenderer::Sink
{
public:
    void fill(const QRectF &, const QColor &) override {}
    void line(const QPointF &, const QPointF &, double) override {}
    void box(const QRectF &, double) override {}
    void text(const QRectF &, int, const ReportFont &, const QString &text) override
    {
        if (!text.isEmpty())
            texts << text;
    }
    QStringList texts;
};

// Describes each text as "x,y wxh align font text" in millimetres with one decimal and counts the
// shapes; finish() appends the count line. Newlines are written as \n so each text stays on one
// line.
class LayoutSink : public ReportRenderer::Sink
{
public:
    void fill(const QRectF &, const QColor &) override { ++m_fills; }
    void line(const QPointF &, const QPointF &, double) override { ++m_rules; }
    void box(const QRectF &, double) override { ++m_boxes; }
    void text(const QRectF &r, int flags, const ReportFont &font, const QString &text) override
    {
        if (text.isEmpty())
            return;
        QString shown = text;
        shown.replace(u'\n', QLatin1String("\\n"));
        m_lines << QStringLiteral("%1,%2 %3x%4 %5 %6 %7")
                       .arg(mm(r.x()), mm(r.y()), mm(r.width()), mm(r.height()), alignment(flags),
                            fontText(font), shown);
    }
    QStringList finish()
    {
        m_lines << QStringLiteral("rules %1, boxes %2, fills %3")
                       .arg(m_rules)
                       .arg(m_boxes)
                       .arg(m_fills);
        return m_lines;
    }

private:
    static QString mm(double value)
    {
        // Magnitudes under 0.05 print as 0.0, so tiny negative floating-point noise does not show
        // as "-0.0".
        return QString::number(qAbs(value) < 0.05 ? 0.0 : value, 'f', 1);
    }
    static QString alignment(int flags)
    {
        // First letter C, R, J or L for horizontal alignment, then T, B or V (V when neither top
        // nor bottom is set), then w for word wrap: AlignRight | AlignVCenter gives "RV".
        QString text = flags & Qt::AlignHCenter   ? QStringLiteral("C")
                       : flags & Qt::AlignRight   ? QStringLiteral("R")
                       : flags & Qt::AlignJustify ? QStringLiteral("J")
                                                  : QStringLiteral("L");
        text += flags & Qt::AlignTop ? u'T' : flags & Qt::AlignBottom ? u'B' : u'V';
        if (flags & Qt::TextWordWrap)
            text += u'w';
        return text;
    }
    static QString fontText(const ReportFont &font)
    {
        // Example: "Family/10.5/b/u" for a bold, underlined 10.5-point font.
        QString text = font.family + u'/' + QString::number(font.size);
        if (font.bold)
            text += QLatin1String("/b");
        if (font.italic)
            text += QLatin1String("/i");
        if (font.underline)
            text += QLatin1String("/u");
        return text;
    }

    QStringList m_lines;
    int m_rules = 0;
    int m_boxes = 0;
    int m_fills = 0;
};

// Fill first, then a border line for each of L, T, R, B found in borders, then the text. Borders
// and background are drawn even when the text is empty, so blank filler rows keep the grid.
void drawCell(ReportRenderer::Sink &sink, const ReportElement &element, const ReportFont &font,
              const QRectF &r, const QString &text, bool numeric)
{
    if (!element.background.isEmpty())
        sink.fill(r, QColor(element.background));
    const QString &borders = element.borders;
    if (borders.contains(u'L'))
        sink.line(r.topLeft(), r.bottomLeft(), element.borderWidth);
    if (borders.contains(u'T'))
        sink.line(r.topLeft(), r.topRight(), element.borderWidth);
    if (borders.contains(u'R'))
        sink.line(r.topRight(), r.bottomRight(), element.borderWidth);
    if (borders.contains(u'B'))
        sink.line(r.bottomLeft(), r.bottomRight(), element.borderWidth);
    if (text.isEmpty())
        return;
    // An element without a horizontal alignment gets right alignment for numeric cells and left
    // for others; without a vertical one it is centred.
    Qt::Alignment alignment = element.alignment;
    if (!(alignment & Qt::AlignHorizontal_Mask))
        alignment |= numeric ? Qt::AlignRight : Qt::AlignLeft;
    if (!(alignment & Qt::AlignVertical_Mask))
        alignment |= Qt::AlignVCenter;
    const int flags =
        int(alignment) | (element.wordWrap ? int(Qt::TextWordWrap) : int(Qt::TextSingleLine));
    // 0.6 mm on each side, or a quarter of the width for cells narrower than 2.4 mm, so the text
    // area never collapses.
    const double padding = qMin(TextPaddingMm, r.width() / 4);
    sink.text(r.adjusted(padding, 0, -padding, 0), flags, font, text);
}

} // namespace

// --- variables -------------------------------------------------------------------------------

void ReportVariables::set(const QString &name, const QString &value)
{
    // Linear search keeps insertion order; setting an existing name replaces its value in place.
    for (auto &item : m_items) {
        if (item.first == name) {
            item.second = value;
            return;
        }
    }
    m_items.append({name, value});
}

bool ReportVariables::contains(const QString &name) const
{
    for (const auto &item : m_items) {
        if (item.first == name)
            return true;
    }
    return false;
}

// An unknown name yields an empty string, the same as an empty value; contains() tells them apart.
QString ReportVariables::raw(const QString &name) const
{
    for (const auto &item : m_items) {
        if (item.first == name)
            return item.second;
    }
    return QString();
}

// Strips one pair of enclosing single quotes: "'ABC'" gives "ABC"; a lone "'" has size 1 and is
// returned unchanged.
QString ReportVariables::value(const QString &name) const
{
    const QString text = raw(name);
    if (text.size() >= 2 && text.startsWith(u'\'') && text.endsWith(u'\''))
        return text.mid(1, text.size() - 2);
    return text;
}

QStringList ReportVariables::names() const
{
    QStringList result;
    for (const auto &item : m_items)
        result << item.first;
    return result;
}

// Both fixed names get setName. Only the first kind names are used, capped by names.size(); each
// value is quoted, and a missing value becomes "''", which value() turns into an empty string.
ReportVariables ReportVariables::forPrint(const QString &setName, int kind,
                                          const QStringList &names, const QStringList &values)
{
    ReportVariables variables;
    variables.set(QStringLiteral("帐套名称"), setName);
    variables.set(QStringLiteral("公司名称"), setName);
    for (int i = 0; i < kind && i < names.size(); ++i)
        variables.set(names.at(i), u'\'' + values.value(i) + u'\'');
    return variables;
}

// --- layout ----------------------------------------------------------------------------------

ReportRenderer::ReportRenderer(ReportTemplate report, QAbstractItemModel *model,
                               ReportVariables variables)
    : m_template(std::move(report))
    , m_data(fetched(model))
    , m_variables(std::move(variables))
{}

void ReportRenderer::setPage(const ReportPage &page)
{
    // Clears the cached layout, because page size and margins decide where pages break; the next
    // query lays out again.
    m_template.page = page;
    m_laidOut = false;
}

int ReportRenderer::pageCount() const
{
    // Lays out lazily on the first query after construction or setPage.
    layout();
    return int(m_pages.size());
}

const QList<ReportRenderer::Placement> &ReportRenderer::placements(int page) const
{
    layout();
    // page must be a valid index; draw() is the only caller that range-checks.
    return m_pages.at(page);
}

// Model rows of the real detail rows on a page, in placement order; blank filler rows are skipped.
QList<int> ReportRenderer::detailRows(int page) const
{
    QList<int> rows;
    for (const Placement &placement : placements(page)) {
        if (m_template.bands.at(placement.band).kind == ReportBandKind::Detail && !placement.blank)
            rows << placement.row;
    }
    return rows;
}

// A const method that fills the cache of pages. Each band kind is taken from the first band of
// that kind; a missing kind is -1 and has height 0, so placing or reserving it costs no space.
void ReportRenderer::layout() const
{
    if (m_laidOut)
        return;
    m_laidOut = true;
    m_pages.clear();

    auto indexOf = [this](ReportBandKind kind) {
        for (int i = 0; i < m_template.bands.size(); ++i) {
            if (m_template.bands.at(i).kind == kind)
                return i;
        }
        return -1;
    };
    const int title = indexOf(ReportBandKind::Title);
    const int pageHeader = indexOf(ReportBandKind::PageHeader);
    const int columnHeader = indexOf(ReportBandKind::ColumnHeader);
    const int groupHeader = indexOf(ReportBandKind::GroupHeader);
    const int detail = indexOf(ReportBandKind::Detail);
    const int groupFooter = indexOf(ReportBandKind::GroupFooter);
    const int summary = indexOf(ReportBandKind::Summary);
    const int pageFooter = indexOf(ReportBandKind::PageFooter);
    auto height = [this](int band) { return band < 0 ? 0.0 : m_template.bands.at(band).height; };

    // Group columns come from the group header, or from the group footer when the header has none;
    // names are resolved to model column indexes.
    QStringList groupColumns;
    if (groupHeader >= 0)
        groupColumns = m_template.bands.at(groupHeader).groupColumns;
    if (groupColumns.isEmpty() && groupFooter >= 0)
        groupColumns = m_template.bands.at(groupFooter).groupColumns;
    QList<int> groupIndexes;
    for (const QString &name : groupColumns)
        groupIndexes << m_data.column(name);
    const bool grouped = !groupColumns.isEmpty() && (groupHeader >= 0 || groupFooter >= 0);
    // Groups are runs of consecutive rows with equal keys, since each row is compared only with
    // the row before it.
    auto groupKey = [&](int row) {
        QStringList key;
        for (int column : groupIndexes)
            key << m_data.value(row, column).toString();
        return key;
    };

    const QSizeF paper = m_template.page.sizeMm();
    const double top = m_template.page.marginTop;
    // Example: 297 mm paper, 10 mm bottom margin and an 8 mm page footer put footerTop at 279 mm;
    // body bands must end above it.
    const double footerTop = paper.height() - m_template.page.marginBottom - height(pageFooter);
    const int rows = m_data.rowCount();
    const int minRows = detail >= 0 ? m_template.bands.at(detail).minRows : 0;

    double y = 0;
    double bodyStart = 0;
    int firstOnPage = -1;
    int lastOnPage = -1;
    // The last row handed to a band; headers and footers of pages without detail rows fall back to
    // it.
    int lastPlaced = rows > 0 ? 0 : -1;

    // Placement fields in order: band, y, row, first, last, blank; y advances by the band height.
    auto place = [&](int band, int row, int first = 0, int last = -1, bool blank = false) {
        m_pages.last().append({band, y, row, first, last, blank});
        y += height(band);
    };
    // The title goes on the first page only. Page and column headers get row -2 until finishPage
    // knows the page's rows; bodyStart marks where the body begins, below the headers.
    auto startPage = [&] {
        m_pages.append(QList<Placement>());
        y = top;
        firstOnPage = lastOnPage = -1;
        if (m_pages.size() == 1 && title >= 0)
            place(title, rows > 0 ? 0 : -1);
        if (pageHeader >= 0)
            place(pageHeader, -2);
        if (columnHeader >= 0)
            place(columnHeader, -2);
        bodyStart = y;
    };
    // Headers take the page's first detail row, or lastPlaced when there is none. The footer is
    // pinned at footerTop and gets the page's first and last detail rows as its range.
    auto finishPage = [&] {
        const int headerRow = firstOnPage >= 0 ? firstOnPage : lastPlaced;
        for (Placement &placement : m_pages.last()) {
            if (placement.row == -2)
                placement.row = headerRow;
        }
        if (pageFooter >= 0) {
            y = footerTop;
            place(pageFooter, lastOnPage >= 0 ? lastOnPage : lastPlaced, firstOnPage, lastOnPage);
        }
    };
    // Starts a new page unless the band fits; a band taller than an empty page goes anyway.
    auto ensure = [&](double needed) {
        // Breaks only when the band overflows and something already sits below the headers, so a
        // band taller than an empty page is placed instead of looping.
        if (y + needed > footerTop + Epsilon && y > bodyStart + Epsilon) {
            finishPage();
            startPage();
        }
    };
    auto placeDetail = [&](int row) {
        ensure(height(detail));
        place(detail, row);
        if (firstOnPage < 0)
            firstOnPage = row;
        lastOnPage = row;
        lastPlaced = row;
    };
    // Pads to minRows with blank detail rows: minRows 10 and count 7 add 3, each of which can also
    // break the page.
    auto fillBlanks = [&](int count, int row) {
        for (int i = count; i < minRows; ++i) {
            ensure(height(detail));
            place(detail, row, 0, -1, true);
        }
    };

    startPage();
    int groupStart = 0;
    int rowsInGroup = 0;
    // Pads the group's details to minRows, then places the group footer with the range
    // groupStart..last for its aggregates.
    auto closeGroup = [&](int last) {
        if (detail >= 0)
            fillBlanks(rowsInGroup, last);
        if (groupFooter >= 0) {
            ensure(height(groupFooter));
            place(groupFooter, last, groupStart, last);
        }
    };
    for (int row = 0; row < rows; ++row) {
        const bool newGroup = grouped && (row == 0 || groupKey(row) != groupKey(row - 1));
        if (newGroup) {
            if (row > 0)
                closeGroup(row - 1);
            // A forced break only after the first row and only when the body already holds
            // something, so no page is left empty.
            const bool newPage = groupHeader >= 0 && m_template.bands.at(groupHeader).startNewPage;
            if (newPage && row > 0 && y > bodyStart + Epsilon) {
                finishPage();
                startPage();
            }
            groupStart = row;
            rowsInGroup = 0;
            if (groupHeader >= 0) {
                // Reserves the group header plus one detail row, so a header is never the last
                // band on a page.
                ensure(height(groupHeader) + height(detail));
                place(groupHeader, row, row, row);
            }
        }
        if (detail >= 0) {
            placeDetail(row);
            ++rowsInGroup;
        } else {
            // Without a detail band, rows are still tracked so headers and footers get a row.
            lastPlaced = row;
        }
    }
    // Ungrouped reports pad the whole body to minRows, with row -1 for the filler rows.
    if (grouped && rows > 0)
        closeGroup(rows - 1);
    else if (detail >= 0)
        fillBlanks(rows, -1);
    if (summary >= 0) {
        ensure(height(summary));
        // The summary covers every row, 0..rows-1.
        place(summary, rows - 1, 0, rows - 1);
    }
    // Closes the last page, which resolves its header rows and places its footer.
    finishPage();
}

// --- drawing ---------------------------------------------------------------------------------

QStringList ReportRenderer::pageTexts(int page) const
{
    // Runs the drawing with a sink that only collects the texts.
    TextSink sink;
    draw(sink, page);
    return sink.texts;
}

QStringList ReportRenderer::pageLayout(int page) const
{
    // finish() must follow draw(), since it appends the shape counts that draw() accumulated.
    LayoutSink sink;
    draw(sink, page);
    return sink.finish();
}

void ReportRenderer::paintPage(QPainter &painter, int page, double pixelsPerMm, QPointF origin,
                               double fontScale) const
{
    paintPage(painter, page, pixelsPerMm, origin, fontScale, nullptr);
}

void ReportRenderer::paintPage(QPainter &painter, int page, double pixelsPerMm, QPointF origin,
                               double fontScale, QSet<char16_t> *drawn) const
{
    // save() and restore() keep render hints and the pen and font set by the sink from leaking to
    // the caller's painter.
    PainterSink sink(painter, pixelsPerMm, origin, fontScale, drawn);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    draw(sink, page);
    painter.restore();
}

void ReportRenderer::draw(Sink &sink, int page) const
{
    layout();
    // An out-of-range page draws nothing.
    if (page < 0 || page >= m_pages.size())
        return;
    const double left = m_template.page.marginLeft;
    QHash<QString, QList<int>> columnSets;
    // Caches column-pattern lookups for the duration of this call, since one pattern is used on
    // every placement.
    auto matching = [&](const QString &pattern) -> const QList<int> & {
        auto it = columnSets.find(pattern);
        if (it == columnSets.end())
            it = columnSets.insert(pattern, m_data.matchingColumns(pattern));
        return *it;
    };
    // Count is the size of the placement's row range: first 3 and last 7 give 5. Sum adds the
    // column's values as Money over the range, stops at a negative row, and returns a fixed-point
    // string.
    auto aggregate = [&](const ReportElement &element, int column, const Placement &placement) {
        if (element.aggregate == ReportAggregate::Count)
            return QVariant(qMax(0, placement.last - placement.first + 1));
        Money sum;
        for (int row = placement.first; row <= placement.last && row >= 0; ++row)
            sum += Money::fromSqlValue(m_data.value(row, column));
        return QVariant(sum.toFixed());
    };

    for (const Placement &placement : m_pages.at(page)) {
        const ReportBand &band = m_template.bands.at(placement.band);
        for (const ReportElement &element : band.elements) {
            // Element positions are relative to the left margin and the placement's y.
            const QRectF box(left + element.x, placement.y + element.y, element.width,
                             element.height);
            if (element.kind == ReportElementKind::Line) {
                sink.line(box.topLeft(), box.bottomRight(), element.borderWidth);
                continue;
            }
            if (element.kind == ReportElementKind::Rect) {
                sink.box(box, element.borderWidth);
                continue;
            }

            // The cells an element draws: one, or one per column of a column set.
            struct Cell
            {
                QRectF box;
                QString text;
                bool numeric = false;
            };
            QList<Cell> cells;
            // Blank rows keep shapes, borders and backgrounds but drop label, field and variable
            // texts; page number, page count and print date still show.
            const bool showValues = !placement.blank;
            const bool numericFormat = ReportFormat::isNumeric(element.format);
            // A cell is numeric when the format is numeric, the value has a numeric type, or an
            // aggregate is used; element.text serves as the pattern around the formatted value.
            auto fieldText = [&](int column, bool *numeric) {
                QVariant value;
                if (element.aggregate != ReportAggregate::None)
                    value = aggregate(element, column, placement);
                else
                    value = m_data.value(placement.row, column);
                *numeric = numericFormat || looksNumeric(value)
                           || element.aggregate != ReportAggregate::None;
                return applyPattern(element.text, ReportFormat::apply(value, element.format));
            };
            switch (element.kind) {
            case ReportElementKind::Label:
                cells.append({box, showValues ? element.text : QString()});
                break;
            case ReportElementKind::Field: {
                bool numeric = numericFormat;
                QString text;
                if (showValues) {
                    const int column = m_data.column(element.column);
                    // An unknown column name gives an empty cell.
                    text = column < 0 ? QString() : fieldText(column, &numeric);
                }
                cells.append({box, text, numeric});
                break;
            }
            case ReportElementKind::Variable:
                cells.append({box, showValues ? applyPattern(element.text,
                                                             m_variables.value(element.variable))
                                              : QString()});
                break;
            case ReportElementKind::PageNumber:
                cells.append({box, applyPattern(element.text, QString::number(page + 1))});
                break;
            case ReportElementKind::PageCount:
                cells.append({box, applyPattern(element.text, QString::number(m_pages.size()))});
                break;
            case ReportElementKind::PrintDate:
                // Without a format the date is printed as yyyy-MM-dd.
                cells.append({box, applyPattern(element.text, m_printDate.toString(
                                                                  element.format.isEmpty()
                                                                      ? QStringLiteral("yyyy-MM-dd")
                                                                      : element.format))});
                break;
            case ReportElementKind::FieldSet:
            case ReportElementKind::CaptionSet: {
                const QList<int> &columns = matching(element.column);
                // Splits the width evenly: 90 mm over three matched columns gives cells at x, x+30
                // and x+60. With no matching column there are no cells.
                const double width = columns.isEmpty() ? 0 : element.width / columns.size();
                for (int i = 0; i < columns.size(); ++i) {
                    const QRectF part(box.x() + i * width, box.y(), width, box.height());
                    if (element.kind == ReportElementKind::CaptionSet) {
                        cells.append(
                            {part, applyPattern(element.text, m_data.caption(columns.at(i)))});
                    } else {
                        bool numeric = numericFormat;
                        const QString text =
                            showValues ? fieldText(columns.at(i), &numeric) : QString();
                        cells.append({part, text, numeric});
                    }
                }
                break;
            }
            case ReportElementKind::Line:
            case ReportElementKind::Rect:
                break;
            }

            // The template's effective font for the element, shared by all of its cells.
            const ReportFont font = m_template.effectiveFont(element);
            for (const Cell &cell : cells)
                drawCell(sink, element, font, cell.box, cell.text, cell.numeric);
        }
    }
}

// Draws one element for the designer in element-local millimetres starting at topLeft, with
// placeholder text in place of data.
void ReportRenderer::paintDesignElement(QPainter &painter, const ReportTemplate &report,
                                        const ReportElement &element, QPointF topLeft,
                                        double pixelsPerMm, double fontScale)
{
    PainterSink sink(painter, pixelsPerMm, topLeft, fontScale);
    const QRectF box(0, 0, element.width, element.height);
    if (element.kind == ReportElementKind::Line) {
        sink.line(box.topLeft(), box.bottomRight(), element.borderWidth);
        return;
    }
    if (element.kind == ReportElementKind::Rect) {
        sink.box(box, element.borderWidth);
        return;
    }
    const QString sample = designText(element);
    drawCell(sink, element, report.effectiveFont(element), box, sample,
             ReportFormat::isNumeric(element.format) || element.aggregate != ReportAggregate::None);
}

// Placeholders show the element kind: [column] for fields, with a sum or count mark for
// aggregates, <name> for variables, # and ## for page number and count. Labels and set elements
// skip the text pattern.
QString ReportRenderer::designText(const ReportElement &element)
{
    QString value;
    switch (element.kind) {
    case ReportElementKind::Label:
        return element.text;
    case ReportElementKind::Field:
        value = element.aggregate == ReportAggregate::Sum     ? QStringLiteral("Σ[%1]")
                : element.aggregate == ReportAggregate::Count ? QStringLiteral("#[%1]")
                                                              : QStringLiteral("[%1]");
        value = value.arg(element.column);
        break;
    case ReportElementKind::Variable:
        value = QStringLiteral("<%1>").arg(element.variable);
        break;
    case ReportElementKind::PageNumber:
        value = QStringLiteral("#");
        break;
    case ReportElementKind::PageCount:
        value = QStringLiteral("##");
        break;
    case ReportElementKind::PrintDate:
        value = QStringLiteral("<日期>");
        break;
    case ReportElementKind::FieldSet:
        return QStringLiteral("[%1 …]").arg(element.column);
    case ReportElementKind::CaptionSet:
        return QStringLiteral("<%1 的标题 …>").arg(element.column);
    case ReportElementKind::Line:
    case ReportElementKind::Rect:
        return QString();
    }
    return applyPattern(element.text, value);
}

// --- output ----------------------------------------------------------------------------------

QStringList ReportRenderer::fontFamilies() const
{
    QStringList families;
    auto add = [&families](const QString &family) {
        if (!family.isEmpty() && !families.contains(family))
            families << family;
    };
    add(m_template.effectiveFont(ReportElement()).family);
    for (const ReportBand &band : m_template.bands) {
        for (const ReportElement &element : band.elements)
            add(m_template.effectiveFont(element).family);
    }
    return families;
}

// Renders to memory first, so the PDF bytes can be repaired before anything reaches the disk.
bool ReportRenderer::exportPdf(const QString &path, QString *error) const
{
    QByteArray pdf;
    QSet<char16_t> drawn;
    {
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setPageLayout(m_template.page.pageLayout());
        writer.setTitle(m_template.title);
        writer.setCreator(QStringLiteral("澜序财务"));
        // Writer resolution in dots per inch divided by 25.4 gives pixels per millimetre.
        const double pixelsPerMm = writer.resolution() / 25.4;
        QPainter painter;
        if (!painter.begin(&writer)) {
            if (error)
                *error = QStringLiteral("不能生成PDF文件 %1").arg(path);
            return false;
        }
        const int pages = pageCount();
        for (int page = 0; page < pages; ++page) {
            if (page > 0)
                writer.newPage();
            paintPage(painter, page, pixelsPerMm, {}, 1.0, &drawn);
        }
        painter.end();
    }
    // Rewrites the PDF bytes using the characters actually drawn and the font families used.
    PdfUnicodeRepair::repair(pdf, drawn, fontFamilies());

    // QSaveFile writes to a temporary file and replaces the target only on commit(), so a failed
    // write leaves the old file in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size() || !file.commit()) {
        if (error)
            *error = QStringLiteral("不能写入文件 %1：%2").arg(path, file.errorString());
        return false;
    }
    return true;
}

// first and last are 1-based and inclusive, clamped to 1..pageCount(); the logical horizontal dpi
// sets the scale for both axes.
void ReportRenderer::paintPages(QPagedPaintDevice &device, int first, int last) const
{
    QPainter painter;
    if (!painter.begin(&device))
        return;
    const double pixelsPerMm = device.logicalDpiX() / 25.4;
    first = qMax(1, first);
    last = qMin(pageCount(), last);
    for (int page = first; page <= last; ++page) {
        if (page > first)
            device.newPage();
        paintPage(painter, page - 1, pixelsPerMm);
    }
    painter.end();
}
