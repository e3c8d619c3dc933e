// lanx-cli payroll: items, the check, employees, a month from entry to voucher, the tables and
// their prints, with the screens' messages and the payroll rights.

#include "clirun.h"
#include "testbooks.h"

#include "core/db/sql.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// Each test gets fresh books from TestBooks: a set lanx2 opened at 2024-05 with departments 01 and
// 02. Every command goes through the CLI, and its status, stdout and stderr are compared as exact
// strings.
class PayrollCliTest : public ::testing::Test
{
protected:
    // The order of steps matters. The set must be created with the administrator's arguments
    // before init can open its first period, and the departments must exist before employees and
    // allocation rules refer to the codes 01 and 02.
    void SetUp() override
    {
        m_connection = m_books.cliConnectionOptions();
        ASSERT_EQ(cli(QStringList{"sets", "create", "--name", "工资"} + m_books.cliAdministrator())
                      .status,
                  0);
        // May 2024 becomes the opening period, which is why the month-4 commands below are
        // refused.
        const CliRun init = cli(
            {"sets", "init", "lanx2", "--year", "2024", "--month", "5", "--levels", "4-3-2-2-2-2"});
        ASSERT_EQ(init.status, 0) << init.err.toStdString();
        ASSERT_EQ(run({"dict", "departments", "add", "01", "行政部"}).status, 0);
        ASSERT_EQ(run({"dict", "departments", "add", "02", "销售部"}).status, 0);
    }

    // Prepends the connection options to every call and strips the warning line about an empty
    // password, so the expected stderr can be compared whole.
    CliRun cli(const QStringList &arguments) const
    {
        CliRun run = runCli(m_connection + arguments);
        run.err.remove(QStringLiteral("当前密码为空，请尽快修改用户密码\n"));
        return run;
    }
    CliRun run(const QStringList &arguments) const
    {
        // Every payroll command runs in set lanx2 as operator 管理员.
        return cli(arguments + QStringList{"--set", "lanx2", "--operator", "管理员"});
    }

    TestBooks m_books;
    QStringList m_connection;
};

TEST_F(PayrollCliTest, ItemsAndTheFormulaCheck)
{
    struct Case
    {
        QStringList arguments;
        int status;
        const char *out;
        const char *err;
    };
    // The cases share one set and run in order, so later refusals rely on items added by earlier
    // ones. For example, renaming 基本工资 is refused only because the formula of 奖金, added two cases
    // before, uses it. The list starts with the three reserved totals in fields 1 to 3, and each
    // new item takes the next id and field: 基本工资 gets 4 and 奖金 gets 5. Expected messages keep
    // their trailing spaces because the comparison is exact.
    const QList<Case> cases = {
        {{"payroll", "items", "list"},
         0,
         "id\txmmc\tfield_id\tsybz\texp\tzjbz\n1\t应发合计\t1\t1\t\t\n2\t应扣合计\t2\t1\t\t\n"
         "3\t实发合计\t3\t1\t\t\n",
         ""},
        {{"payroll", "items", "add", "基本工资", "--kind", "增项"},
         0,
         "id\txmmc\tfield_id\tsybz\texp\tzjbz\n4\t基本工资\t4\t1\t\t增项\n",
         ""},
        {{"payroll", "items", "add", "奖金", "--kind", "增项", "--formula", "基本工资*0.1"},
         0,
         "id\txmmc\tfield_id\tsybz\texp\tzjbz\n5\t奖金\t5\t1\t基本工资*0.1\t增项\n",
         ""},
        {{"payroll", "items", "add", "基本工资补贴", "--kind", "增项"},
         1,
         "",
         "该项目名称与'基本工资'重复或是名称的一部分,请重新输入。  \n"},
        {{"payroll", "items", "add", "扣款", "--kind", "扣"}, 1, "", "请输入增减类别。   \n"},
        {{"payroll", "items", "add", "扣款", "--kind", "减项", "--formula", "基本工资/0"},
         1,
         "",
         "被零除错误,请重新输入公式。\n"},
        {{"payroll", "items", "edit", "基本工资", "--name", "底薪"},
         1,
         "",
         "公式中已使用只能部分修改，除非先删除公式中的定义\n"},
        {{"payroll", "items", "delete", "应发合计", "--yes"}, 1, "", "保留项目不能删除。   \n"},
        {{"payroll", "items", "move", "基本工资", "up"}, 1, "", "该项目不能再移动。\n"},
        {{"payroll", "check", "(基本工资+奖金)*12"}, 0, "公式正确。   \n", ""},
        {{"payroll", "check", "基本工资 奖金"}, 1, "", "两个项目相邻出错,请重新输入公式。\n"},
        {{"payroll", "check", "(基本工资"}, 1, "", "括号前后不匹配,请重新输入公式。\n"},
    };
    for (const Case &c : cases) {
        const CliRun result = run(c.arguments);
        // Each expectation names its command, so a mismatch can be traced to its case.
        EXPECT_EQ(result.status, c.status) << c.arguments.join(u' ').toStdString();
        EXPECT_EQ(result.out, QString::fromUtf8(c.out)) << c.arguments.join(u' ').toStdString();
        EXPECT_EQ(result.err, QString::fromUtf8(c.err)) << c.arguments.join(u' ').toStdString();
    }
}

