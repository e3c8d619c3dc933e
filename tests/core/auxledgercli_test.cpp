// lanx-cli ledger multi|dept|project: multi-column definitions and ledgers, and the department
// and project ledgers as TSV, with their refusals.

#include "clirun.h"
#include "testbooks.h"

#include <gtest/gtest.h>

class AuxLedgerCliTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Every run starts with the fixture's connection options.
        m_connection = m_books.cliConnectionOptions();
        // Creating the set requires the administrator's credentials.
        ASSERT_EQ(cli(QStringList{"sets", "create", "--name", "帐本"} + m_books.cliAdministrator())
                      .status,
                  0);
        // Levels 4-3-2-2-2-2 make 5602002 a second-level code under 5602.
        const CliRun init = cli(
            {"sets", "init", "lanx2", "--year", "2030", "--month", "1", "--levels", "4-3-2-2-2-2"});
        ASSERT_EQ(init.status, 0) << init.err.toStdString();
        // 管理费用 and two of its sub-accounts kept by department and project; an office under
        // the administration; one project.
        for (const char *code : {"5602", "5602002", "5602003"}) {
            // The parent and two sub-accounts are flagged for both dimensions; other sub-accounts
            // of 5602 stay unflagged.
            const CliRun flag = onSet({"accounts", "edit", code, "--dept", "1", "--project", "1"});
            ASSERT_EQ(flag.status, 0) << flag.err.toStdString();
        }
        ASSERT_EQ(onSet({"dict", "departments", "add", "01", "行政部"}).status, 0);
        ASSERT_EQ(onSet({"dict", "departments", "add", "0101", "办公室"}).status, 0);
        ASSERT_EQ(onSet({"dict", "projects", "add", "P1", "工程"}).status, 0);
        // The travel line has a department but no project, and the 1001 line credits the 150 that
        // balances the two debits.
        const CliRun add =
            onSet({"vouchers", "add", "--date", "2030-01-05", "--line", "办公|5602002|100||0101|P1",
                   "--line", "差旅|5602003|50||0101|", "--line", "付款|1001||150"});
        ASSERT_EQ(add.status, 0) << add.err.toStdString();
    }

    CliRun cli(const QStringList &arguments) const
    {
        CliRun run = runCli(m_connection + arguments);
        // Removing the empty-password warning leaves only the command's own messages to compare.
        run.err.remove(QStringLiteral("当前密码为空，请尽快修改用户密码\n"));
        return run;
    }
    CliRun onSet(const QStringList &arguments) const
    {
        // Every command on the set names it and the operator.
        return cli(arguments + QStringList{"--set", "lanx2", "--operator", "管理员"});
    }

    TestBooks m_books;
    QStringList m_connection;
};

TEST_F(AuxLedgerCliTest, DepartmentAndProjectLedgers)
{
    const QStringList span{"--year", "2030", "--from", "1", "--to", "1"};
    // --unposted is needed because the voucher is never posted.
    CliRun run =
        onSet(QStringList{"ledger", "dept", "summary", "--account", "5602", "--unposted"} + span);
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    // The administration holds its office's lines.
    EXPECT_EQ(
        run.out,
        QStringLiteral("hh\titembm\tkmmc\tyf\tqcye\tjfje\tdfje\tjhdmc\tye\tbmbm\tbmmc\n"
                       "0\t5602\t管理费用\t1月\t0.00\t150.00\t0.00\t借\t150.00\t01\t行政部\n"
                       "0\t5602\t管理费用\t1月\t0.00\t150.00\t0.00\t借\t150.00\t0101\t办公室\n"));
    // Restricted to 0101: a header plus rows for 5602 and its two flagged sub-accounts.
    run = onSet(QStringList{"ledger", "dept", "summary", "--dept", "0101", "--unposted"} + span);
    EXPECT_EQ(run.out.count('\n'), 1 + 3) << run.out.toStdString(); // 5602 and both sub-accounts
    // Nothing was posted.
    run = onSet(QStringList{"ledger", "dept", "summary"} + span);
    EXPECT_EQ(run.out.count('\n'), 1);

    // Only the 100 line names P1. The opening row leaves the month, number and amount columns
    // empty and shows the balanced direction.
    run = onSet(QStringList{"ledger", "project", "detail", "--project", "P1", "--account",
                            "5602002", "--unposted"}
                + span);
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(
        run.out,
        QStringLiteral("kjnf\tkjyf\trq\tpzbh\tpzzy\titembm\tkmmc\txmbm\txmmc\tjfje\tdfje\t"
                       "jhdmc\tye\n"
                       "2030\t\t2030-01-01\t\t期初余额\t5602002\t办公费\tP1\t工程\t\t\t平\t0.00\n"
                       "2030\t1\t2030-01-05\t1\t办公\t5602002\t办公费\tP1\t工程\t100.00\t0.00\t"
                       "借\t100.00\n"
                       "2030\t\t2030-01-31\t\t本月合计\t5602002\t办公费\tP1\t工程\t100.00\t"
                       "0.00\t借\t100.00\n"));

    struct Case
    {
        QStringList arguments;
        int status;
        const char *message;
    };
    // Status 1 marks a refusal by the ledger itself and status 2 a bad command line, such as the
    // reversed span or an option the dept ledger does not take.
    const Case cases[] = {
        {QStringList{"dept", "summary", "--account", "5601"} + span, 1, "不是部门核算科目：5601"},
        {QStringList{"project", "summary", "--project", "P9"} + span, 1, "项目不存在：P9"},
        {{"dept", "summary", "--year", "2030", "--from", "1", "--to", "2"},
         1,
         "终止月份不能大于当前会计月份"},
        {{"dept", "detail", "--year", "2029", "--from", "12", "--to", "12"},
         1,
         "起始日期不能小于开帐日期"},
        {{"dept", "summary", "--year", "2030", "--from", "2", "--to", "1"},
         2,
         "起始月份不能大于终止月份：2 > 1"},
        {QStringList{"dept", "summary", "--project", "P1"} + span, 2, "未知的选项：--project"},
    };
    for (const Case &c : cases) {
        const CliRun refused = onSet(QStringList{"ledger"} + c.arguments);
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        EXPECT_EQ(refused.status, c.status);
        // Only the start of stderr is compared; the reversed span, for one, appends the two
        // months.
        EXPECT_TRUE(refused.err.trimmed().startsWith(QString::fromUtf8(c.message)))
            << refused.err.toStdString();
        EXPECT_TRUE(refused.out.isEmpty());
    }
}

