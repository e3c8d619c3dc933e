// Statement formulas over real books, and statements generated into workbooks.

#include "ledgerbooks.h"

#include "core/db/dberror.h"
#include "core/reports/askformula.h"
#include "core/reports/reportlist.h"
#include "core/reports/shippedstatements.h"
#include "core/reports/statementbook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>

namespace {

using AskFormula::ReportPeriod;

// Adds four accounts to the ledger books fixture, three on the debit side and one on the credit
// side, each with a year row for Year. The figures are chosen so each ASK kind gives a distinct
// number. For 9001 that is 500 in ncye, 40 in jf1 and 60 in jf3; for the credit-side 9004 it is 3
// in ncye and -20 in df2.
class StatementsTest : public LedgerBooksTest
{
protected:
    void SetUp() override
    {
        LedgerBooksTest::SetUp();
        account(QStringLiteral("9001"), Balances::Side::Debit);
        account(QStringLiteral("9002"), Balances::Side::Debit);
        account(QStringLiteral("9003"), Balances::Side::Debit);
        account(QStringLiteral("9004"), Balances::Side::Credit);
        yearRow(QStringLiteral("9001"), {{"ncye", "500"}, {"jf1", "40"}, {"jf3", "60"}});
        yearRow(QStringLiteral("9002"), {{"ncye", "250.75"}});
        yearRow(QStringLiteral("9003"), {{"ncye", "1000"}});
        yearRow(QStringLiteral("9004"), {{"ncye", "3"}, {"df2", "-20"}});
        // A row for the year before, holding 100 for 9001. A formula with the flag 1 inside its
        // quotes reads this row, as the cases below expect.
        Sql::exec(db(), QStringLiteral("insert into account_ye (kjnf,itembm,ncye) values (?,?,?)"),
                  {Year - 1, QStringLiteral("9001"), yuan("100").toSqlValue()});
    }

    AskFormula::Context context(const QString &label, int year = Year,
                                const QString &setName = QStringLiteral("澜序公司")) const
    {
        // The parsed period is dereferenced unchecked, so the label must be one that ofLabel
        // accepts.
        return {db(), year, *ReportPeriod::ofLabel(label), setName};
    }

