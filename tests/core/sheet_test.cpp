// Exact arithmetic of statement cells, the spreadsheet formulas of the totals, and workbooks
// read, changed and written back.

#include "core/reports/decimalexpr.h"
#include "core/reports/sheetformulas.h"
#include "sheet/workbook.h"

#include <gtest/gtest.h>

namespace {

// Returns the result as text, or <fails> when evaluate yields nothing, so success and failure
// compare as one string.
QString evaluated(const char *text)
{
    const auto value = DecimalExpr::evaluate(QString::fromUtf8(text));
    return value ? value->toText() : QStringLiteral("<fails>");
}

TEST(DecimalExpr, ComputesExactlyWithTheUsualPrecedence)
{
    // Results keep up to 15 significant digits, so 1000/3 gives 333.333333333333, and very large
    // or small values switch to exponent form. 0.00001 comes out as 1E-5 while 0.0001 stays plain.
    // Division by zero, unbalanced parentheses, two decimal points, two numbers in a row and empty
    // input all fail.
    const struct
    {
        const char *text, *expected;
    } cases[] = {
        {"500+250.75", "750.75"},
        {"1000/3", "333.333333333333"}, // never the integer quotient 333
        {"2/3", "0.666666666666667"},
        {"1+2*3", "7"},
        {"(1+2)*3", "9"},
        {"-(100-20)*2", "-160"},
        {"10 / 4", "2.5"},
        {"500--20", "520"},
        {"2*-3", "-6"},
        {"0.1+0.2", "0.3"}, // no binary residue
        {"99999999999999.99+0.01", "100000000000000"},
        {"1/1000000000000000", "1E-15"},
        {"123456789012345678", "1.23456789012346E17"},
        {"0.00001", "1E-5"},
        {"0.0001", "0.0001"},
        {"-0.05", "-0.05"},
        {"1-1", "0"},
        {"1/0", "<fails>"},
        {"(1+2", "<fails>"},
        {"1+2)", "<fails>"},
        {"1.2.3", "<fails>"},
        {"5 5", "<fails>"},
        {"", "<fails>"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(evaluated(c.text), QString::fromUtf8(c.expected)) << c.text;
}

TEST(DecimalExpr, RoundsToTheCentHalvesAwayFromZero)
{
    // 1/8 is 0.125, exactly half a cent above 12 cents, so it rounds up to 13, and -1/8 rounds to
    // -13 rather than -12. 1000/3 is 333.333… and rounds down to 333.33.
    EXPECT_EQ(DecimalExpr::evaluate(u"1/8")->toMoney(), Money::fromCents(13));
    EXPECT_EQ(DecimalExpr::evaluate(u"-1/8")->toMoney(), Money::fromCents(-13));
    EXPECT_EQ(DecimalExpr::evaluate(u"1000/3")->toMoney(), Money::fromCents(33333));
}

// Wraps row markup in a worksheet with a selected tab and a width of 30 for column 1. The extra
// markup goes after sheetData, where merges and page setup belong.
QByteArray sheetXml(const QString &cells, const QString &extra = {})
{
    return (QStringLiteral(
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                "<sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"/></sheetViews>"
                "<cols><col min=\"1\" max=\"1\" width=\"30\" customWidth=\"1\"/></cols>"
                "<sheetData>")
            + cells + QStringLiteral("</sheetData>") + extra + QStringLiteral("</worksheet>"))
        .toUtf8();
}

Sheet::Worksheet parsed(const QString &cells)
{
    // The result is dereferenced unchecked, so the markup passed in must parse.
    return *Sheet::Worksheet::fromXml(sheetXml(cells), {});
}

TEST(SheetFormulas, ComputesSumsReferencesAndArithmetic)
{
    // Traced values: A2 sums 10 and 2.5 and skips C1's text, giving 12.5. B2 is 10-2.5*2 = 5. C2
    // is (10+5)/(10-5) = 3, with a lowercase sum. C3 adds $A$1 to the absent A9, giving 10.
    Sheet::Worksheet sheet = parsed(QStringLiteral(
        "<row r=\"1\"><c r=\"A1\"><v>10</v></c><c r=\"B1\"><v>2.5</v></c>"
        "<c r=\"C1\" t=\"inlineStr\"><is><t>text</t></is></c></row>"
        "<row r=\"2\"><c r=\"A2\"><f>SUM(A1:C1)</f></c><c r=\"B2\"><f>A1-B1*2</f></c>"
        "<c r=\"C2\"><f>sum(A1,B2)/(A1-5)</f></c><c r=\"D2\"><f>A1+C1</f></c></row>"
        "<row r=\"3\"><c r=\"A3\"><f>A3+1</f></c><c r=\"B3\"><f>VLOOKUP(A1,A1:B2,2)</f><v>9</v></c>"
        "<c r=\"C3\"><f>$A$1+A9</f></c></row>"));
    // Computing replaces the value of each formula cell, so B3's cached 9 is gone afterwards even
    // though VLOOKUP is not computed.
    SheetFormulas::computeAll(sheet);
    const auto value = [&](int row, int column) { return sheet.cell(row, column)->text(); };
    EXPECT_EQ(value(2, 1), QStringLiteral("12.5")); // the text in the range is passed over
    EXPECT_EQ(value(2, 2), QStringLiteral("5"));
    EXPECT_EQ(value(2, 3), QStringLiteral("3"));
    EXPECT_EQ(value(2, 4), QString()); // a text in arithmetic is no number
    EXPECT_EQ(value(3, 1), QString()); // circular
    EXPECT_EQ(value(3, 2), QString()); // beyond what is computed here: left to the spreadsheet
    EXPECT_EQ(value(3, 3), QStringLiteral("10"));
    EXPECT_EQ(sheet.cell(2, 1)->formula, QStringLiteral("SUM(A1:C1)"));
}

TEST(SheetFormulas, FollowsLongChainsOnlyAsFarAsIsSafe)
{
    // Each cell adds one to the cell below it: computed from the top, the chain runs the other
    // way, 5000 references deep.
    QString rows;
    // Rows 1 to 4999 each refer to the next row down, and A5000 holds the only plain number.
    for (int r = 1; r < 5000; ++r)
        rows +=
            QStringLiteral("<row r=\"%1\"><c r=\"A%1\"><f>A%2+1</f></c></row>").arg(r).arg(r + 1);
    rows += QStringLiteral("<row r=\"5000\"><c r=\"A5000\"><v>1</v></c></row>");
    Sheet::Worksheet sheet = parsed(rows);
    SheetFormulas::computeAll(sheet); // must not exhaust the stack
    // A4999 is one step from the number and gets 2. A1, at the far end of the chain, is left empty
    // rather than computed as 5000.
    EXPECT_EQ(sheet.cell(4999, 1)->text(), QStringLiteral("2"));
    EXPECT_EQ(sheet.cell(1, 1)->text(), QString());
}

TEST(Workbook, CopiesASheetAndWritesCellsBack)
{
    const QByteArray styles = Sheet::Workbook::defaultStyles();
    Sheet::Workbook book = Sheet::Workbook::create(
        {{QStringLiteral("封面"), sheetXml({})},
         {QStringLiteral("报表公式"),
          sheetXml(
              QStringLiteral(
                  "<row r=\"2\" ht=\"20\" customHeight=\"1\"><c r=\"B2\" s=\"0\" t=\"inlineStr\">"
                  "<is><t>ASK(\"期间\")</t></is></c><c r=\"C2\"><f>1+1</f><v>2</v></c></row>"),
              QStringLiteral(
                  "<mergeCells count=\"1\"><mergeCell ref=\"B2:C2\"/></mergeCells>"
                  "<pageSetup paperSize=\"9\" orientation=\"landscape\" r:id=\"rId1\"/>"))}},
        styles);
    // Copies sheet 1, the formula sheet, under the name 3月 and inserts it at index 1, between the
    // cover and the original.
    const int copy = book.copySheet(1, QStringLiteral("3月"), 1);
    ASSERT_EQ(copy, 1);
    EXPECT_EQ(book.sheetNames(), (QStringList{QStringLiteral("封面"), QStringLiteral("3月"),
                                              QStringLiteral("报表公式")}));
    Sheet::Worksheet sheet = *book.worksheet(copy);
    // Characters that XML must escape are written into the copy to check that they survive the
    // round trip.
    sheet.setText(2, 2, QStringLiteral("2024年3月 <&>"));
    // Row 5 lies beyond the copied rows, so the used range grows from row 2 alone to rows 2
    // through 5.
    sheet.setNumber(5, 1, QStringLiteral("750.75"));
    book.setWorksheet(copy, sheet);
    book.requestFullRecalculation();

    QString error;
    // Writing and re-reading the whole package checks that the copy kept its row height, merge,
    // column width and page setup, and dropped the relationship id and the selected-tab flag.
    const auto reread = Sheet::Workbook::fromBytes(book.toBytes(), &error);
    ASSERT_TRUE(reread) << error.toStdString();
    EXPECT_EQ(reread->sheetNames(), book.sheetNames());
    const Sheet::Worksheet again = *reread->worksheet(1);
    EXPECT_EQ(again.cell(2, 2)->text(), QStringLiteral("2024年3月 <&>"));
    EXPECT_EQ(again.cell(5, 1)->kind, Sheet::Cell::Kind::Number);
    EXPECT_EQ(again.cell(5, 1)->text(), QStringLiteral("750.75"));
    EXPECT_EQ(again.cell(2, 3)->formula, QStringLiteral("1+1"));
    EXPECT_EQ(again.usedRange().firstRow, 2);
    EXPECT_EQ(again.usedRange().lastRow, 5);
    ASSERT_EQ(again.mergedRanges().size(), 1);
    EXPECT_EQ(again.mergedRanges().first().lastColumn, 3);
    EXPECT_EQ(again.columnWidths().value(1), 30.0);
    const QString xml = QString::fromUtf8(again.toXml());
    EXPECT_TRUE(xml.contains(QStringLiteral("ht=\"20\""))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("orientation=\"landscape\"")));
    EXPECT_FALSE(xml.contains(QStringLiteral("r:id"))); // the copy refers to no related part
    EXPECT_FALSE(xml.contains(QStringLiteral("tabSelected")));
    // The formula sheet itself is untouched.
    EXPECT_EQ(reread->worksheet(2)->cell(2, 2)->text(), QStringLiteral("ASK(\"期间\")"));
}

TEST(Workbook, RefusesWhatIsNoWorkbook)
{
    QString error;
    EXPECT_FALSE(Sheet::Workbook::fromBytes("not a zip at all", &error));
    EXPECT_FALSE(error.isEmpty());
    // An empty byte array is refused too; the error text is not checked the second time.
    EXPECT_FALSE(Sheet::Workbook::fromBytes(QByteArray(), &error));
}

TEST(Workbook, NamesCells)
{
    EXPECT_EQ(Sheet::cellName(3, 2), QStringLiteral("B3"));
    // Columns count from 1: after Z at 26 come AA at 27 and AB at 28.
    EXPECT_EQ(Sheet::columnName(28), QStringLiteral("AB"));
    EXPECT_EQ(Sheet::parseCellName(u"$AB$12")->column, 28);
    EXPECT_FALSE(Sheet::parseCellName(u"12"));
    // A bare row number and row 0 are both rejected, since rows count from 1.
    EXPECT_FALSE(Sheet::parseCellName(u"A0"));
}

} // namespace