TEST_F(AuxLedgerCliTest, MultiColumnDefinitionsAndLedger)
{
    // Two columns but one name: the second column takes its own account's name, and each direction
    // defaults to debit.
    CliRun run = onSet({"ledger", "multi", "add", "管理费用", "--account", "5602", "--columnbm",
                        "5602002", "--columnbm", "5602003", "--columnmc", "办公"});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringLiteral("name\titembm\tcolumnbm\tcolumnmc\tfx\n"
                                      "管理费用\t5602\t5602002\t办公\t借\n"
                                      "管理费用\t5602\t5602003\t差旅费\t借\n"));
    // Without columns every account under it becomes one.
    run = onSet({"ledger", "multi", "add", "全部", "--account", "5602"});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_GT(run.out.count('\n'), 5);
    EXPECT_EQ(onSet({"ledger", "multi", "list"}).out,
              QStringLiteral("name\titembm\n全部\t5602\n管理费用\t5602\n"));

    run = onSet({"ledger", "multi", "show", "管理费用", "--year", "2030", "--from", "1", "--to",
                 "1", "--unposted"});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
    // The third line is the voucher's line, whose 150 splits into d1 = 100 and d2 = 50, in the
    // order the columns were defined.
    ASSERT_EQ(lines.size(), 5) << run.out.toStdString();
    EXPECT_EQ(lines.at(0), QStringLiteral("kjnf\tkjyf\trq\tpzbh\tpzzy\titembm\tjfje\tdfje\tkmmc\t"
                                          "kmmc_long\tjhdmc\tye\td1\td2"));
    EXPECT_EQ(lines.at(2), QStringLiteral("2030\t1\t2030-01-05\t1\t办公\t5602\t150.00\t\t管理费用\t"
                                          "5602  管理费用\t借\t150.00\t100.00\t50.00"));

    struct Case
    {
        QStringList arguments;
        int status;
        QString message;
    };
    // Errors are compared whole, trailing spaces included. The --fx count and value errors are
    // command-line errors with status 2.
    const Case cases[] = {
        {{"add", "x", "--account", "5602002"}, 1, "5602002不是汇总科目!  "},
        {{"add", "x", "--account", "9999"}, 1, "9999不是汇总科目!  "},
        {{"add", "x", "--account", "5602", "--columnbm", "9999"}, 1, "科目不存在：9999"},
        {{"add", "x", "--account", "5602", "--columnbm", "5601001"},
         1,
         "栏目不是多栏帐下级科目!  "},
        {{"add", "管理费用", "--account", "5602"}, 1, "多栏帐名称重复,请重新输入。  "},
        {{"add", " ", "--account", "5602"}, 1, "多栏帐名称不能为空!  "},
        {{"add", "x", "--account", "5602", "--fx", "借"},
         2,
         "--fx 与 --columnmc 不能多于 --columnbm"},
        {{"add", "x", "--account", "5602", "--columnbm", "5602002", "--fx", "左"},
         2,
         "--fx 应为 借 或 贷：左"},
        {{"show", "无此帐", "--year", "2030", "--from", "1", "--to", "1"}, 1, "请选择多栏帐    "},
        {{"show", "管理费用", "--year", "2030", "--from", "2", "--to", "2"},
         1,
         "起始月份不能大于当前会计月份"},
        {{"delete", "管理费用"}, 1, "确实要删除吗?    "},
        {{"delete", "无此帐", "--yes"}, 1, "请选择多栏帐    "},
    };
    for (const Case &c : cases) {
        const CliRun refused = onSet(QStringList{"ledger", "multi"} + c.arguments);
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        EXPECT_EQ(refused.status, c.status);
        EXPECT_EQ(refused.err, c.message + '\n');
        EXPECT_TRUE(refused.out.isEmpty());
    }
    // Once confirmed with --yes, the definition is removed and only 全部 remains.
    EXPECT_EQ(onSet({"ledger", "multi", "delete", "管理费用", "--yes"}).status, 0);
    EXPECT_EQ(onSet({"ledger", "multi", "list"}).out, QStringLiteral("name\titembm\n全部\t5602\n"));
}
