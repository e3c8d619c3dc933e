/*
 * Shows a prepared report in a print preview dialog with a toolbar for page navigation, zoom,
 * search, page setup, printing and export. The preview widget paints into the dialog's own printer
 * through paintPages, which draws every renderer page. Page setup edits that printer, hands its
 * layout to the renderer as the new page and repaints. Navigation and zoom actions end in
 * refreshNavigation, which keeps the page box, page label and zoom box in step with the widget.
 * The renderer is held by reference and must outlive the dialog.
 */
#include "report/reportpreview.h"

#include "report/reportexport.h"
#include "report/reportrenderer.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QGraphicsView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

void showEngineError(QWidget *parent, const QString &text)
{
    QMessageBox::warning(parent, QStringLiteral("报表"), text);
}

// The printer laid out after the report's page, with its margins, painting full-page.
void layPrinterOut(QPrinter &printer, const ReportPage &page)
{
    // Minimum margins are cleared first, because a page layout raises margins below its minimum.
    // The report's own millimetre margins then stay as given.
    QPageLayout layout = page.pageLayout();
    layout.setMinimumMargins(QMarginsF());
    layout.setMargins(
        QMarginsF(page.marginLeft, page.marginTop, page.marginRight, page.marginBottom));
    printer.setPageLayout(layout);
    printer.setFullPage(true);
}

// The pages the print dialog chose (all when it chose no range) on the printer.
void printOn(const ReportRenderer &renderer, QPrinter &printer)
{
    // fromPage 0 means the dialog chose no range, and toPage 0 falls back to the last page.
    // Callers limit the dialog's range to 1..pageCount.
    printer.setFullPage(true);
    int first = 1;
    int last = renderer.pageCount();
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = printer.fromPage();
        last = printer.toPage() > 0 ? printer.toPage() : last;
    }
    renderer.paintPages(printer, first, last);
}

} // namespace

ReportPreview::ReportPreview(ReportRenderer &renderer, QWidget *parent)
    : QDialog(parent)
    , m_renderer(renderer)
    , m_printer(QPrinter::HighResolution)
{
    setObjectName(QStringLiteral("ReportPreview"));
    const QString title = renderer.reportTemplate().title;
    setWindowTitle(title.isEmpty() ? QStringLiteral("打印预览")
                                   : QStringLiteral("打印预览 - ") + title);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    layPrinterOut(m_printer, renderer.page());
    m_printer.setDocName(title);

    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("previewToolBar"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The preview draws into m_printer, so that printer's page size and margins shape the preview
    // pages. paintRequested repaints through paintPages whenever the preview updates.
    m_view = new QPrintPreviewWidget(&m_printer, this);
    m_view->setObjectName(QStringLiteral("previewView"));
    connect(m_view, &QPrintPreviewWidget::paintRequested, this, &ReportPreview::paintPages);
    connect(m_view, &QPrintPreviewWidget::previewChanged, this, &ReportPreview::refreshNavigation);

    bar->addAction(QStringLiteral("首页"), this, [this] { goToPage(1); });
    // Previous and next rely on goToPage ignoring pages out of range, so they stop at the ends
    // instead of wrapping.
    bar->addAction(QStringLiteral("上页"), this, [this] { goToPage(currentPage() - 1); });
    m_pageBox = new QSpinBox(bar);
    m_pageBox->setObjectName(QStringLiteral("pageBox"));
    m_pageBox->setMinimum(1);
    // Without keyboard tracking, valueChanged fires once typing is finished, not for each digit.
    m_pageBox->setKeyboardTracking(false);
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int page) { goToPage(page); });
    bar->addWidget(m_pageBox);
    m_pageCount = new QLabel(bar);
    bar->addWidget(m_pageCount);
    bar->addAction(QStringLiteral("下页"), this, [this] { goToPage(currentPage() + 1); });
    bar->addAction(QStringLiteral("末页"), this, [this] { goToPage(m_view->pageCount()); });
    bar->addSeparator();

    // Zooming switches the widget to custom zoom, and refreshNavigation then writes the new
    // percentage into the zoom box.
    bar->addAction(QStringLiteral("缩小"), this, [this] {
        m_view->zoomOut();
        refreshNavigation();
    });
    m_zoom = new QComboBox(bar);
    m_zoom->setObjectName(QStringLiteral("zoomBox"));
    m_zoom->setEditable(true);
    m_zoom->addItems({QStringLiteral("适合宽度"), QStringLiteral("整页"), QStringLiteral("50%"),
                      QStringLiteral("75%"), QStringLiteral("100%"), QStringLiteral("125%"),
                      QStringLiteral("150%"), QStringLiteral("200%")});
    connect(m_zoom, &QComboBox::textActivated, this, &ReportPreview::setZoomText);
    bar->addWidget(m_zoom);
    bar->addAction(QStringLiteral("放大"), this, [this] {
        m_view->zoomIn();
        refreshNavigation();
    });
    bar->addSeparator();

    m_find = new QLineEdit(bar);
    m_find->setObjectName(QStringLiteral("findText"));
    m_find->setPlaceholderText(QStringLiteral("查找内容"));
    m_find->setMaximumWidth(140);
    bar->addWidget(m_find);
    // An empty search does nothing, and a miss is reported in a message box.
    auto find = [this] {
        if (!m_find->text().isEmpty() && !findNext(m_find->text()))
            QMessageBox::information(this, QStringLiteral("查找"),
                                     QStringLiteral("找不到“%1”").arg(m_find->text()));
    };
    connect(m_find, &QLineEdit::returnPressed, this, find);
    bar->addAction(QStringLiteral("查找"), this, find);
    bar->addSeparator();

    bar->addAction(QStringLiteral("页面设置"), this, &ReportPreview::pageSetup);
    bar->addAction(QStringLiteral("打印"), this, &ReportPreview::printPages);
    bar->addAction(QStringLiteral("导出PDF"), this, &ReportPreview::exportPdf);
    bar->addAction(QStringLiteral("导出电子表格"), this, &ReportPreview::exportSheet);
    bar->addSeparator();
    bar->addAction(QStringLiteral("关闭"), this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_view, 1);
    resize(980, 720);
    // Fitting after resize makes the first fit use the dialog's initial size. steadyScrollBars
    // then sets the fixed bars that fitted mode needs.
    m_view->fitToWidth();
    steadyScrollBars();
}