    // The cell's result text, or "<fails>".
    QString cell(const char *text, const QString &label = QStringLiteral("3月")) const
    {
        return cellIn(context(label), text);
    }
    static QString cellIn(const AskFormula::Context &context, const char *text)
    {
        // The text is upper-cased in ASCII before evaluation, so ask and zw match like ASK and ZW
        // while the Chinese kind names are left as they are.
        const auto value =
            AskFormula::evaluateCell(context, AskFormula::asciiUpper(QString::fromUtf8(text)));
        if (!value)
            return QStringLiteral("<fails>");
        // The n: or t: prefix lets one string check both whether the result is a number and its
        // text.
        return (value->isNumber ? QStringLiteral("n:") : QStringLiteral("t:")) + value->text;
    }
};

TEST_F(StatementsTest, EvaluatesFormulaCells)
{
    // Key 31 is the first quarter, as the ReportPeriod test shows, and LR01 is the column the
    // LR,01 lookups below read.
    AskFormula::SaveReportValue(db(), Year, 31, yuan("1234.5"), QStringLiteral("LR01"));
    // In March, 9001 ends at 500+40+60 = 600 and opens at 500+40 = 540, and its debits for the
    // year total 100. 9004 is credit-side, so its March end is 3-20 = -17. The XJ lookups give 0
    // because this fixture has no cash-flow rows. Text without ASK passes through unchanged as
    // text.
    const struct
    {
        const char *text, *expected;
    } cases[] = {
        {R"(ASK("ZW,9001,年初余额")+ASK("ZW,9002,年初余额"))", "n:750.75"},
        {R"(ask("zw,9001,年初余额")+ask("zw,9002,年初余额"))", "n:750.75"},
        {R"(ASK("ZW,9001,期末余额"))", "n:600"},
        {R"(ASK("ZW,9001,期初余额"))", "n:540"},
        {R"(ASK("ZW,9001,本年借方累计"))", "n:100"},
        {R"(ASK("ZW,9001,年初余额,1"))", "n:100"},   // the flag inside the quotes
        {R"(ASK("ZW,9001,年初余额",1))", "<fails>"}, // and outside them
        {R"(ASK("ZW,9A1,期末余额"))", "n:0"},        // letters in a code
        {R"(ASK("ZW,9001-1,期末余额"))", "<fails>"}, // a hyphen
        {R"(ASK("ZW,,期末余额"))", "<fails>"},
        {R"(ASK("ZW,9001,月末余额"))", "<fails>"}, // no such kind
        {R"(ASK("ZW,9001,"))", "<fails>"},
        {R"(ASK("XJ,01,流入")+ASK("XJ,01,流出"))", "n:0"},
        {R"(ASK("XJ,01,流动"))", "<fails>"},
        {R"(ASK("QQ,01,流入"))", "<fails>"},
        {R"(ASK("ZW,9001,年初余额")", "<fails>"}, // no closing parenthesis
        {R"(ASK("ZW,9003,年初余额")/ASK("ZW,9004,年初余额"))", "n:333.333333333333"},
        {R"(ASK("ZW,9001,年初余额")/0)", "<fails>"},
        {R"(0-ASK("ZW,9004,期末余额"))", "n:17"},
        {R"(ASK("ZW,9004,期末余额") *2)", "n:-34"},
        {R"(ASK("期间"))", "t:2030年3月"},
        {R"(ASK("公司名称"))", "t:澜序公司"},
        {R"(本期数)", "t:本期数"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(cell(c.text), QString::fromUtf8(c.expected)) << c.text;

    // Stored figures are looked up by period key. 一季度 finds the saved 1234.5 whatever the kind
    // text says, and 二季度 finds nothing and gives 0. The code 1 reads the same figure as 01, while
    // 12 names a column with no value stored.
    const struct
    {
        const char *text, *label, *expected;
    } stored[] = {
        {R"(ASK("LR,01,净利润"))", "一季度", "n:1234.5"},
        {R"(ASK("LR,1,随便"))", "一季度", "n:1234.5"},
        {R"(ASK("LR,12,净利润"))", "一季度", "n:0"},
        {R"(ASK("LR,01,净利润,1"))", "一季度", "n:1234.5"}, // the flag means nothing here
        {R"(ASK("LR,01,净利润"))", "二季度", "n:0"},        // never generated
    };
    for (const auto &c : stored)
        EXPECT_EQ(cell(c.text, QString::fromUtf8(c.label)), QString::fromUtf8(c.expected))
            << c.text;
}

TEST_F(StatementsTest, HeaderCallsTakeAnyTextSafely)
{
    // The 期间 text is built from the given year and the label, here 2008 and 上半年.
    EXPECT_EQ(cellIn(context(QStringLiteral("上半年"), 2008), R"(ASK("期间"))"),
              QStringLiteral("t:2008年上半年"));
    // A quote in a value, or the letters ASK in it, are only text.
    EXPECT_EQ(cellIn(context(QStringLiteral("3月"), Year, QStringLiteral("O'Neil TASK")),
                     R"(ASK("公司名称")+1)"),
              QStringLiteral("t:O'Neil TASK+1"));
}

TEST_F(StatementsTest, StoredFiguresNameOnlyColumnsTheTableHas)
{
    // Code 99 names no column of the table, which surfaces as a database error rather than a
    // failed cell. A code with other characters in it fails as a cell.
    EXPECT_THROW(cell(R"(ASK("LR,99,x"))"), DbError);
    EXPECT_EQ(cell(R"(ASK("LR,01;DROP,x"))"), QStringLiteral("<fails>"));
    // Saving again for the same year, key and column overwrites the figure: one row remains, and
    // it holds the second amount.
    AskFormula::SaveReportValue(db(), Year, 66, yuan("5"), QStringLiteral("LR20"));
    AskFormula::SaveReportValue(db(), Year, 66, yuan("-7.25"), QStringLiteral("LR20"));
    EXPECT_EQ(AskFormula::ReadReportValue(db(), Year, 66, QStringLiteral("LR20")), yuan("-7.25"));
    EXPECT_EQ(Sql::scalar(db(), QStringLiteral("select count(*) from rpt_data")).toInt(), 1);
}

struct FixtureCell
{
    // Row and column are 1-based, as Sheet::cellName takes them.
    int row, column;
    const char *text; // "=..." is a spreadsheet formula
};

// A workbook with a first sheet "说明" and the formula sheet holding the cells given.
QByteArray fixtureWorkbook(std::initializer_list<FixtureCell> cells,
                           const QString &formulaSheet = StatementBook::FormulaSheet)
{
    // Cells are grouped by row in a QMap, so rows come out in ascending order; cells within a row
    // keep the order they were given in.
    QMap<int, QString> rows;
    for (const FixtureCell &c : cells) {
        // Escaping before the text goes into the markup keeps the quotes in ASK formulas and any
        // angle brackets intact.
        const QString text = QString::fromUtf8(c.text).toHtmlEscaped();
        const QString ref = Sheet::cellName(c.row, c.column);
        rows[c.row] += text.startsWith(u'=')
                           ? QStringLiteral("<c r=\"%1\"><f>%2</f></c>").arg(ref, text.mid(1))
                           : QStringLiteral("<c r=\"%1\" t=\"inlineStr\"><is><t>%2</t></is></c>")
                                 .arg(ref, text);
    }
    QString data;
    for (auto it = rows.begin(); it != rows.end(); ++it)
        data += QStringLiteral("<row r=\"%1\">%2</row>").arg(it.key()).arg(it.value());
    // Starts from the library's empty sheet and swaps its empty sheetData element for the rows
    // built above.
    QByteArray sheet = Sheet::Workbook::emptySheetXml();
    sheet.replace("<sheetData/>", ("<sheetData>" + data + "</sheetData>").toUtf8());
    // The formula sheet comes second, after 说明, so generated period sheets land between the two.
    return Sheet::Workbook::create(
               {{QStringLiteral("说明"), Sheet::Workbook::emptySheetXml()}, {formulaSheet, sheet}},
               Sheet::Workbook::defaultStyles())
        .toBytes();
}

// Works on workbook files under the books' home, one per statement code, and generates them for
// Year and the company name used throughout.
class GenerationTest : public StatementsTest
{
protected:
    QString path(const QString &code) const
    {
        return StatementBook::workbookPath(m_books.home(), code);
    }
    void install(const QString &code, const QByteArray &bytes) const
    {
        // The directory is created first, since the workbook path may not exist yet under a fresh
        // home.
        QDir().mkpath(QFileInfo(path(code)).absolutePath());
        QFile file(path(code));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray bytesOf(const QString &code) const
    {
        QFile file(path(code));
        // An absent or unreadable file reads as empty bytes, which the before-and-after
        // comparisons rely on.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    Status generate(const QString &code, const QString &label) const
    {
        return StatementBook::generate(
            db(), m_books.home(),
            {code, Year, *ReportPeriod::ofLabel(label), QStringLiteral("澜序公司")});
    }
    // The value of a cell of a generated period sheet.
    QString value(const QString &code, const QString &label, int row, int column) const
    {
        // On failure the message itself is returned, so a failed lookup shows up in the
        // expectation's output.
        const auto sheet = StatementBook::generatedSheet(m_books.home(), code, label);
        if (!sheet)
            return sheet.message();
        const Sheet::Cell *cell = sheet->sheet.cell(row, column);
        // A cell absent from the sheet reads as empty text.
        return cell ? cell->text() : QString();
    }
    Money stored(int key) const
    {
        // Reads the LR01 figure stored for a period key, the one the income statement writes.
        return AskFormula::ReadReportValue(db(), Year, key, QStringLiteral("LR01"));
    }
};

TEST_F(GenerationTest, GeneratingAPeriodAgainReplacesOnlyItsSheet)
{
    // The fixture has the period title in A1, 9001's end balance in A2 and a spreadsheet formula
    // doubling A2 in B2.
    install(QStringLiteral("201"),
            fixtureWorkbook(
                {{1, 1, "ASK(\"期间\")"}, {2, 1, "ASK(\"ZW,9001,期末余额\")"}, {2, 2, "=A2*2"}}));
    ASSERT_TRUE(generate(QStringLiteral("201"), QStringLiteral("2月")));
    ASSERT_TRUE(generate(QStringLiteral("201"), QStringLiteral("3月")));
    const auto before = StatementBook::read(path(QStringLiteral("201")));
    ASSERT_TRUE(before);
    // February's sheet markup is kept to show that regenerating March later leaves it byte for
    // byte the same.
    const QByteArray february = before->worksheet(before->indexOf(QStringLiteral("2月")))->toXml();

    // Changing 9001's March debits from 60 to 70 moves its March end balance from 600 to 610.
    Sql::exec(db(), QStringLiteral("update account_ye set jf3=? where kjnf=? and itembm='9001'"),
              {yuan("70").toSqlValue(), Year});
    ASSERT_TRUE(generate(QStringLiteral("201"), QStringLiteral("3月")));
    const auto after = StatementBook::read(path(QStringLiteral("201")));
    ASSERT_TRUE(after);
    // Each new period goes after the first sheet; a period generated again keeps its place.
    EXPECT_EQ(after->sheetNames(),
              (QStringList{QStringLiteral("说明"), QStringLiteral("3月"), QStringLiteral("2月"),
                           StatementBook::FormulaSheet}));
    EXPECT_EQ(after->worksheet(2)->toXml(), february);
    EXPECT_EQ(value(QStringLiteral("201"), QStringLiteral("3月"), 1, 1),
              QStringLiteral("2030年3月"));
    // 610 comes from the updated row, and B2 is recomputed from it to 1220, while February still
    // shows 500+40 = 540.
    EXPECT_EQ(value(QStringLiteral("201"), QStringLiteral("3月"), 2, 1), QStringLiteral("610"));
    EXPECT_EQ(value(QStringLiteral("201"), QStringLiteral("3月"), 2, 2), QStringLiteral("1220"));
    EXPECT_EQ(value(QStringLiteral("201"), QStringLiteral("2月"), 2, 1), QStringLiteral("540"));
    // The ASK cell becomes a number cell in the generated sheet, while the spreadsheet formula
    // stays a formula.
    EXPECT_EQ(after->worksheet(1)->cell(2, 1)->kind, Sheet::Cell::Kind::Number);
    EXPECT_EQ(after->worksheet(1)->cell(2, 2)->formula, QStringLiteral("A2*2"));
}

TEST_F(GenerationTest, AUsedRangeBelowA1IsEvaluatedToItsLastCell)
{
    // No cell sits in A1, and the cells reach down to row 7, column 4, so the whole used range
    // must be evaluated, not a region anchored at A1.
    install(QStringLiteral("202"), fixtureWorkbook({{3, 2, "标题"},
                                                    {5, 3, "ASK(\"ZW,9002,年初余额\")"},
                                                    {7, 4, "ASK(\"ZW,9001,年初余额\")+1"}}));
    ASSERT_TRUE(generate(QStringLiteral("202"), QStringLiteral("3月")));
    EXPECT_EQ(value(QStringLiteral("202"), QStringLiteral("3月"), 5, 3), QStringLiteral("250.75"));
    // 250.75 is 9002's opening balance, and 501 is 9001's 500 plus one.
    EXPECT_EQ(value(QStringLiteral("202"), QStringLiteral("3月"), 7, 4), QStringLiteral("501"));
}

TEST_F(GenerationTest, TheIncomeStatementHandsItsNetProfitToTheCashFlowStatement)
{
    // C5 subtracts expenses from revenue: 1000 - 250.75 = 749.25, the figure expected to be stored
    // for the quarter.
    install(StatementBook::IncomeStatement, fixtureWorkbook({{2, 1, "项目"},
                                                             {2, 3, "本期数"},
                                                             {3, 1, "收入"},
                                                             {3, 3, "ASK(\"ZW,9003,年初余额\")"},
                                                             {4, 1, "费用"},
                                                             {4, 3, "ASK(\"ZW,9002,年初余额\")"},
                                                             {5, 1, "四、净利润"},
                                                             {5, 3, "=C3-C4"}}));
    install(QStringLiteral("103"), fixtureWorkbook({{1, 1, "ASK(\"LR,01,净利润\")"}}));
    ASSERT_TRUE(generate(StatementBook::IncomeStatement, QStringLiteral("一季度")));
    EXPECT_EQ(stored(31), yuan("749.25"));
    // 103 reads the stored figure, so it is generated after the income statement. The second
    // quarter has nothing stored and shows 0.
    ASSERT_TRUE(generate(QStringLiteral("103"), QStringLiteral("一季度")));
    ASSERT_TRUE(generate(QStringLiteral("103"), QStringLiteral("二季度")));
    EXPECT_EQ(value(QStringLiteral("103"), QStringLiteral("一季度"), 1, 1),
              QStringLiteral("749.25"));
    EXPECT_EQ(value(QStringLiteral("103"), QStringLiteral("二季度"), 1, 1), QStringLiteral("0"));
}

TEST_F(GenerationTest, AFailureLeavesTheWorkbookAndTheStoredFiguresAsTheyWere)
{
    // Row 2 can be evaluated but row 4 uses an unknown kind, so generation fails partway through
    // the sheet.
    install(StatementBook::IncomeStatement, fixtureWorkbook({{1, 3, "本期数"},
                                                             {2, 1, "净利润"},
                                                             {2, 3, "ASK(\"ZW,9003,年初余额\")"},
                                                             {4, 2, "ask(\"zw,9001,月末余额\")"}}));
    const QByteArray before = bytesOf(StatementBook::IncomeStatement);
    const Status failed = generate(StatementBook::IncomeStatement, QStringLiteral("3月"));
    // The message names the failing cell by row and column and shows the formula upper-cased, as
    // it was evaluated.
    EXPECT_EQ(failed.message(), QStringLiteral("第4行2列公式错误 ASK(\"ZW,9001,月末余额\")"));
    EXPECT_EQ(bytesOf(StatementBook::IncomeStatement), before);
    // Nothing is stored for the failed run, not even the figure from row 2.
    EXPECT_EQ(Sql::scalar(db(), QStringLiteral("select count(*) from rpt_data")).toInt(), 0);
}

TEST_F(GenerationTest, RefusesWhatCannotBeGenerated)
{
    // The missing-file message starts with the path written with the platform's native separators.
    const QString home = QDir::toNativeSeparators(path(QStringLiteral("301")));
    EXPECT_EQ(generate(QStringLiteral("301"), QStringLiteral("3月")).message(),
              home + StatementBook::Missing);

    // A zip signature followed by junk still fails to open.
    install(QStringLiteral("302"), "PK\x03\x04 but no zip");
    EXPECT_TRUE(generate(QStringLiteral("302"), QStringLiteral("3月"))
                    .message()
                    .startsWith(QStringLiteral("报表文件无法打开")));

    // A workbook whose second sheet is named 公式 instead of the expected formula sheet name is
    // refused.
    install(QStringLiteral("303"), fixtureWorkbook({{1, 1, "x"}}, QStringLiteral("公式")));
    EXPECT_EQ(generate(QStringLiteral("303"), QStringLiteral("3月")).message(),
              StatementBook::NoFormulaSheet);

    install(QStringLiteral("304"), fixtureWorkbook({{1, 1, "ASK(\"ZW,9001,期末余额\")"}}));
    const QByteArray before = bytesOf(QStringLiteral("304"));
    // Read-only permission makes the final write fail, and the file must be left exactly as it was
    // installed.
    QFile::setPermissions(path(QStringLiteral("304")), QFile::ReadOwner);
    EXPECT_TRUE(generate(QStringLiteral("304"), QStringLiteral("3月"))
                    .message()
                    .startsWith(QStringLiteral("报表文件无法写入")));
    EXPECT_EQ(bytesOf(QStringLiteral("304")), before);

    // Codes become part of a file path, so an empty code, a path separator, dots and spaces are
    // all rejected.
    for (const char *code : {"", "a/b", "..", "1.2", "a b"})
        EXPECT_FALSE(StatementBook::checkCode(QString::fromUtf8(code))) << code;
    EXPECT_TRUE(StatementBook::checkCode(QStringLiteral("101")));
}

// A year of books on the template chart: an opening, and each month a sale into the bank, its
// cost, wages paid in cash and a loan, every cash line split over the cash-flow items, posted,
// and the month's profit carried forward into 本年利润.
class ShippedStatementsTest : public GenerationTest
{
protected:
    // One voucher line with its debit and credit amounts; the side a line does not use is left
    // default-constructed.
    struct Entry
    {
        QString code;
        Money debit, credit;
        QString flowItem; // the cash-flow item of a cash line
    };

    void SetUp() override
    {
        GenerationTest::SetUp();
        // Puts the shipped statement workbooks into the books' home so that 101, 102 and 103 can
        // be generated.
        ShippedStatements::installMissing(m_books.home());
        // The four opening amounts give 10000 + 50000 + 100000 = 160000, the same as the amount
        // put into 3001.
        opening(QStringLiteral("1001"), yuan("10000"));
        opening(QStringLiteral("1002001"), yuan("50000"));
        opening(QStringLiteral("1405"), yuan("100000"));
        opening(QStringLiteral("3001"), yuan("160000"));
        for (int month = 1; month <= 12; ++month) {
            // Amounts grow with the month: month 1 sells 1000.00 and costs 400.00, and month 3
            // sells 3000.00 and costs 1200.00, so no two months carry the same figures.
            const Money sale = Money::fromCents(100000 * month);
            const Money cost = Money::fromCents(40000 * month);
            const Money wages = yuan("100");
            voucher(month, 1,
                    {{QStringLiteral("1002001"), sale, {}, QStringLiteral("010101")},
                     {QStringLiteral("5001001"), {}, sale, {}}});
            voucher(month, 2,
                    {{QStringLiteral("5401001"), cost, {}, {}},
                     {QStringLiteral("1405"), {}, cost, {}}});
            voucher(month, 3,
                    {{QStringLiteral("5602001"), wages, {}, {}},
                     {QStringLiteral("1001"), {}, wages, QStringLiteral("010202")}});
            voucher(month, 4,
                    {{QStringLiteral("1002001"), yuan("500"), {}, QStringLiteral("030101")},
                     {QStringLiteral("2001"), {}, yuan("500"), {}}});
            // Month 1 earns 1000 - 400 - 100 = 500, and month 3 earns 3000 - 1200 - 100 = 1700.
            const Money profit = sale - cost - wages;
            m_profit[month] = profit;
            // Voucher 5 closes the month's revenue, cost and wages into 3103, with origin
            // sys_jzsy.
            voucher(month, 5,
                    {{QStringLiteral("5001001"), sale, {}, {}},
                     {QStringLiteral("5401001"), {}, cost, {}},
                     {QStringLiteral("5602001"), {}, wages, {}},
                     {QStringLiteral("3103"), {}, profit, {}}},
                    QStringLiteral("sys_jzsy"));
            // Cash rises by the sale into the bank and by the loan, and falls by the wages paid in
            // cash: month 1 gives 1000 - 100 + 500 = 1400.
            m_cashChange[month] = sale - wages + yuan("500");
        }
        // The year rows are written once, after all vouchers, from the totals collected for each
        // account level.
        writeYearRows();
    }

    void opening(const QString &code, Money amount)
    {
        // The balance goes to every level of the code, so the parent and sub-account rows agree.
        for (const QString &level : levels(code))
            m_rows[level].ncye += amount;
    }
    static QStringList levels(const QString &code)
    {
        // The first four characters are the top-level code, and a longer code adds itself: 1002001
        // yields 1002 and 1002001, while 1405 yields only 1405.
        QStringList list{code.left(4)};
        if (code.size() > 4)
            list << code;
        return list;
    }
    void voucher(int month, int number, const QList<Entry> &entries, const QString &origin = {})
    {
        for (const Entry &e : entries) {
            // Posts the line through the fixture, with the amounts as fixed-point text and the
            // voucher's origin.
            line({month,
                  number,
                  e.code,
                  e.debit.toFixed().toLatin1().constData(),
                  e.credit.toFixed().toLatin1().constData(),
                  true,
                  true,
                  {},
                  {},
                  origin});
            // Each movement is added to slot month-1 of every level's debit and credit arrays.
            for (const QString &level : levels(e.code)) {
                m_rows[level].jf[month - 1] += e.debit;
                m_rows[level].df[month - 1] += e.credit;
            }
            // Cash lines also get a row in xjll_workSheet under their flow item, with the debit in
            // lrje and the credit in lcje.
            if (!e.flowItem.isEmpty())
                Sql::exec(
                    db(),
                    QStringLiteral("insert into xjll_workSheet (kjnf,kjyf,pzbh,bm,lrje,lcje) "
                                   "values (?,?,?,?,?,?)"),
                    {Year, month, number, e.flowItem, e.debit.toSqlValue(), e.credit.toSqlValue()});
        }
    }
    void writeYearRows()
    {
        // Writes one account_ye row per level: kjnf, itembm and ncye, then jf1, df1 through jf12,
        // df12, which makes 27 columns in all.
        for (auto it = m_rows.begin(); it != m_rows.end(); ++it) {
            QStringList columns{QStringLiteral("kjnf"), QStringLiteral("itembm"),
                                QStringLiteral("ncye")};
            QVariantList values{Year, it.key(), it->ncye.toSqlValue()};
            for (int m = 1; m <= 12; ++m) {
                columns << QStringLiteral("jf%1").arg(m) << QStringLiteral("df%1").arg(m);
                values << it->jf[m - 1].toSqlValue() << it->df[m - 1].toSqlValue();
            }
            // The placeholder list repeats "?," once per column and chops the last comma, giving
            // 27 placeholders to match the 27 values.
            Sql::exec(db(),
                      QStringLiteral("insert into account_ye (%1) values (%2)")
                          .arg(columns.join(u','),
                               QStringLiteral("?,").repeated(columns.size()).chopped(1)),
                      values);
        }
    }

    // The amount in `column` of the first row of the period sheet whose first cell starts with
    // `label`.
    Money amount(const QString &code, const QString &period, const QString &label,
                 int column = 3) const
    {
        const auto sheet = StatementBook::generatedSheet(m_books.home(), code, period);
        // A missing sheet records a failure and yields a default Money, so the quarter loop
        // carries on.
        EXPECT_TRUE(sheet) << sheet.message().toStdString();
        if (!sheet)
            return {};
        // Only labels in column 1 are matched, by prefix, and the first match in the sheet's cell
        // order wins.
        for (const Sheet::Cell *cell : sheet->sheet.cells()) {
            if (cell->column == 1 && cell->text().startsWith(label)) {
                const Sheet::Cell *value = sheet->sheet.cell(cell->row, column);
                EXPECT_TRUE(value && !value->text().isEmpty()) << label.toStdString();
                // Text that does not parse as a decimal falls back to a default Decimal before the
                // conversion.
                return value ? Decimal::parse(value->text()).value_or(Decimal()).toMoney()
                             : Money();
            }
        }
        // A label found nowhere is reported as a test failure, not passed off as a zero amount.
        ADD_FAILURE() << "no row " << label.toStdString();
        return {};
    }

    struct Totals
    {
        Money ncye;
        // The arrays are indexed from month 1 at slot 0.
        std::array<Money, 12> jf{}, df{};
    };
    // Keyed by account level code, so the rows are written in code order.
    QMap<QString, Totals> m_rows;
    // Expected profit and cash change for each month, summed per quarter and per year by the
    // tests.
    QMap<int, Money> m_profit, m_cashChange;
};

TEST_F(ShippedStatementsTest, EveryQuarterBalancesAndAgreesWithTheBooks)
{
    EXPECT_EQ(ReportList::list(db()).rowCount(), 3);
    const char *quarters[] = {"一季度", "二季度", "三季度", "四季度"};
    for (int q = 0; q < 4; ++q) {
        const QString period = QString::fromUtf8(quarters[q]);
        // 102 comes before 103 because the cash-flow statement reads the net profit that the
        // income statement stored; 101 goes last.
        for (const char *code : {"102", "103", "101"})
            ASSERT_TRUE(generate(QString::fromLatin1(code), period)) << code;
        Money profit, cashChange;
        // For the first quarter the profits are 500 + 1100 + 1700 = 3300, and the cash changes are
        // 1400 + 2400 + 3400 = 7200.
        for (int month = 3 * q + 1; month <= 3 * q + 3; ++month) {
            profit += m_profit[month];
            cashChange += m_cashChange[month];
        }
        SCOPED_TRACE(period.toStdString());
        const Money assets = amount(QStringLiteral("101"), period, QStringLiteral("资产总计"));
        const auto balanceSheet =
            StatementBook::generatedSheet(m_books.home(), QStringLiteral("101"), period);
        ASSERT_TRUE(balanceSheet);
        // The balance sheet's last used row holds the grand total label in column 5, and its two
        // totals, in columns 3 and 7, must be equal.
        const Sheet::Range range = balanceSheet->sheet.usedRange();
        EXPECT_EQ(balanceSheet->sheet.cell(range.lastRow, 5)->text(),
                  QStringLiteral("负债和所有者权益（或股东权益）总计"));
        EXPECT_EQ(balanceSheet->sheet.cell(range.lastRow, 3)->text(),
                  balanceSheet->sheet.cell(range.lastRow, 7)->text());
        EXPECT_FALSE(assets.isZero());

        EXPECT_EQ(amount(QStringLiteral("102"), period, QStringLiteral("四、净利润")), profit);
        // The stored figures for the quarters use keys 31 to 34, one per quarter.
        EXPECT_EQ(stored(31 + q), profit);
        EXPECT_EQ(amount(QStringLiteral("103"), period, QStringLiteral("四、现金净增加额")),
                  cashChange);
        // The row starting with 补充资料 is expected to carry the quarter's net profit in column 3.
        EXPECT_EQ(amount(QStringLiteral("103"), period, QStringLiteral("补充资料")), profit);
    }
    // The year so far, in the second column of the income statement.
    Money yearProfit;
    // Month m earns 600m - 100, so the twelve months sum to 600 × 78 - 1200 = 45600.
    for (int month = 1; month <= 12; ++month)
        yearProfit += m_profit[month];
    EXPECT_EQ(
        amount(QStringLiteral("102"), QStringLiteral("四季度"), QStringLiteral("四、净利润"), 4),
        yearProfit);
}

TEST_F(ShippedStatementsTest, AGeneratedWorkbookOpensInAnotherReader)
{
    ASSERT_TRUE(generate(QStringLiteral("101"), QStringLiteral("一季度")));
    // The reader is the system Python with openpyxl; without it, the test is skipped rather than
    // failed.
    const QString python = QStringLiteral("/usr/bin/python3");
    QProcess probe;
    probe.start(python, {QStringLiteral("-c"), QStringLiteral("import openpyxl")});
    if (!probe.waitForFinished(60000) || probe.exitCode() != 0) {
        GTEST_SKIP() << "openpyxl is not installed";
    }
    QProcess reader;
    // The script prints the sheet names, then A1's value, C35's formula text and the first merged
    // range of the generated sheet.
    reader.start(python,
                 {QStringLiteral("-c"),
                  QStringLiteral(
                      "import sys, openpyxl\n"
                      "wb = openpyxl.load_workbook(sys.argv[1])\n"
                      "ws = wb['一季度']\n"
                      "print('|'.join(wb.sheetnames))\n"
                      "print(ws['A1'].value, ws['C35'].value, ws.merged_cells.ranges[0].coord)\n"),
                  path(QStringLiteral("101"))});
    ASSERT_TRUE(reader.waitForFinished(60000));
    const QString output = QString::fromUtf8(reader.readAllStandardOutput());
    EXPECT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    // In the shipped workbook the formula sheet is the first sheet, so the new period sheet comes
    // after it.
    EXPECT_EQ(output.section(u'\n', 0, 0), QStringLiteral("报表公式|一季度"));
    EXPECT_EQ(output.section(u'\n', 1, 1), QStringLiteral("资产负债表 =C19+C34 A1:H1"));
}

// A workbook another program wrote (shared strings, its own styles and namespace habits, a
// print area) is generated into and read back by that program.
TEST_F(ShippedStatementsTest, AWorkbookAnotherProgramWroteIsGeneratedInto)
{
    const QString python = QStringLiteral("/usr/bin/python3");
    QProcess probe;
    probe.start(python, {QStringLiteral("-c"), QStringLiteral("import openpyxl")});
    if (!probe.waitForFinished(60000) || probe.exitCode() != 0) {
        GTEST_SKIP() << "openpyxl is not installed";
    }
    // Runs a script with the 104 workbook path as its argument and returns what it printed,
    // recording failures without stopping the test.
    const auto runPython = [&](const QString &script) {
        QProcess process;
        process.start(python, {QStringLiteral("-c"), script, path(QStringLiteral("104"))});
        EXPECT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return QString::fromUtf8(process.readAllStandardOutput());
    };
    QDir().mkpath(QFileInfo(path(QStringLiteral("104"))).absolutePath());
    // openpyxl writes its own package layout. The formula sheet gets a merged title, a header, two
    // ASK cells (one in lower case), a SUM formula and a print area.
    runPython(QStringLiteral("import sys, openpyxl\n"
                             "wb = openpyxl.Workbook()\n"
                             "wb.active.title = '封面'\n"
                             "f = wb.create_sheet('报表公式')\n"
                             "f['A1'] = '外部表'; f.merge_cells('A1:C1')\n"
                             "f['A2'] = 'ASK(\"期间\")'\n"
                             "f['A3'] = '现金'; f['B3'] = 'ask(\"ZW,1001,期末余额\")'\n"
                             "f['B4'] = 'ASK(\"ZW,1002,期末余额\")'; f['B5'] = '=SUM(B3:B4)'\n"
                             "f.print_area = 'A1:C5'\n"
                             "wb.save(sys.argv[1])\n"));
    // Generation must add 3月 after the first sheet, 封面, and leave the print area attached to 报表公式.
    ASSERT_TRUE(generate(QStringLiteral("104"), QStringLiteral("3月")));
    const QString read =
        runPython(QStringLiteral("import sys, openpyxl\n"
                                 "wb = openpyxl.load_workbook(sys.argv[1])\n"
                                 "ws = wb['3月']\n"
                                 "print('|'.join(wb.sheetnames))\n"
                                 "print(ws['A2'].value, ws['B3'].value, ws['B5'].value)\n"
                                 // the print area stays with its sheet
                                 "print(wb['报表公式'].print_area)\n"));
    // B3 must show the figure read back here for 现金 in column 2, and B5 keeps its formula, which
    // openpyxl reports as text.
    EXPECT_EQ(read, QStringLiteral("封面|3月|报表公式\n2030年3月 %1 =SUM(B3:B4)\n['$A$1:$C$5']\n")
                        .arg(amount(QStringLiteral("104"), QStringLiteral("3月"),
                                    QStringLiteral("现金"), 2)
                                 .toPlain()));
}

TEST(ReportPeriod, LabelsSpanTheirMonths)
{
    // A single month takes its own number as key; the quarters take 31 to 34, the halves 61 and 62
    // and the whole year 66. A leading space in a label is accepted.
    const struct
    {
        const char *label;
        int first, last, key;
    } cases[] = {{" 3月", 3, 3, 3},      {"12月", 12, 12, 12}, {"一季度", 1, 3, 31},
                 {"四季度", 10, 12, 34}, {"上半年", 1, 6, 61}, {"下半年", 7, 12, 62},
                 {"全年", 1, 12, 66}};
    for (const auto &c : cases) {
        const auto period = ReportPeriod::ofLabel(QString::fromUtf8(c.label));
        ASSERT_TRUE(period) << c.label;
        EXPECT_EQ(period->firstMonth, c.first);
        EXPECT_EQ(period->lastMonth, c.last);
        EXPECT_EQ(period->key, c.key);
    }
    EXPECT_FALSE(ReportPeriod::ofLabel(QStringLiteral("13月")));
    // 19 labels: twelve months, four quarters, two halves and the year.
    EXPECT_EQ(ReportPeriod::labels().size(), 19);
}

} // namespace
