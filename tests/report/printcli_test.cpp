// `lanx-cli print`: the chart of accounts, the usage log and a voucher to PDF.

#include "reporttestsupport.h"
#include "clirun.h"
#include "testbooks.h"

#include "core/context/oplog.h"
#include "core/db/sql.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

TEST(CliPrint, PrintsTheChartOfAccountsAndTheUsageLog)
{
    TestBooks books;
    const QStringList connection = books.cliConnectionOptions();
    const QStringList admin = books.cliAdministrator(); // the first set
    QTemporaryDir dir;

    const QString chart = dir.filePath(QStringLiteral("科目字典.pdf"));
    // Standard output starts with the header rows, pages and file. The following line carries the
    // counts, as the log check below reads it.
    CliRun run = runCli(connection + QStringList{"print", "rpt61", "--out", chart} + admin);
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("rows\tpages\tfile\n")));
    ASSERT_TRUE(QFileInfo::exists(chart));
    // The chart must fill at least two pages; the text checks read page 1 only.
    EXPECT_GE(ReportTestSupport::pdfPageCount(chart), 2);
    const QString text = ReportTestSupport::pdfText(chart, 1, 1);
    for (const char *expected :
         {"科目字典", "科目编码", "D8AZO科目编码", "1001", "库存现金", "资产"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
    EXPECT_TRUE(text.contains(QStringLiteral("单位：企业财务帐套")));

    {
        auto set = books.open(QStringLiteral("V8_URU_ZEZ"));
        // The entries fall on 03-05, 03-06 and 03-07, each at 09:41. --from 2024-03-06 drops the
        // first, leaving 2 rows on 1 page, hence "\n2\t1\t". The name O'Neil carries a quote
        // through the filter and the output.
        const QDateTime when(QDate(2024, 3, 5), QTime(9, 41));
        OpLog::write(set->db(), QStringLiteral("张三"), QStringLiteral("进入录入凭证"), when);
        OpLog::write(set->db(), QStringLiteral("O'Neil"), QStringLiteral("查看上机日志"),
                     when.addDays(1));
        OpLog::write(set->db(), QStringLiteral("张三"), QStringLiteral("进入凭证登帐"),
                     when.addDays(2));
    }
    const QString log = dir.filePath(QStringLiteral("log.pdf"));
    run = runCli(connection + QStringList{"print", "rpt66", "--out", log, "--from", "2024-03-06"}
                 + admin);
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("\n2\t1\t")));
    const QString logText = ReportTestSupport::pdfText(log, 1, 1);
    EXPECT_TRUE(logText.contains(QStringLiteral("O'Neil")));
    EXPECT_TRUE(logText.contains(QStringLiteral("2024-03-07 09:41")));
    EXPECT_FALSE(logText.contains(QStringLiteral("2024-03-05")));

    // Filters by the operator only, with no date, so only O'Neil's entry of 03-06 remains.
    const QString csv = dir.filePath(QStringLiteral("log.csv"));
    ASSERT_EQ(
        runCli(connection + QStringList{"print", "rpt66", "--out", csv, "--czy", "O'Neil"} + admin)
            .status,
        0);
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // mid(3) skips the three bytes before the header. Each record ends in CRLF.
    EXPECT_EQ(QString::fromUtf8(file.readAll().mid(3)),
              QStringLiteral("操作员,时间,内容\r\nO'Neil,2024-03-06 09:41,查看上机日志\r\n"));
}

