/*
 * Converts report templates to and from a versioned JSON format and answers page-size and font
 * questions about them. Writing runs through toJson and elementToJson, which leave out empty or
 * default values. Reading runs through the Reader class, which throws a QString reason at the
 * first bad value; fromJson catches it and returns nullopt with the reason. The name tables map
 * band, element and paper kinds to their JSON names and display captions. A known paper takes its
 * size from QPageSize, so only custom paper stores width and height.
 */
#include "report/reporttemplate.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPageSize>

namespace {

// Files with a higher version are refused; a missing or lower version reads as 0 or below and
// passes.
constexpr int FormatVersion = 1;
const QString FormatName = QStringLiteral("lanx-report");

struct NamedBand
{
    ReportBandKind kind;
    const char *name;
    const char *caption;
};

// Each band kind with its JSON name and the caption shown to users; the lookups below scan
// linearly and give an empty string or nullopt for anything not listed.
const NamedBand BandNames[] = {
    {ReportBandKind::Title, "title", "报表标题"},
    {ReportBandKind::PageHeader, "pageHeader", "页眉"},
    {ReportBandKind::ColumnHeader, "columnHeader", "栏目标题"},
    {ReportBandKind::GroupHeader, "groupHeader", "分组头"},
    {ReportBandKind::Detail, "detail", "明细"},
    {ReportBandKind::GroupFooter, "groupFooter", "分组尾"},
    {ReportBandKind::Summary, "summary", "报表合计"},
    {ReportBandKind::PageFooter, "pageFooter", "页脚"},
};

struct NamedElement
{
    ReportElementKind kind;
    const char *name;
    const char *caption;
};

const NamedElement ElementNames[] = {
    {ReportElementKind::Label, "label", "文字"},
    {ReportElementKind::Field, "field", "数据字段"},
    {ReportElementKind::Variable, "variable", "变量"},
    {ReportElementKind::PageNumber, "pageNumber", "页码"},
    {ReportElementKind::PageCount, "pageCount", "总页数"},
    {ReportElementKind::PrintDate, "printDate", "打印日期"},
    {ReportElementKind::Line, "line", "直线"},
    {ReportElementKind::Rect, "rect", "方框"},
    {ReportElementKind::FieldSet, "fieldSet", "多列字段"},
    {ReportElementKind::CaptionSet, "captionSet", "多列标题"},
};

struct NamedPaper
{
    const char *name;
    QPageSize::PageSizeId id;
};

// Names page.paper may hold to get a standard size; any other name, such as Custom, keeps its own
// width and height.
const NamedPaper Papers[] = {
    {"A4", QPageSize::A4}, {"A5", QPageSize::A5},         {"A3", QPageSize::A3},
    {"B5", QPageSize::B5}, {"Letter", QPageSize::Letter},
};

// Writes at most one horizontal and one vertical word, tested in the order shown, so left wins
// over center and right, and top over bottom and middle; an empty alignment gives an empty string,
// which elementToJson leaves out.
QString alignmentName(Qt::Alignment alignment)
{
    QStringList parts;
    if (alignment & Qt::AlignLeft)
        parts << QStringLiteral("left");
    else if (alignment & Qt::AlignHCenter)
        parts << QStringLiteral("center");
    else if (alignment & Qt::AlignRight)
        parts << QStringLiteral("right");
    if (alignment & Qt::AlignTop)
        parts << QStringLiteral("top");
    else if (alignment & Qt::AlignBottom)
        parts << QStringLiteral("bottom");
    else if (alignment & Qt::AlignVCenter)
        parts << QStringLiteral("middle");
    return parts.join(u' ');
}

// Words may come in any order and are ORed together, so "left right" sets both flags; a blank text
// gives an empty alignment, and one unknown word fails the whole text.
std::optional<Qt::Alignment> alignmentFromName(const QString &text)
{
    Qt::Alignment alignment;
    for (const QString &part : text.split(u' ', Qt::SkipEmptyParts)) {
        if (part == QLatin1String("left"))
            alignment |= Qt::AlignLeft;
        else if (part == QLatin1String("center"))
            alignment |= Qt::AlignHCenter;
        else if (part == QLatin1String("right"))
            alignment |= Qt::AlignRight;
        else if (part == QLatin1String("top"))
            alignment |= Qt::AlignTop;
        else if (part == QLatin1String("middle"))
            alignment |= Qt::AlignVCenter;
        else if (part == QLatin1String("bottom"))
            alignment |= Qt::AlignBottom;
        else
            return std::nullopt;
    }
    return alignment;
}

// None gives an empty string, so elementToJson writes no aggregate key.
QString aggregateName(ReportAggregate aggregate)
{
    switch (aggregate) {
    case ReportAggregate::Sum:
        return QStringLiteral("sum");
    case ReportAggregate::Count:
        return QStringLiteral("count");
    case ReportAggregate::None:
        break;
    }
    return QString();
}

// Only non-default values are written; an empty object means no family, no size and no styles.
QJsonObject fontToJson(const ReportFont &font)
{
    QJsonObject object;
    if (!font.family.isEmpty())
        object.insert(QStringLiteral("family"), font.family);
    if (font.size > 0)
        object.insert(QStringLiteral("size"), font.size);
    if (font.bold)
        object.insert(QStringLiteral("bold"), true);
    if (font.italic)
        object.insert(QStringLiteral("italic"), true);
    if (font.underline)
        object.insert(QStringLiteral("underline"), true);
    return object;
}

// Missing keys read as empty family, size 0 and false, exactly the values fontToJson leaves out,
// so an empty object round-trips.
ReportFont fontFromJson(const QJsonObject &object)
{
    ReportFont font;
    font.family = object.value(QStringLiteral("family")).toString();
    font.size = object.value(QStringLiteral("size")).toDouble();
    font.bold = object.value(QStringLiteral("bold")).toBool();
    font.italic = object.value(QStringLiteral("italic")).toBool();
    font.underline = object.value(QStringLiteral("underline")).toBool();
    return font;
}

// Reads the JSON of one template; throws the reason as a QString.
class Reader
{
public:
    // The format name must match exactly. Bands keep their file order, and any invalid value in
    // any band or element aborts the whole read.
    ReportTemplate read(const QJsonObject &root)
    {
        const QString format = root.value(QStringLiteral("format")).toString();
        if (format != FormatName)
            throw QStringLiteral("不是本系统的报表模版");
        if (root.value(QStringLiteral("version")).toInt() > FormatVersion)
            throw QStringLiteral("报表模版的版本太新，请升级程序");
        ReportTemplate result;
        result.title = root.value(QStringLiteral("title")).toString();
        result.note = root.value(QStringLiteral("note")).toString();
        result.page = readPage(root.value(QStringLiteral("page")).toObject());
        // Without a font key, result.font stays as ReportTemplate constructs it instead of
        // becoming an all-empty font.
        if (root.contains(QStringLiteral("font")))
            result.font = fontFromJson(root.value(QStringLiteral("font")).toObject());
        for (const QJsonValue &band : root.value(QStringLiteral("bands")).toArray())
            result.bands.append(readBand(band.toObject()));
        return result;
    }

private:
    // A missing key gives the fallback; a present value that is not a JSON number, such as a
    // string "12" or null, throws with the key's name.
    static double number(const QJsonObject &object, const char *key, double fallback)
    {
        const QJsonValue value = object.value(QLatin1String(key));
        if (value.isUndefined())
            return fallback;
        if (!value.isDouble())
            throw QStringLiteral("报表模版的数值项 %1 有错误").arg(QLatin1String(key));
        return value.toDouble();
    }

