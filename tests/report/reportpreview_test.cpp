// The engine's preview window: fitted to the width, it settles after every resize at the window
// sizes people use, on the paper shapes the shipped templates use.

#include "ledgerrows.h"

#include "report/reportpreview.h"
#include "report/reportrenderer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGraphicsView>
#include <QPrintPreviewWidget>
#include <QScrollBar>

namespace {

// Ledger rows on the paper: one page for a single row, several for many.
ReportTemplate listTemplate(const QString &paper, bool landscape)
{
    ReportTemplate report;
    report.title = QStringLiteral("预览测试");
    report.page.paper = paper;
    report.page.landscape = landscape;
    report.page.normalize();
    ReportElement summary;
    summary.kind = ReportElementKind::Field;
    summary.column = QStringLiteral("pzzy");
    summary.width = 120;
    summary.height = 5;
    report.bands << ReportBand{ReportBandKind::Detail, 5, {summary}};
    return report;
}

// Counts what a preview that has not settled keeps doing: laying its pages out again (resizes
// of the page view's viewport) and painting them. A preview caught in a loop within one round
// of the event loop would never give control back, so past a bound the scroll bars are frozen
// to end the loop and the runaway is noted.
class Passes : public QObject
{
public:
    explicit Passes(QGraphicsView *pages)
        : m_pages(pages)
    {
        pages->viewport()->installEventFilter(this);
    }

    void reset() { resizes = paints = 0; }

    int resizes = 0;
    int paints = 0;
    bool runaway = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        resizes += event->type() == QEvent::Resize;
        paints += event->type() == QEvent::Paint;
        if (resizes > 1000 && !runaway) {
            runaway = true;
            m_pages->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            m_pages->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        }
        return false;
    }

private:
    QGraphicsView *m_pages;
};

// A bounded number of event-loop rounds: a settled window has nothing left to do after them.
void runRounds(int rounds)
{
    for (int round = 0; round < rounds; ++round)
        QApplication::processEvents();
}

struct PreviewCase
{
    const char *name;
    QString paper;
    bool landscape;
    int rows;
};

void PrintTo(const PreviewCase &c, std::ostream *out)
{
    *out << c.name;
}

class PreviewAtWindowSizes : public ::testing::TestWithParam<PreviewCase>
{};

// The common sizes (the default first), and sizes at which the fitted page is about as high as
// the window, where showing a scroll bar makes the page fit and hiding it makes it overflow.
const QList<QSize> WindowSizes = {QSize(),           QSize(800, 600),   QSize(1366, 768),
                                  QSize(1920, 1080), QSize(1280, 1024), QSize(1440, 900),
                                  QSize(640, 480),   QSize(1024, 768),  QSize(640, 900),
                                  QSize(720, 1024),  QSize(1200, 900),  QSize(1440, 1080)};

QString sizeName(const QSize &size)
{
    return size.isEmpty() ? QStringLiteral("the default size")
                          : QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

// Runs the event loop on the shown preview and checks that it has nothing left to do.
void expectSettled(Passes &passes)
{
    runRounds(100);
    ASSERT_FALSE(passes.runaway) << "the pages are laid out again and again";
    passes.reset();
    runRounds(100);
    EXPECT_EQ(passes.resizes, 0) << "the pages are still being laid out";
    EXPECT_EQ(passes.paints, 0) << "the pages are still being painted";
}

void expectSettledAndFitted(ReportPreview &preview, Passes &passes, QGraphicsView *pages)
{
    expectSettled(passes);
    EXPECT_EQ(preview.view()->zoomMode(), QPrintPreviewWidget::FitToWidth);
    const double pageWidth = pages->mapFromScene(pages->sceneRect()).boundingRect().width();
    const int viewWidth = pages->viewport()->width();
    EXPECT_LE(pageWidth, viewWidth + 1) << "the page is wider than the window";
    EXPECT_GE(pageWidth, viewWidth * 0.9) << "the page does not fill the width";
}

} // namespace

// Each size once as the size a window opens at, and once more as one window is dragged from
// size to size.
TEST_P(PreviewAtWindowSizes, SettlesFittedToTheWidth)
{
    LedgerRows rows(GetParam().rows);
    ReportRenderer renderer(listTemplate(GetParam().paper, GetParam().landscape), &rows);
    for (const QSize &size : WindowSizes) {
        SCOPED_TRACE("opened at " + sizeName(size).toStdString());
        ReportPreview preview(renderer);
        auto *pages = preview.view()->findChild<QGraphicsView *>();
        ASSERT_NE(pages, nullptr);
        Passes passes(pages);
        if (!size.isEmpty())
            preview.resize(size);
        preview.show();
        expectSettledAndFitted(preview, passes, pages);
    }

    ReportPreview preview(renderer);
    auto *pages = preview.view()->findChild<QGraphicsView *>();
    Passes passes(pages);
    preview.show();
    for (const QSize &size : WindowSizes) {
        SCOPED_TRACE("resized to " + sizeName(size).toStdString());
        if (!size.isEmpty())
            preview.resize(size);
        expectSettledAndFitted(preview, passes, pages);
    }
}

// The whole page fitted into the window, and a zoom of the user's after it.
TEST_P(PreviewAtWindowSizes, SettlesShowingTheWholePageOrAZoom)
{
    LedgerRows rows(GetParam().rows);
    ReportRenderer renderer(listTemplate(GetParam().paper, GetParam().landscape), &rows);
    ReportPreview preview(renderer);
    auto *pages = preview.view()->findChild<QGraphicsView *>();
    Passes passes(pages);
    preview.show();
    auto *zoom = preview.findChild<QComboBox *>(QStringLiteral("zoomBox"));
    for (const char *choice : {"整页", "150%"}) {
        emit zoom->textActivated(QString::fromUtf8(choice));
        for (const QSize &size : WindowSizes) {
            SCOPED_TRACE(std::string(choice) + " at " + sizeName(size).toStdString());
            if (!size.isEmpty())
                preview.resize(size);
            expectSettled(passes);
        }
    }
    EXPECT_EQ(preview.view()->zoomMode(), QPrintPreviewWidget::CustomZoom);
    EXPECT_DOUBLE_EQ(preview.view()->zoomFactor(), 1.5);
}

INSTANTIATE_TEST_SUITE_P(
    PaperShapes, PreviewAtWindowSizes,
    ::testing::Values(PreviewCase{"LedgerA4Portrait", QStringLiteral("A4"), false, 200},
                      PreviewCase{"OnePageA4Portrait", QStringLiteral("A4"), false, 1},
                      PreviewCase{"ListA4Landscape", QStringLiteral("A4"), true, 100},
                      PreviewCase{"VoucherA5Landscape", QStringLiteral("A5"), true, 1},
                      PreviewCase{"VouchersA5Landscape", QStringLiteral("A5"), true, 60}),
    [](const ::testing::TestParamInfo<PreviewCase> &info) { return info.param.name; });