TEST(CliPrint, RefusesWhatItCannotPrint)
{
    TestBooks books;
    const QStringList connection = books.cliConnectionOptions();
    const QStringList admin = books.cliAdministrator();
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("x.pdf"));
    // Exit status 2 marks a usage error: a missing --out, an unknown report rpt99 or --template 2.
    // Status 1 marks a refusal at run time, and 3 an output that can't be written.
    EXPECT_EQ(runCli(connection + QStringList{"print", "rpt61"} + admin).status, 2)
        << "--out is needed";
    EXPECT_EQ(runCli(connection + QStringList{"print", "rpt99", "--out", out} + admin).status, 2);
    // This run names its own set and operator instead of admin, and the set nope doesn't exist.
    EXPECT_EQ(runCli(connection
                     + QStringList{"print", "rpt61", "--out", out, "--set", "nope", "--operator",
                                   "管理员"})
                  .status,
              1);
    EXPECT_EQ(
        runCli(connection + QStringList{"print", "rpt61", "--out", out, "--template", "2"} + admin)
            .status,
        2);
    {
        auto set = books.open(QStringLiteral("V8_URU_ZEZ"));
        // With rpt66's template row deleted, printing is refused with status 1, and out is still
        // never created.
        Sql::exec(set->db(), QStringLiteral("delete from report where rptname='rpt66'"));
    }
    const CliRun none = runCli(connection + QStringList{"print", "rpt66", "--out", out} + admin);
    EXPECT_EQ(none.status, 1);
    EXPECT_TRUE(none.err.endsWith(QStringLiteral("没有预设模版，若有需要请与软件开发商联系\n")))
        << none.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(out));
    const CliRun unwritable =
        runCli(connection + QStringList{"print", "rpt61", "--out", "/nonexistent/x.pdf"} + admin);
    EXPECT_EQ(unwritable.status, 3);

    // Printing needs the right of the screen that prints.
    ASSERT_EQ(
        runCli(connection + QStringList{"operators", "add", "出纳", "--rights", "bz16"} + admin)
            .status,
        0);
    const QStringList clerk = {"--operator", "出纳"};
    const CliRun noRight = runCli(connection + QStringList{"print", "rpt61", "--out", out} + clerk);
    EXPECT_EQ(noRight.status, 1);
    EXPECT_TRUE(noRight.err.endsWith(QStringLiteral("您没有使用授权！若需要请与管理员协商\n")));
    // The administrator with a wrong password is refused with status 1 as well.
    const CliRun wrong = runCli(
        connection
        + QStringList{"print", "rpt61", "--out", out, "--operator", "管理员", "--password", "x"});
    EXPECT_EQ(wrong.status, 1);
}