    ReportPage readPage(const QJsonObject &object)
    {
        ReportPage page;
        page.paper = object.value(QStringLiteral("paper")).toString(page.paper);
        page.width = number(object, "width", page.width);
        page.height = number(object, "height", page.height);
        // Any orientation other than exactly "landscape", a missing one included, reads as
        // portrait.
        page.landscape =
            object.value(QStringLiteral("orientation")).toString() == QLatin1String("landscape");
        const QJsonArray margins = object.value(QStringLiteral("margins")).toArray();
        // Margins come only from a four-item array in left, top, right, bottom order; any other
        // length keeps the page's own margins, and a non-numeric item reads as 0.
        if (margins.size() == 4) {
            page.marginLeft = margins.at(0).toDouble();
            page.marginTop = margins.at(1).toDouble();
            page.marginRight = margins.at(2).toDouble();
            page.marginBottom = margins.at(3).toDouble();
        }
        // For a known paper name normalize overwrites the width and height read above, so those
        // keys count only for other names; the check after it catches a custom paper with zero or
        // negative size.
        page.normalize();
        const QSizeF size = page.sizeMm();
        if (size.width() <= 0 || size.height() <= 0)
            throw QStringLiteral("报表模版的纸张大小有错误");
        return page;
    }

    ReportBand readBand(const QJsonObject &object)
    {
        ReportBand band;
        const std::optional<ReportBandKind> kind =
            bandKindFromName(object.value(QStringLiteral("kind")).toString());
        if (!kind)
            throw QStringLiteral("报表模版有未知的报表区：%1")
                .arg(object.value(QStringLiteral("kind")).toString());
        band.kind = *kind;
        band.height = number(object, "height", band.height);
        // Zero height is accepted; only a negative one throws.
        if (band.height < 0)
            throw QStringLiteral("报表区的高度有错误");
        const QString group = object.value(QStringLiteral("group")).toString();
        // "code, name," becomes ["code", "name"]: empty pieces are skipped and each name is
        // trimmed.
        band.groupColumns = group.split(u',', Qt::SkipEmptyParts);
        for (QString &column : band.groupColumns)
            column = column.trimmed();
        band.startNewPage = object.value(QStringLiteral("newPage")).toBool();
        // Reads 0 when missing or not a number.
        band.minRows = object.value(QStringLiteral("minRows")).toInt();
        for (const QJsonValue &element : object.value(QStringLiteral("elements")).toArray())
            band.elements.append(readElement(element.toObject()));
        return band;
    }

