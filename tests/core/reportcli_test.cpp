// lanx-cli report: the report list, generating, showing, exporting and a single formula.

#include "clirun.h"
#include "testbooks.h"

#include "core/reports/statementbook.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Each run puts report after the connection options and appends the administrator login, with no
// set option.
class ReportCliTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_connection = m_books.cliConnectionOptions();
        m_login = m_books.cliAdministrator();
    }

    CliRun run(const QStringList &arguments) const
    {
        CliRun result = runCli(m_connection + QStringList{"report"} + arguments + m_login);
        // Strips the empty-password warning so stderr holds only the command's own message.
        result.err.remove(QStringLiteral("当前密码为空，请尽快修改用户密码\n"));
        return result;
    }

    TestBooks m_books;
    QStringList m_connection, m_login;
};

TEST_F(ReportCliTest, GeneratesShowsAndExportsAStatement)
{
    CliRun listed = run({"list"});
    ASSERT_EQ(listed.status, 0) << listed.err.toStdString();
    EXPECT_EQ(listed.out,
              QStringLiteral("bm\tname\n101\t资产负债表\n102\t利润表\n103\t现金流量表\n"));

    // Generating the statement for a quarter is what lets show and export find it. A quarter never
    // generated makes show exit 1.
    const CliRun generated = run({"generate", "102", "--year", "2024", "--period", "一季度"});
    EXPECT_EQ(generated.status, 0) << generated.err.toStdString();
    EXPECT_EQ(generated.out, QStringLiteral("帐转表完成\n"));
    const CliRun shown = run({"show", "102", "--period", "一季度"});
    ASSERT_EQ(shown.status, 0) << shown.err.toStdString();
    const QStringList lines = shown.out.split(u'\n');
    EXPECT_EQ(lines.value(2), QStringLiteral("项目\t行次\t本期数\t本年累计金额"));
    EXPECT_EQ(lines.value(3), QStringLiteral("一、营业收入\t1\t0\t0"));

    // The export is checked only by the PDF signature at the start of the file.
    const QString pdf = m_books.home() + QStringLiteral("/102.pdf");
    const CliRun exported = run({"export", "102", "--period", "一季度", "--out", pdf});
    EXPECT_EQ(exported.status, 0) << exported.err.toStdString();
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5).startsWith("%PDF-"));

    EXPECT_EQ(run({"show", "102", "--period", "二季度"}).status, 1);
}

TEST_F(ReportCliTest, AsksOneFormulaAndRefusesWhatIsWrong)
{
    // Each case gives the arguments, the expected exit status and the exact stdout. Refused
    // commands and usage errors print nothing to stdout.
    const struct
    {
        QStringList arguments;
        int status;
        const char *out;
    } cases[] = {
        {{"ask", "ASK(\"期间\")", "--year", "2024", "--period", "下半年"}, 0, "2024年下半年\n"},
        {{"ask", "ASK(\"ZW,1001,年初余额\")+1000/3", "--year", "2024", "--period", "3月"},
         0,
         "333.333333333333\n"},
        {{"ask", "ask(\"zw,1001,月末余额\")", "--year", "2024", "--period", "3月"}, 1, ""},
        {{"ask", "1", "--year", "2024", "--period", "13月"}, 2, ""},
        {{"generate", "999", "--year", "2024", "--period", "3月"}, 1, ""},
        {{"add", "../x", "坏编码"}, 1, ""},
        {{"rename", "101", "--name", "资产负债表（新）"}, 0, ""}, // the same code
        {{"rename", "102", "--code", "103"}, 1, ""},              // its workbook is there
        {{"delete", "101"}, 1, ""},
    };
    // In the second case the fresh books give 1001 an opening balance of zero, so the result is
    // 1000/3 printed to fifteen significant digits. A thirteenth month is a usage error with
    // status 2.
    for (const auto &c : cases) {
        const CliRun result = run(c.arguments);
        EXPECT_EQ(result.status, c.status)
            << c.arguments.join(u' ').toStdString() << result.err.toStdString();
        EXPECT_EQ(result.out, QString::fromUtf8(c.out)) << c.arguments.join(u' ').toStdString();
    }
    // The refused add of ../x created no x.xlsx in the books' home.
    EXPECT_FALSE(QFileInfo::exists(m_books.home() + QStringLiteral("/x.xlsx")));
    // Renaming 101 under its own code kept the new name, and the refused rename left 102 as it
    // was.
    EXPECT_TRUE(run({"list"}).out.contains(QStringLiteral("101\t资产负债表（新）\n102\t利润表\n")));
    // Deleting 101 without --yes was refused in the table; with --yes it succeeds.
    EXPECT_TRUE(run({"delete", "101", "--yes"}).status == 0);
    // The list forgets the report; its workbook stays.
    EXPECT_TRUE(
        QFileInfo::exists(StatementBook::workbookPath(m_books.home(), QStringLiteral("101"))));
}

} // namespace