// One voucher, chosen by year, month and number, as the voucher screen prints it; the screen
// prints for an operator who may enter vouchers and for one who may query them.
TEST(CliPrint, PrintsOneVoucherForAnOperatorOfEitherVoucherScreen)
{
    TestBooks books;
    const AccountSet set = books.createSet(QStringLiteral("凭证打印"));
    const QStringList connection = books.cliConnectionOptions();
    const QStringList onSet = {"--set", set.code};
    const QStringList admin = onSet + QStringList{"--operator", "管理员"};
    ASSERT_EQ(runCli(connection
                     + QStringList{"sets", "init", set.code, "--year", "2024", "--month", "5",
                                   "--levels", "4-3-2-2-2-2"})
                  .status,
              0);
    // The voucher was entered by 管理员, so the print shows 制单：管理员. Its summaries carry a quote and a
    // comma.
    const CliRun add = runCli(
        connection
        + QStringList{"vouchers", "add", "--date", "2024-05-10", "--attachments", "2", "--line",
                      "提现 'A'|1001|1234.56|", "--line", "提现,备用|1002001||1234.56"}
        + admin);
    ASSERT_EQ(add.status, 0) << add.err.toStdString();
    // Each operator is named after its single right. bz1 and bz2 print in the loop below, and bz16
    // is refused among the cases.
    for (const char *right : {"bz1", "bz2", "bz16"}) {
        const CliRun added =
            runCli(connection + QStringList{"operators", "add", right, "--rights", right} + admin);
        ASSERT_EQ(added.status, 0) << added.err.toStdString();
    }
    const QStringList voucher = {"print",   "rpt11", "--year",   "2024",
                                 "--month", "5",     "--number", "1"};
    QTemporaryDir dir;

    for (const char *clerk : {"bz1", "bz2"}) {
        const QString pdf = dir.filePath(QStringLiteral("%1.pdf").arg(QLatin1String(clerk)));
        const CliRun run = runCli(connection + voucher + QStringList{"--out", pdf} + onSet
                                  + QStringList{"--operator", clerk});
        ASSERT_EQ(run.status, 0) << clerk << run.err.toStdString();
        // The count line reads 2 rows, 1 page, then the file path.
        EXPECT_EQ(run.out, QStringLiteral("rows\tpages\tfile\n2\t1\t%1\n").arg(pdf));
        const QString text = ReportTestSupport::pdfText(pdf, 1, 1);
        for (const char *expected :
             {"核算单位：凭证打印", "记字第 1 号", "附单据 2 张", "提现 'A'", "银行存款/基本户",
              "1,234.56", "金额大写：壹仟贰佰叁拾肆元伍角陆分", "制单：管理员"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(expected)))
                << expected << text.toStdString();
    }
    const QString csv = dir.filePath(QStringLiteral("voucher.csv"));
    ASSERT_EQ(runCli(connection + voucher + QStringList{"--out", csv} + admin).status, 0);
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Only the summary that contains a comma is quoted, and the quote in 提现 'A' passes unchanged.
    // An empty side is an empty field, not 0.00.
    EXPECT_EQ(QString::fromUtf8(file.readAll().mid(3)),
              QStringLiteral("摘    要,科目编码,科目名称,借方金额,贷方金额\r\n"
                             "提现 'A',1001,库存现金,1234.56,\r\n"
                             "\"提现,备用\",1002001,银行存款/基本户,,1234.56\r\n"));

    struct Refused
    {
        QStringList arguments;
        int status;
        const char *message; // the end of standard error; empty: not checked
    };
    const QString out = dir.filePath(QStringLiteral("x.pdf"));
    // Month 13 and number x are usage errors (2), while a well-formed number with no voucher is a
    // run-time refusal (1).
    const Refused cases[] = {
        {{"print", "rpt11", "--year", "2024", "--month", "5", "--out", out},
         2,
         "缺少选项 --number\n"},
        {{"print", "rpt11", "--year", "2024", "--month", "13", "--number", "1", "--out", out},
         2,
         ""},
        {{"print", "rpt11", "--year", "2024", "--month", "5", "--number", "x", "--out", out},
         2,
         ""},
        {{"print", "rpt11", "--year", "2024", "--month", "5", "--number", "9", "--out", out},
         1,
         "凭证不存在：2024-5 9\n"},
        {voucher + QStringList{"--out", out, "--operator", "bz16"}, 1,
         "您没有使用授权！若需要请与管理员协商\n"},
    };
    for (const Refused &c : cases) {
        // --set is always appended. --operator 管理员 is added only when a case names no operator, as
        // the bz16 case does.
        QStringList arguments = connection + c.arguments + onSet;
        if (!arguments.contains(QStringLiteral("--operator")))
            arguments << "--operator"
                      << "管理员";
        const CliRun run = runCli(arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(run.err.endsWith(QString::fromUtf8(c.message))) << run.err.toStdString();
        // Checked after every case, so no refused run may leave a file behind.
        EXPECT_FALSE(QFileInfo::exists(out));
    }
}

// A department summary ledger and a multi-column ledger printed with their families' templates.
TEST(CliPrint, PrintsTheDepartmentAndMultiColumnLedgers)
{
    TestBooks books;
    const AccountSet set = books.createSet(QStringLiteral("部门帐"));
    const QStringList connection = books.cliConnectionOptions();
    const QStringList admin = QStringList{"--set", set.code, "--operator", "管理员"};
    // Appends the set and administrator. EXPECT lets the test go on after a failed step, with the
    // arguments and standard error in the message.
    const auto run = [&](const QStringList &arguments) {
        const CliRun done = runCli(connection + arguments + admin);
        EXPECT_EQ(done.status, 0) << arguments.join(' ').toStdString() << done.err.toStdString();
        return done;
    };
    ASSERT_EQ(runCli(connection
                     + QStringList{"sets", "init", set.code, "--year", "2024", "--month", "5",
                                   "--levels", "4-3-2-2-2-2"})
                  .status,
              0);
    // Both accounts get --dept 1 before the department 01 is added. The voucher's fifth field, 01,
    // puts its debit under that department.
    for (const char *code : {"5602", "5602002"})
        run({"accounts", "edit", code, "--dept", "1"});
    run({"dict", "departments", "add", "01", "行政部"});
    run({"vouchers", "add", "--date", "2024-05-10", "--line", "文具|5602002|88.50||01", "--line",
         "付款|1001||88.50"});
    // Sets up the multi-column ledger 管理费用多栏 on 5602, with 5602002 as a column.
    run({"ledger", "multi", "add", "管理费用多栏", "--account", "5602", "--columnbm", "5602002"});
    QTemporaryDir dir;

    const QString dept = dir.filePath(QStringLiteral("rpt47.pdf"));
    // --unposted is needed because the voucher was never posted. The --var value appears on the
    // page as 部门：行政部.
    CliRun printed = run({"print", "rpt47", "--out", dept, "--year", "2024", "--from", "5", "--to",
                          "5", "--unposted", "--var", "部门=行政部"});
    EXPECT_TRUE(printed.out.contains(QStringLiteral("\n2\t1\t"))) << printed.out.toStdString();
    QString text = ReportTestSupport::pdfText(dept, 1, 1);
    for (const char *expected : {"部门总帐", "部门：行政部", "管理费用", "办公费", "5月", "88.50"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << text.toStdString();

    const QString multi = dir.filePath(QStringLiteral("rpt46.pdf"));
    printed = run({"print", "rpt46", "管理费用多栏", "--out", multi, "--year", "2024", "--from",
                   "5", "--to", "5", "--unposted"});
    // The multi-column ledger prints 4 rows on 1 page, among them a 本年累计 line.
    EXPECT_TRUE(printed.out.contains(QStringLiteral("\n4\t1\t"))) << printed.out.toStdString();
    text = ReportTestSupport::pdfText(multi, 1, 1);
    for (const char *expected :
         {"多栏明细帐", "科目：5602 管理费用", "办公费", "文具", "88.50", "本年累计"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << text.toStdString();
}
