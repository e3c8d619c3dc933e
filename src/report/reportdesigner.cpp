/*
 * Runs a modal designer over a private copy of a report template, with the design canvas and
 * property panel both editing that copy through pointers. Canvas edits mark the copy modified and
 * reload the panel, panel edits mark it modified and refresh the canvas, and selection changes on
 * the canvas are passed to the panel. Toolbar actions add, copy and remove elements, columns and
 * bands by changing the copy directly, then refresh the canvas and select the result. Preview
 * renders the copy as it currently stands with the given rows and variables.
 */
#include "report/reportdesigner.h"

#include "report/reportdata.h"
#include "report/reportdesigncanvas.h"
#include "report/reportformat.h"
#include "report/reportpreview.h"
#include "report/reportpropertypanel.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QMenu>
#include <QScrollArea>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

// The template is copied into m_report; the canvas and panel keep pointers to that member, so they
// must not outlive the dialog.
ReportDesigner::ReportDesigner(const ReportTemplate &report, QAbstractItemModel *rows,
                               const ReportVariables &variables, const QString &title,
                               QWidget *parent)
    : QDialog(parent)
    , m_report(report)
    , m_rows(rows)
    , m_variables(variables)
{
    setObjectName(QStringLiteral("ReportDesigner"));
    setWindowTitle(QStringLiteral("设计报表 - ") + title);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    if (m_report.title.isEmpty())
        m_report.title = title;
    // Bands are ordered by kind before the canvas first lays them out.
    sortBands();
    if (rows)
        m_columns = ReportData(rows).columnNames();
    // The names offered to the property panel are the given variables plus two standard names
    // added when absent.
    QStringList variableNames = variables.names();
    for (const char *standard : {"帐套名称", "公司名称"}) {
        if (!variableNames.contains(QString::fromUtf8(standard)))
            variableNames << QString::fromUtf8(standard);
    }

    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("designerToolBar"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_canvas = new ReportDesignCanvas(&m_report, this);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidget(m_canvas);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_properties = new ReportPropertyPanel(&m_report, m_columns, variableNames, this);
    auto *propertyScroll = new QScrollArea(this);
    propertyScroll->setWidget(m_properties);
    propertyScroll->setWidgetResizable(true);
    propertyScroll->setMinimumWidth(330);
    buildToolBar(bar);

    auto *splitter = new QSplitter(this);
    splitter->addWidget(m_scroll);
    splitter->addWidget(propertyScroll);
    splitter->setStretchFactor(0, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(splitter, 1);

    connect(m_canvas, &ReportDesignCanvas::selectionChanged, this,
            &ReportDesigner::selectionChanged);
    // Each canvas change reloads the panel so its fields show the dragged values.
    connect(m_canvas, &ReportDesignCanvas::changed, this, [this] {
        m_modified = true;
        m_properties->reload();
    });
    connect(m_canvas, &ReportDesignCanvas::editRequested, m_properties,
            &ReportPropertyPanel::focusMainEditor);
    connect(m_canvas, &ReportDesignCanvas::deleteRequested, this, &ReportDesigner::removeSelection);
    connect(m_properties, &ReportPropertyPanel::changed, this, &ReportDesigner::templateChanged);
    m_canvas->refresh();
    resize(1180, 760);
}

// Stable sort keeps the template's order among bands of the same kind; a kind missing from
// allBandKinds gets index -1 and sorts first.
void ReportDesigner::sortBands()
{
    const QList<ReportBandKind> &order = allBandKinds();
    std::stable_sort(m_report.bands.begin(), m_report.bands.end(),
                     [&order](const ReportBand &a, const ReportBand &b) {
                         return order.indexOf(a.kind) < order.indexOf(b.kind);
                     });
}

void ReportDesigner::buildToolBar(QToolBar *bar)
{
    // Each insert action carries its own kind in the lambda, so one loop builds all the buttons.
    struct Insert
    {
        const char *caption;
        ReportElementKind kind;
    };
    const Insert inserts[] = {
        {"文字", ReportElementKind::Label},       {"字段", ReportElementKind::Field},
        {"变量", ReportElementKind::Variable},    {"页码", ReportElementKind::PageNumber},
        {"总页数", ReportElementKind::PageCount}, {"日期", ReportElementKind::PrintDate},
        {"直线", ReportElementKind::Line},        {"方框", ReportElementKind::Rect},
    };
    for (const Insert &insert : inserts) {
        const ReportElementKind kind = insert.kind;
        QAction *action = bar->addAction(QString::fromUtf8(insert.caption), this,
                                         [this, kind] { addElement(kind); });
        action->setToolTip(QStringLiteral("在所选报表区增加%1").arg(elementKindCaption(kind)));
    }
    auto *more = new QToolButton(bar);
    more->setText(QStringLiteral("多列"));
    more->setPopupMode(QToolButton::InstantPopup);
    auto *moreMenu = new QMenu(more);
    moreMenu->addAction(QStringLiteral("多列字段"), this,
                        [this] { addElement(ReportElementKind::FieldSet); });
    moreMenu->addAction(QStringLiteral("多列标题"), this,
                        [this] { addElement(ReportElementKind::CaptionSet); });
    more->setMenu(moreMenu);
    bar->addWidget(more);
    bar->addSeparator();
    bar->addAction(QStringLiteral("增加栏目"), this, &ReportDesigner::chooseAndAddColumn);
    bar->addAction(QStringLiteral("删除栏目"), this, &ReportDesigner::removeSelectedColumn);
    bar->addAction(QStringLiteral("复制"), this, &ReportDesigner::duplicateSelection);
    bar->addAction(QStringLiteral("删除"), this, &ReportDesigner::removeSelection);
    bar->addSeparator();

    auto *bands = new QToolButton(bar);
    bands->setText(QStringLiteral("增加报表区"));
    bands->setPopupMode(QToolButton::InstantPopup);
    auto *bandMenu = new QMenu(bands);
    for (ReportBandKind kind : allBandKinds())
        bandMenu->addAction(bandKindCaption(kind), this, [this, kind] { addBand(kind); });
    // Each time the band menu opens, only kinds not yet present are enabled; this relies on the
    // menu actions being in allBandKinds order.
    connect(bandMenu, &QMenu::aboutToShow, this, [this, bandMenu] {
        const QList<QAction *> actions = bandMenu->actions();
        for (int i = 0; i < actions.size(); ++i)
            actions.at(i)->setEnabled(bandIndex(allBandKinds().at(i)) < 0);
    });
    bands->setMenu(bandMenu);
    bar->addWidget(bands);
    bar->addSeparator();

    m_zoom = new QComboBox(bar);
    for (int percent : {50, 75, 100, 125, 150, 200})
        m_zoom->addItem(QStringLiteral("%1%").arg(percent), percent / 100.0);
    // Index 2 is the 100% entry.
    m_zoom->setCurrentIndex(2);
    connect(m_zoom, &QComboBox::currentIndexChanged, this,
            [this] { m_canvas->setZoom(m_zoom->currentData().toDouble()); });
    bar->addWidget(m_zoom);
    // Clearing both indices makes the panel show the report's own properties.
    bar->addAction(QStringLiteral("报表属性"), this, [this] { m_canvas->select(-1, -1); });
    bar->addAction(QStringLiteral("预览"), this, &ReportDesigner::preview);
    bar->addSeparator();
    bar->addAction(QStringLiteral("完成"), this, &QDialog::accept);
}

void ReportDesigner::selectionChanged()
{
    m_properties->showSelection(m_canvas->selectedBand(), m_canvas->selectedElement());
}

void ReportDesigner::templateChanged()
{
    m_modified = true;
    m_canvas->refresh();
}

int ReportDesigner::bandIndex(ReportBandKind kind) const
{
    for (int i = 0; i < m_report.bands.size(); ++i) {
        if (m_report.bands.at(i).kind == kind)
            return i;
    }
    return -1;
}

// Where new elements go: the selected band, else the detail band, else the first band, else -1
// when there are no bands.
int ReportDesigner::targetBand() const
{
    if (m_canvas->selectedBand() >= 0)
        return m_canvas->selectedBand();
    const int detail = bandIndex(ReportBandKind::Detail);
    return detail >= 0 ? detail : (m_report.bands.isEmpty() ? -1 : 0);
}

// Adds one element of the given kind with per-kind defaults at 2 mm from the left of the top of
// the target band, creating a detail band when the report has none.
void ReportDesigner::addElement(ReportElementKind kind)
{
    int band = targetBand();
    if (band < 0) {
        addBand(ReportBandKind::Detail);
        band = bandIndex(ReportBandKind::Detail);
    }
    ReportElement element;
    element.kind = kind;
    element.x = 2;
    element.y = 0;
    element.width = 30;
    // Default height is the band height limited to 4–6 mm: a 10 mm band gives 6, a 3 mm band gives
    // 4.
    element.height = qMin(6.0, qMax(4.0, m_report.bands.at(band).height));
    switch (kind) {
    case ReportElementKind::Label:
        element.text = QStringLiteral("文字");
        break;
    case ReportElementKind::Field:
        // Starts on the first data column, or an empty name when there are none.
        element.column = m_columns.value(0);
        break;
    case ReportElementKind::Variable:
        element.variable = m_variables.names().value(0, QStringLiteral("帐套名称"));
        element.text = element.variable + QStringLiteral("：%1");
        break;
    case ReportElementKind::PageNumber:
        element.text = QStringLiteral("第 %1 页");
        break;
    case ReportElementKind::PageCount:
        element.text = QStringLiteral("共 %1 页");
        break;
    case ReportElementKind::PrintDate:
        element.text = QStringLiteral("打印日期：%1");
        element.width = 45;
        break;
    case ReportElementKind::Line:
        element.height = 0;
        element.width = 50;
        element.borderWidth = 0.3;
        break;
    case ReportElementKind::Rect:
        element.width = 40;
        element.height = qMax(4.0, m_report.bands.at(band).height - 1);
        break;
    case ReportElementKind::FieldSet:
    case ReportElementKind::CaptionSet:
        // Multi-column kinds hold a pattern in column, matched against data column names when
        // rendered and exported.
        element.column = QStringLiteral("^je\\d+$");
        element.width = 80;
        element.borders = QStringLiteral("LTRB");
        if (kind == ReportElementKind::FieldSet)
            element.format = ReportFormat::Amount;
        break;
    }
    m_report.bands[band].elements.append(element);
    m_modified = true;
    m_canvas->refresh();
    // The new element is last in its band, so its index is size - 1.
    m_canvas->select(band, int(m_report.bands.at(band).elements.size()) - 1);
    m_properties->focusMainEditor();
}

// The column list is editable, so a typed name is accepted; cancelling either dialog adds nothing.
void ReportDesigner::chooseAndAddColumn()
{
    bool ok = false;
    const QString column = QInputDialog::getItem(this, QStringLiteral("增加栏目"),
                                                 QStringLiteral("字段："), m_columns, 0, true, &ok);
    if (!ok || column.trimmed().isEmpty())
        return;
    QString caption = column;
    if (m_rows) {
        const ReportData data(m_rows);
        const int index = data.column(column);
        // The caption defaults to the model's caption for the column when that differs from the
        // raw name.
        if (index >= 0 && data.caption(index) != column)
            caption = data.caption(index);
    }
    caption = QInputDialog::getText(this, QStringLiteral("增加栏目"), QStringLiteral("栏目标题："),
                                    QLineEdit::Normal, caption, &ok);
    if (ok)
        addColumn(column.trimmed(), caption);
}

void ReportDesigner::addColumn(const QString &column, const QString &caption)
{
    // Both bands are ensured before any references are taken, because addBand appends and re-sorts
    // and would invalidate them.
    if (bandIndex(ReportBandKind::Detail) < 0)
        addBand(ReportBandKind::Detail);
    if (bandIndex(ReportBandKind::ColumnHeader) < 0)
        addBand(ReportBandKind::ColumnHeader);
    ReportBand &detail = m_report.bands[bandIndex(ReportBandKind::Detail)];
    ReportBand &header = m_report.bands[bandIndex(ReportBandKind::ColumnHeader)];
    double right = 0;
    ReportElement fieldLook;
    fieldLook.borders = QStringLiteral("LTRB");
    // The new column goes right of the rightmost detail element; on equal right edges the later
    // one wins, and its look is copied only if it is a field.
    for (const ReportElement &element : detail.elements) {
        if (element.x + element.width >= right) {
            right = element.x + element.width;
            if (element.kind == ReportElementKind::Field)
                fieldLook = element;
        }
    }
    ReportElement headerLook;
    headerLook.borders = QStringLiteral("LTRB");
    headerLook.alignment = Qt::AlignHCenter;
    // The header look comes from the last label in the column header band, with bordered, centred
    // defaults when there is none.
    for (const ReportElement &element : header.elements) {
        if (element.kind == ReportElementKind::Label) {
            headerLook = element;
        }
    }
    ReportElement label = headerLook;
    label.kind = ReportElementKind::Label;
    label.text = caption;
    label.x = right;
    label.y = 0;
    label.width = 25;
    label.height = header.height;
    header.elements.append(label);
    ReportElement field = fieldLook;
    field.kind = ReportElementKind::Field;
    field.column = column;
    // Only the look is copied: text and aggregate are reset so the new field shows plain values of
    // its own column.
    field.text.clear();
    field.aggregate = ReportAggregate::None;
    field.x = right;
    field.y = 0;
    field.width = 25;
    field.height = detail.height;
    detail.elements.append(field);
    m_modified = true;
    m_canvas->refresh();
    m_canvas->select(bandIndex(ReportBandKind::Detail), int(detail.elements.size()) - 1);
}

// Removes the whole column under the selected element from every band except the page header,
// title and page footer, including the selected element itself.
void ReportDesigner::removeSelectedColumn()
{
    const int band = m_canvas->selectedBand();
    const int index = m_canvas->selectedElement();
    if (band < 0 || index < 0)
        return;
    const ReportElement selected = m_report.bands.at(band).elements.at(index);
    // Every element of the column header, detail and total bands standing in the same column.
    const double left = selected.x;
    const double right = selected.x + selected.width;
    for (ReportBand &candidate : m_report.bands) {
        if (candidate.kind == ReportBandKind::PageHeader || candidate.kind == ReportBandKind::Title
            || candidate.kind == ReportBandKind::PageFooter)
            continue;
        candidate.elements.removeIf([&](const ReportElement &element) {
            // An element belongs to the column when it lies within the selection's span with 0.25
            // mm slack; for a selection at x 30, width 25, that is x ≥ 29.75 and right edge ≤
            // 55.25.
            return element.x >= left - 0.25 && element.x + element.width <= right + 0.25;
        });
    }
    m_modified = true;
    m_canvas->select(band, -1);
    m_canvas->refresh();
    m_properties->reload();
}

// With an element selected only it is removed and its band stays selected; with only a band
// selected the whole band and its elements go and nothing stays selected.
void ReportDesigner::removeSelection()
{
    const int band = m_canvas->selectedBand();
    const int index = m_canvas->selectedElement();
    if (band < 0)
        return;
    if (index >= 0)
        m_report.bands[band].elements.removeAt(index);
    else
        m_report.bands.removeAt(band);
    m_modified = true;
    m_canvas->select(index >= 0 ? band : -1, -1);
    m_canvas->refresh();
    m_properties->showSelection(m_canvas->selectedBand(), -1);
}

// The copy is shifted 2 mm right and 1 mm down so it does not hide the original, and becomes the
// selection.
void ReportDesigner::duplicateSelection()
{
    const int band = m_canvas->selectedBand();
    const int index = m_canvas->selectedElement();
    if (band < 0 || index < 0)
        return;
    ReportElement copy = m_report.bands.at(band).elements.at(index);
    copy.x += 2;
    copy.y += 1;
    m_report.bands[band].elements.append(copy);
    m_modified = true;
    m_canvas->refresh();
    m_canvas->select(band, int(m_report.bands.at(band).elements.size()) - 1);
}

// A report holds at most one band of each kind; detail bands start 6 mm high, others 10 mm.
void ReportDesigner::addBand(ReportBandKind kind)
{
    if (bandIndex(kind) >= 0)
        return;
    ReportBand band;
    band.kind = kind;
    band.height = kind == ReportBandKind::Detail ? 6 : 10;
    // A new group header or footer takes the grouping columns of its counterpart so the pair stays
    // consistent.
    if (kind == ReportBandKind::GroupHeader || kind == ReportBandKind::GroupFooter) {
        const int other =
            bandIndex(kind == ReportBandKind::GroupHeader ? ReportBandKind::GroupFooter
                                                          : ReportBandKind::GroupHeader);
        if (other >= 0)
            band.groupColumns = m_report.bands.at(other).groupColumns;
    }
    m_report.bands.append(band);
    sortBands();
    m_modified = true;
    m_canvas->refresh();
    // The index is looked up again because sortBands may have moved the new band.
    m_canvas->select(bandIndex(kind), -1);
}

// The preview is modal and works on the current, possibly unsaved, template copy.
void ReportDesigner::preview()
{
    ReportRenderer renderer(m_report, m_rows, m_variables);
    ReportPreview dialog(renderer, this);
    dialog.exec();
}