    ReportElement readElement(const QJsonObject &object)
    {
        ReportElement element;
        const std::optional<ReportElementKind> kind =
            elementKindFromName(object.value(QStringLiteral("kind")).toString());
        if (!kind)
            throw QStringLiteral("报表模版有未知的元素：%1")
                .arg(object.value(QStringLiteral("kind")).toString());
        element.kind = *kind;
        // Position and size default to 0 when missing.
        element.x = number(object, "x", 0);
        element.y = number(object, "y", 0);
        element.width = number(object, "w", 0);
        element.height = number(object, "h", 0);
        element.text = object.value(QStringLiteral("text")).toString();
        element.column = object.value(QStringLiteral("column")).toString();
        element.variable = object.value(QStringLiteral("variable")).toString();
        element.format = object.value(QStringLiteral("format")).toString();
        const QString aggregate = object.value(QStringLiteral("aggregate")).toString();
        // An empty or missing aggregate leaves element.aggregate as constructed; any word other
        // than sum or count throws.
        if (aggregate == QLatin1String("sum"))
            element.aggregate = ReportAggregate::Sum;
        else if (aggregate == QLatin1String("count"))
            element.aggregate = ReportAggregate::Count;
        else if (!aggregate.isEmpty())
            throw QStringLiteral("报表模版有未知的汇总方式：%1").arg(aggregate);
        if (object.contains(QStringLiteral("font")))
            element.font = fontFromJson(object.value(QStringLiteral("font")).toObject());
        // A missing align key reads as empty text and so as an empty alignment, not as an error.
        const std::optional<Qt::Alignment> alignment =
            alignmentFromName(object.value(QStringLiteral("align")).toString());
        if (!alignment)
            throw QStringLiteral("报表模版有未知的对齐方式：%1")
                .arg(object.value(QStringLiteral("align")).toString());
        element.alignment = *alignment;
        element.borders = object.value(QStringLiteral("border")).toString();
        element.borderWidth = number(object, "borderWidth", element.borderWidth);
        element.background = object.value(QStringLiteral("background")).toString();
        element.wordWrap = object.value(QStringLiteral("wrap")).toBool();
        return element;
    }
};

// Kind and geometry are always written; the text lambda writes string keys only when non-empty.
QJsonObject elementToJson(const ReportElement &element)
{
    QJsonObject object;
    object.insert(QStringLiteral("kind"), elementKindName(element.kind));
    object.insert(QStringLiteral("x"), element.x);
    object.insert(QStringLiteral("y"), element.y);
    object.insert(QStringLiteral("w"), element.width);
    object.insert(QStringLiteral("h"), element.height);
    auto text = [&object](const char *key, const QString &value) {
        if (!value.isEmpty())
            object.insert(QLatin1String(key), value);
    };
    text("text", element.text);
    text("column", element.column);
    text("variable", element.variable);
    text("format", element.format);
    text("aggregate", aggregateName(element.aggregate));
    if (element.font)
        object.insert(QStringLiteral("font"), fontToJson(*element.font));
    text("align", alignmentName(element.alignment));
    text("border", element.borders);
    // A width of exactly 0.2 is not written; on reading, a missing key leaves element.borderWidth
    // as ReportElement constructs it.
    if (element.borderWidth != 0.2)
        object.insert(QStringLiteral("borderWidth"), element.borderWidth);
    text("background", element.background);
    if (element.wordWrap)
        object.insert(QStringLiteral("wrap"), true);
    return object;
}

} // namespace

// Every kind except Line and Rect counts as text, FieldSet and CaptionSet included.
bool ReportElement::isText() const
{
    return kind != ReportElementKind::Line && kind != ReportElementKind::Rect;
}

