// A worksheet laid out for the print engine: the shipped statements' layout, number formats,
// merged cells and the fit to one page.

#include "core/reports/shippedstatements.h"
#include "report/sheetreport.h"

#include <gtest/gtest.h>

namespace {

TEST(SheetReport, LaysOutAStatementOnOnePage)
{
    const Sheet::Workbook book = ShippedStatements::workbook(QStringLiteral("101"));
    Sheet::Worksheet sheet = *book.worksheet(0);
    sheet.setNumber(5, 3, QStringLiteral("86400"));
    sheet.setNumber(5, 4, QStringLiteral("-1234.5"));
    sheet.setNumber(6, 3, QStringLiteral("0"));
    SheetReport report(book, sheet, QStringLiteral("资产负债表 一季度"));

    EXPECT_TRUE(report.reportTemplate().page.landscape);
    ReportRenderer &renderer = report.renderer();
    EXPECT_EQ(renderer.pageCount(), 1);
    const QStringList texts = renderer.pageTexts(0);
    for (const char *text :
         {"资产负债表", "86,400.00", "-1,234.50", "0.00", "负债和所有者权益（或股东权益）总计"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(text))) << text;

    // The title spans the width of the whole table, which fits between the margins.
    const ReportBand &band = report.reportTemplate().bands.first();
    double title = 0, right = 0;
    for (const ReportElement &element : band.elements) {
        if (element.text == QStringLiteral("资产负债表"))
            title = element.width;
        right = std::max(right, element.x + element.width);
    }
    EXPECT_NEAR(title, right, 0.01);
    EXPECT_LE(right, report.reportTemplate().contentWidth() + 0.01);
}

} // namespace