TEST_F(PayrollCliTest, AMonthFromEntryToVoucherAndPrint)
{
    // 基本工资 becomes field 4 and 养老保险 field 5, so the sheet's columns je4 and je5 hold them beside
    // the reserved totals je1 to je3.
    ASSERT_EQ(run({"payroll", "items", "add", "基本工资", "--kind", "增项"}).status, 0);
    ASSERT_EQ(
        run({"payroll", "items", "add", "养老保险", "--kind", "减项", "--formula", "应发合计*0.08"})
            .status,
        0);
    // Employee 0001 carries a sex and an entry date. 0002 has only a name and a department.
    const CliRun added = run({"payroll", "employees", "add", "0001", "--name", "张三", "--bmbm",
                              "01", "--sex", "男", "--rzdate", "2020-03-01"});
    ASSERT_EQ(added.status, 0) << added.err.toStdString();
    ASSERT_EQ(run({"payroll", "employees", "add", "0002", "--name", "李四", "--bmbm", "02"}).status,
              0);
    // A second 0002 is refused even under another name.
    EXPECT_EQ(run({"payroll", "employees", "add", "0002", "--name", "王五", "--bmbm", "02"}).err,
              QStringLiteral("员工编号重复,请重新输入。  \n"));
    const CliRun listed = run({"payroll", "employees", "list"});
    EXPECT_TRUE(listed.out.startsWith(QStringLiteral("ygbh\tname\tsex\tbmmc\t")));
    EXPECT_TRUE(listed.out.contains(QStringLiteral("0001\t张三\t男\t行政部\t\t\t\t1\t2020-03-01")))
        << listed.out.toStdString();

    // All three commands refuse a month before the opening period 2024-05, each with its own
    // wording.
    EXPECT_EQ(run({"payroll", "month", "--year", "2024", "--month", "4"}).err,
              QStringLiteral("不能小于开帐日期的\n"));
    EXPECT_EQ(run({"payroll", "payslips", "--year", "2024", "--month", "4"}).err,
              QStringLiteral("不可以小于开帐日期\n"));
    EXPECT_EQ(run({"payroll", "sheet", "--year", "2024", "--month", "4"}).err,
              QStringLiteral("注意不能小于开帐日期\n"));
    const CliRun calc = run({"payroll", "calc", "--year", "2024", "--month", "5"});
    // The first calc of May adds one row per employee: 2 rows, both added, none removed.
    EXPECT_EQ(calc.out, QStringLiteral("rows\tadded\tremoved\n2\t2\t0\n"));
    for (const auto &[who, amount] : {std::pair{"0001", "5000"}, std::pair{"0002", "4000.50"}}) {
        const CliRun set = run({"payroll", "set", "--year", "2024", "--month", "5", "--employee",
                                who, "--item", "基本工资", "--amount", amount});
        EXPECT_EQ(set.status, 0) << set.err.toStdString();
    }
    // Entry is refused for an item computed by a formula.
    EXPECT_EQ(run({"payroll", "set", "--year", "2024", "--month", "5", "--employee", "0001",
                   "--item", "养老保险", "--amount", "1"})
                  .err,
              QStringLiteral("该项目由公式计算或未使用，不能录入。\n"));
    // Calc runs again after entry, so the formula items and totals are filled in from the amounts
    // just set.
    ASSERT_EQ(run({"payroll", "calc", "--year", "2024", "--month", "5"}).status, 0);
    // Worked row for 0001: 养老保险 is 5000 × 0.08 = 400.00, so the net is 5000 − 400 = 4600.00. For
    // 0002 the same gives 4000.50 × 0.08 = 320.04 and a net of 3680.46. The last row holds the
    // column sums.
    EXPECT_EQ(run({"payroll", "sheet", "--year", "2024", "--month", "5"}).out,
              QStringLiteral("bmmc\tygbh\tname\tje4\tje1\tje5\tje2\tje3\n"
                             "行政部\t0001\t张三\t5000.00\t5000.00\t400.00\t400.00\t4600.00\n"
                             "销售部\t0002\t李四\t4000.50\t4000.50\t320.04\t320.04\t3680.46\n"
                             "\t合计\t\t9000.50\t9000.50\t720.04\t720.04\t8280.46\n"));
    // The same amounts summed per department.
    EXPECT_EQ(run({"payroll", "summary", "--year", "2024", "--month", "5"}).out,
              QStringLiteral("bmmc\tje4\tje1\tje5\tje2\tje3\n"
                             "行政部\t5000.00\t5000.00\t400.00\t400.00\t4600.00\n"
                             "销售部\t4000.50\t4000.50\t320.04\t320.04\t3680.46\n"
                             "合计\t9000.50\t9000.50\t720.04\t720.04\t8280.46\n"));
    const CliRun copied =
        run({"payroll", "month", "--year", "2024", "--month", "6", "--copy-previous"});
    // Month 6 copies both of May's rows.
    EXPECT_EQ(copied.out, QStringLiteral("nian\tyue\trows\tcopied\n2024\t6\t2\t2\n"));
    // Once 0001 has payroll rows, deleting that employee is refused.
    EXPECT_EQ(run({"payroll", "employees", "delete", "0001", "--yes"}).err,
              QStringLiteral("已使用不能删除。\n"));

    // The voucher of the current period, from one rule per department.
    EXPECT_EQ(run({"payroll", "voucher"}).err,
              QStringLiteral("没有要结转的数据，请检查分摊定义是否正确。\n"));
    // Each department gets one rule: debit its own expense account with 应发合计 and credit 2211001.
    ASSERT_EQ(run({"payroll", "rules", "set", "1", "--dept", "01", "--formula", "应发合计",
                   "--debit", "5602001", "--credit", "2211001"})
                  .status,
              0);
    ASSERT_EQ(run({"payroll", "rules", "set", "2", "--dept", "02", "--formula", "应发合计",
                   "--debit", "5601001", "--credit", "2211001"})
                  .status,
              0);
    const CliRun voucher = run({"payroll", "voucher", "--save"});
    ASSERT_EQ(voucher.status, 0) << voucher.err.toStdString();
    // The two credits on 2211001 come out as one line of 9000.50, which is 5000.00 + 4000.50 and
    // balances the two department debits. The saved voucher is number 1 of 2024-05.
    EXPECT_EQ(voucher.out, QStringLiteral("itembm\tpzzy\tjfje\tdfje\tpzly\n"
                                          "2211001\t结转工资费用\t0.00\t9000.50\tsys_jzgz\n"
                                          "5602001\t结转工资费用\t5000.00\t0.00\tsys_jzgz\n"
                                          "5601001\t结转工资费用\t4000.50\t0.00\tsys_jzgz\n"
                                          "kjnf\tkjyf\tpzbh\n2024\t5\t1\n"));
    // Once that voucher exists, a second carry-over is refused.
    EXPECT_EQ(run({"payroll", "voucher"}).err,
              QStringLiteral("工资结转凭证已生成过，如有必要删除后再结转。\n"));

    QTemporaryDir dir;
    // Each report family prints to a PDF in a temporary directory. A size above 1000 bytes is
    // taken as evidence that something was rendered.
    for (const char *family : {"rpt03", "rpt12", "rpt59"}) {
        const QString pdf = dir.filePath(QString::fromLatin1(family) + QStringLiteral(".pdf"));
        const CliRun printed = run({"print", family, "--out", pdf, "--year", "2024", "--month", "5",
                                    "--var", "期间=工资月份：2024年5月"});
        EXPECT_EQ(printed.status, 0) << family << printed.err.toStdString();
        EXPECT_GT(QFile(pdf).size(), 1000) << family;
    }
    const QString employees = dir.filePath(QStringLiteral("rpt58.pdf"));
    // rpt58 is printed without a period.
    EXPECT_EQ(run({"print", "rpt58", "--out", employees}).status, 0);
}

TEST_F(PayrollCliTest, PayrollNeedsThePayrollRights)
{
    // 出纳 is given only the rights bz8.
    ASSERT_EQ(run({"operators", "add", "出纳", "--rights", "bz8"}).status, 0);
    const auto as = [&](const QStringList &arguments) {
        return cli(arguments + QStringList{"--set", "lanx2", "--operator", "出纳"});
    };
    // For 出纳, item maintenance is refused while the payslips of May still run.
    EXPECT_EQ(as({"payroll", "items", "list"}).err,
              QStringLiteral("您没有使用授权！若需要请与管理员协商\n"));
    EXPECT_EQ(as({"payroll", "payslips", "--year", "2024", "--month", "5"}).status, 0);
}

} // namespace