ReportPreview::~ReportPreview() = default;

int ReportPreview::currentPage() const
{
    return m_view->currentPage();
}

void ReportPreview::paintPages(QPrinter *printer)
{
    printer->setFullPage(true);
    QPainter painter(printer);
    // The scale handed to the renderer, in pixels per millimetre: 1200 dpi gives about 47.2. Pages
    // are 0-based here, and newPage comes only between pages.
    const double pixelsPerMm = printer->resolution() / 25.4;
    const int pages = m_renderer.pageCount();
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            printer->newPage();
        m_renderer.paintPage(painter, page, pixelsPerMm);
    }
}

// A fitted page is scaled to the page view's viewport, and the scroll bars shown as needed
// change that viewport: when the page fits only with a scroll bar shown, the two would switch
// each other on and off for ever. While the page is fitted the viewport therefore keeps one
// size: the vertical bar always there, the horizontal one never needed.
void ReportPreview::steadyScrollBars()
{
    // If the preview widget has no QGraphicsView child, the scroll bar policies stay as they are.
    auto *pages = m_view->findChild<QGraphicsView *>();
    if (!pages)
        return;
    const bool fitted = m_view->zoomMode() != QPrintPreviewWidget::CustomZoom;
    pages->setVerticalScrollBarPolicy(fitted ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
    pages->setHorizontalScrollBarPolicy(fitted ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
}

void ReportPreview::refreshNavigation()
{
    steadyScrollBars();
    // Blocking the spin box keeps setValue from emitting valueChanged and calling goToPage again.
    // The maximum and value stay at least 1, so an empty preview still has a valid box.
    const QSignalBlocker blocker(m_pageBox);
    m_pageBox->setMaximum(qMax(1, m_view->pageCount()));
    m_pageBox->setValue(qMax(1, m_view->currentPage()));
    m_pageCount->setText(QStringLiteral(" / %1 页 ").arg(m_view->pageCount()));
    // Only custom zoom writes a percentage; in fitted modes the chosen fit entry stays in the box.
    if (m_view->zoomMode() == QPrintPreviewWidget::CustomZoom)
        m_zoom->setEditText(QStringLiteral("%1%").arg(qRound(m_view->zoomFactor() * 100)));
}

void ReportPreview::goToPage(int page)
{
    // Rejects page 0 from previous on the first page and pageCount+1 from next on the last page.
    if (page < 1 || page > m_view->pageCount())
        return;
    m_view->setCurrentPage(page);
    refreshNavigation();
}

void ReportPreview::setZoomText(const QString &text)
{
    if (text == QStringLiteral("适合宽度")) {
        m_view->fitToWidth();
    } else if (text == QStringLiteral("整页")) {
        m_view->fitInView();
    } else {
        // "125%", "125" and " 125 % " all give factor 1.25. Numbers outside 10..800, or text that
        // is not a number, leave the zoom unchanged.
        QString number = text;
        number.remove(u'%');
        bool ok = false;
        const double percent = number.trimmed().toDouble(&ok);
        if (ok && percent >= 10 && percent <= 800)
            m_view->setZoomFactor(percent / 100.0);
    }
    refreshNavigation();
}

bool ReportPreview::findNext(const QString &text)
{
    const int pages = m_renderer.pageCount();
    // The search starts after the current page, wraps, and checks the current page last. With 5
    // pages and page 4 shown, it checks renderer pages 4, 0, 1, 2, 3, that is pages 5, 1, 2, 3, 4.
    // A match must lie inside one drawn string, and a report with no pages finds nothing.
    for (int step = 1; step <= pages; ++step) {
        const int page = (currentPage() - 1 + step) % pages;
        for (const QString &drawn : m_renderer.pageTexts(page)) {
            if (drawn.contains(text, Qt::CaseInsensitive)) {
                goToPage(page + 1);
                return true;
            }
        }
    }
    return false;
}

void ReportPreview::pageSetup()
{
    QPageSetupDialog dialog(&m_printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    applyPrinterLayout();
}

void ReportPreview::applyPrinterLayout()
{
    // The accepted page setup becomes the renderer's page, and updatePreview makes the preview
    // repaint through paintPages with it.
    m_renderer.setPage(ReportPage::fromPageLayout(m_printer.pageLayout()));
    m_printer.setFullPage(true);
    m_view->updatePreview();
    refreshNavigation();
}

void ReportPreview::printPages()
{
    // A fresh printer, so choices made in the print dialog leave the preview's printer unchanged.
    // It is laid out from the renderer's page, which carries any earlier page setup.
    QPrinter printer(QPrinter::HighResolution);
    layPrinterOut(printer, m_renderer.page());
    printer.setDocName(m_renderer.reportTemplate().title);
    QPrintDialog dialog(&printer, this);
    dialog.setMinMax(1, m_renderer.pageCount());
    if (dialog.exec() != QDialog::Accepted)
        return;
    printOn(m_renderer, printer);
}

bool ReportPreview::printDirect(ReportRenderer &renderer, QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    layPrinterOut(printer, renderer.page());
    printer.setDocName(renderer.reportTemplate().title);
    QPrintDialog dialog(&printer, parent);
    dialog.setMinMax(1, renderer.pageCount());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    printOn(renderer, printer);
    return true;
}

void ReportPreview::exportPdf()
{
    // The report title plus .pdf is offered as the file name. A cancelled dialog returns an empty
    // path and nothing is written.
    const QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("导出PDF"), m_renderer.reportTemplate().title + QStringLiteral(".pdf"),
        QStringLiteral("PDF 文件 (*.pdf)"));
    if (path.isEmpty())
        return;
    QString error;
    if (!m_renderer.exportPdf(path, &error))
        showEngineError(this, error);
}

void ReportPreview::exportSheet()
{
    const QString path =
        QFileDialog::getSaveFileName(this, QStringLiteral("导出电子表格"),
                                     m_renderer.reportTemplate().title + QStringLiteral(".csv"),
                                     QStringLiteral("CSV 电子表格 (*.csv)"));
    if (path.isEmpty())
        return;
    QString error;
    // Export errors come back as text and are shown in a warning box.
    if (!ReportExport::toCsv(m_renderer, path, &error))
        showEngineError(this, error);
}