// Size as laid out: a known paper name takes its size from QPageSize over the stored fields, and
// landscape swaps the sides, e.g. A4 gives 210x297 and, in landscape, 297x210.
QSizeF ReportPage::sizeMm() const
{
    QSizeF size(width, height);
    for (const NamedPaper &known : Papers) {
        if (paper == QLatin1String(known.name))
            size = QPageSize(known.id).size(QPageSize::Millimeter);
    }
    return landscape ? size.transposed() : size;
}

// Copies a known paper's size into width and height so the stored fields agree with sizeMm; other
// names are left untouched.
void ReportPage::normalize()
{
    for (const NamedPaper &known : Papers) {
        if (paper == QLatin1String(known.name)) {
            const QSizeF size = QPageSize(known.id).size(QPageSize::Millimeter);
            width = size.width();
            height = size.height();
        }
    }
}

// sizeMm is already turned for landscape, so it is turned back to the portrait size that QPageSize
// takes, with the orientation passed separately. The layout carries no margins.
QPageLayout ReportPage::pageLayout() const
{
    QSizeF portrait = sizeMm();
    if (landscape)
        portrait.transpose();
    QPageSize size(portrait, QPageSize::Millimeter);
    for (const NamedPaper &known : Papers) {
        if (paper == QLatin1String(known.name))
            size = QPageSize(known.id);
    }
    return QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(), QPageLayout::Millimeter);
}

// The paper is Custom unless the layout's page size id matches a known paper; width and height
// come from the page size, with landscape kept as its own flag.
ReportPage ReportPage::fromPageLayout(const QPageLayout &layout)
{
    ReportPage page;
    page.paper = QStringLiteral("Custom");
    for (const NamedPaper &known : Papers) {
        if (layout.pageSize().id() == known.id)
            page.paper = QString::fromLatin1(known.name);
    }
    const QSizeF size = layout.pageSize().size(QPageSize::Millimeter);
    page.width = size.width();
    page.height = size.height();
    page.landscape = layout.orientation() == QPageLayout::Landscape;
    const QMarginsF margins = layout.margins(QPageLayout::Millimeter);
    page.marginLeft = margins.left();
    page.marginTop = margins.top();
    page.marginRight = margins.right();
    page.marginBottom = margins.bottom();
    page.normalize();
    return page;
}

// Returns the first band of the kind, or nullptr when there is none; the pointer points into bands
// and holds only until bands changes.
const ReportBand *ReportTemplate::band(ReportBandKind kind) const
{
    for (const ReportBand &candidate : bands) {
        if (candidate.kind == kind)
            return &candidate;
    }
    return nullptr;
}

// Same search as the const overload, giving a band that can be edited.
ReportBand *ReportTemplate::band(ReportBandKind kind)
{
    for (ReportBand &candidate : bands) {
        if (candidate.kind == kind)
            return &candidate;
    }
    return nullptr;
}

// Printable width between the side margins of the turned paper, e.g. A4 portrait with margins 20
// and 15 gives 210 - 35 = 175 mm.
double ReportTemplate::contentWidth() const
{
    return page.sizeMm().width() - page.marginLeft - page.marginRight;
}

// An element font replaces the template font whole, styles included; only an empty family and a
// size of 0 or less are then filled in. E.g. an element font with just bold, under a template font
// of size 12, gives bold at 12 points in the template's family; with no size anywhere the result
// is 9.
ReportFont ReportTemplate::effectiveFont(const ReportElement &element) const
{
    ReportFont result = element.font.value_or(font);
    if (result.family.isEmpty())
        result.family = font.family.isEmpty() ? DefaultFamily : font.family;
    if (result.size <= 0)
        result.size = font.size > 0 ? font.size : 9;
    return result;
}

// Counts only plain Field elements, not FieldSet; visits the first band of each kind in
// allBandKinds order and keeps each column once in first-seen order, an empty column name
// included.
QStringList ReportTemplate::fieldColumns() const
{
    QStringList columns;
    for (ReportBandKind kind : allBandKinds()) {
        const ReportBand *found = band(kind);
        if (!found)
            continue;
        for (const ReportElement &element : found->elements) {
            if (element.kind == ReportElementKind::Field && !columns.contains(element.column))
                columns << element.column;
        }
    }
    return columns;
}

QJsonObject ReportTemplate::toJson() const
{
    QJsonObject root;
    // Always written, since the reader refuses a file without the matching format name.
    root.insert(QStringLiteral("format"), FormatName);
    root.insert(QStringLiteral("version"), FormatVersion);
    root.insert(QStringLiteral("title"), title);
    if (!note.isEmpty())
        root.insert(QStringLiteral("note"), note);

    QJsonObject pageObject;
    pageObject.insert(QStringLiteral("paper"), page.paper);
    // Only custom paper writes its size; for a known name the reader gets it back through
    // normalize.
    if (page.paper == QLatin1String("Custom")) {
        pageObject.insert(QStringLiteral("width"), page.width);
        pageObject.insert(QStringLiteral("height"), page.height);
    }
    pageObject.insert(QStringLiteral("orientation"),
                      page.landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
    pageObject.insert(QStringLiteral("margins"), QJsonArray{page.marginLeft, page.marginTop,
                                                            page.marginRight, page.marginBottom});
    root.insert(QStringLiteral("page"), pageObject);
    // Always written, possibly as an empty object, so the reader's contains check takes it back.
    root.insert(QStringLiteral("font"), fontToJson(font));

    QJsonArray bandArray;
    // Bands are written in list order, which the reader keeps.
    for (const ReportBand &band : bands) {
        QJsonObject object;
        object.insert(QStringLiteral("kind"), bandKindName(band.kind));
        object.insert(QStringLiteral("height"), band.height);
        if (!band.groupColumns.isEmpty())
            object.insert(QStringLiteral("group"), band.groupColumns.join(u','));
        if (band.startNewPage)
            object.insert(QStringLiteral("newPage"), true);
        if (band.minRows > 0)
            object.insert(QStringLiteral("minRows"), band.minRows);
        QJsonArray elements;
        for (const ReportElement &element : band.elements)
            elements.append(elementToJson(element));
        object.insert(QStringLiteral("elements"), elements);
        bandArray.append(object);
    }
    root.insert(QStringLiteral("bands"), bandArray);
    return root;
}

QByteArray ReportTemplate::toJsonText(bool indented) const
{
    return QJsonDocument(toJson()).toJson(indented ? QJsonDocument::Indented
                                                   : QJsonDocument::Compact);
}

std::optional<ReportTemplate> ReportTemplate::fromJson(const QJsonObject &object, QString *error)
{
    try {
        return Reader().read(object);
    } catch (const QString &reason) {
        if (error)
            *error = reason;
        return std::nullopt;
    }
}

std::optional<ReportTemplate> ReportTemplate::fromJsonText(const QByteArray &text, QString *error)
{
    // Empty or whitespace-only text gives a default template instead of an error.
    if (text.trimmed().isEmpty())
        return ReportTemplate();
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(text, &parseError);
    // Valid JSON that is not an object, such as an array, is refused here as well.
    if (document.isNull() || !document.isObject()) {
        if (error)
            *error = QStringLiteral("报表模版已损坏：%1").arg(parseError.errorString());
        return std::nullopt;
    }
    return fromJson(document.object(), error);
}

QString bandKindName(ReportBandKind kind)
{
    for (const NamedBand &named : BandNames) {
        if (named.kind == kind)
            return QString::fromLatin1(named.name);
    }
    return QString();
}

QString bandKindCaption(ReportBandKind kind)
{
    for (const NamedBand &named : BandNames) {
        if (named.kind == kind)
            return QString::fromUtf8(named.caption);
    }
    return QString();
}

// Names match exactly, case included; captions are never accepted.
std::optional<ReportBandKind> bandKindFromName(const QString &name)
{
    for (const NamedBand &named : BandNames) {
        if (name == QLatin1String(named.name))
            return named.kind;
    }
    return std::nullopt;
}

QString elementKindName(ReportElementKind kind)
{
    for (const NamedElement &named : ElementNames) {
        if (named.kind == kind)
            return QString::fromLatin1(named.name);
    }
    return QString();
}

QString elementKindCaption(ReportElementKind kind)
{
    for (const NamedElement &named : ElementNames) {
        if (named.kind == kind)
            return QString::fromUtf8(named.caption);
    }
    return QString();
}

std::optional<ReportElementKind> elementKindFromName(const QString &name)
{
    for (const NamedElement &named : ElementNames) {
        if (name == QLatin1String(named.name))
            return named.kind;
    }
    return std::nullopt;
}

// The same order as BandNames; fieldColumns walks the bands in this order.
const QList<ReportBandKind> &allBandKinds()
{
    static const QList<ReportBandKind> kinds = {
        ReportBandKind::Title,       ReportBandKind::PageHeader, ReportBandKind::ColumnHeader,
        ReportBandKind::GroupHeader, ReportBandKind::Detail,     ReportBandKind::GroupFooter,
        ReportBandKind::Summary,     ReportBandKind::PageFooter,
    };
    return kinds;
}
