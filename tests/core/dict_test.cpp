/*
 * Tests the four dictionaries (summaries, currencies, departments, projects) through their static
 * functions, and then through the `dict` command line. DictTest gives each test its own account
 * set and connection. Its helpers count and voucherLine read and write raw tables, so a test can
 * mark a code as used and check whether a call changed any rows. Each test compares refusal
 * messages exactly, then checks listings or row counts to show that a refused call left the data
 * unchanged. The command-line test runs one script against a single set, so every step depends on
 * the state left by the steps before it.
 */
#include "clirun.h"
#include "testbooks.h"

#include "core/db/sql.h"
#include "core/masterdata/currencies.h"
#include "core/masterdata/departments.h"
#include "core/masterdata/projects.h"
#include "core/masterdata/summaries.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QSqlQuery>

namespace {

// A fresh account set; the dictionaries start empty.
class DictTest : public ::testing::Test
{
protected:
    // The set must exist before it can be opened by its code; SetUp runs before each TEST_F, so no
    // test sees another test's rows.
    void SetUp() override
    {
        m_set = m_books.createSet();
        m_conn = m_books.open(m_set.code);
    }

    // Only valid after SetUp has filled m_conn.
    QSqlDatabase db() const { return m_conn->db(); }
    int count(const QString &table) const
    {
        // The table name is spliced into the SQL text rather than bound, so callers pass only
        // literal table names.
        return Sql::scalar(db(), QStringLiteral("select count(*) from %1").arg(table)).toInt();
    }
    void voucherLine(const QString &bmbm, const QString &xmbm)
    {
        // The next row count is used as the pzfl value, so each line gets its own number: with no
        // rows the first line gets 1, the second 2.
        const int line = count(QStringLiteral("account")) + 1;
        Sql::exec(db(),
                  QStringLiteral("insert into account (kjnf, kjyf, pzbh, pzfl, itembm, bmbm, xmbm) "
                                 "values (2008, 3, 1, ?, '1001', ?, ?)"),
                  {line, bmbm, xmbm});
    }

    TestBooks m_books;
    AccountSet m_set;
    // Declared last, so it is destroyed first: the connection goes before the set and the books.
    std::unique_ptr<DbConnection> m_conn;
};

} // namespace

TEST_F(DictTest, SummariesAreGroupsAndPhrasesOnly)
{
    // GroupParent puts the entry at the top level, making it a group that phrases can hang under.
    const Result<int> group = Summaries::add(db(), Summaries::GroupParent, QStringLiteral("费用"));
    ASSERT_TRUE(group.ok());
    // Quotes, a percent sign and an underscore are used so the stored text can be compared with
    // what was typed; the leading blanks added below are trimmed off.
    const QString odd = QStringLiteral("付'A\"公司 100% _货款");
    const Result<int> phrase = Summaries::add(db(), group.value(), QStringLiteral("  ") + odd);
    ASSERT_TRUE(phrase.ok()) << phrase.message().toStdString();

    // A phrase sits at the second level, so a child of it would be a third level and is refused by
    // both add and canAddChild.
    EXPECT_EQ(Summaries::add(db(), phrase.value(), QStringLiteral("x")).message(),
              QStringLiteral("摘要最多2级。"));
    EXPECT_EQ(Summaries::canAddChild(db(), phrase.value()).message(),
              QStringLiteral("摘要最多2级。"));
    EXPECT_TRUE(Summaries::canAddChild(db(), group.value()).ok());
    // Input that is blank after trimming counts as no text, the same as an empty string passed to
    // update.
    EXPECT_EQ(Summaries::add(db(), group.value(), QStringLiteral("  ")).message(),
              QStringLiteral("请输入摘要"));
    EXPECT_EQ(Summaries::update(db(), phrase.value(), QString()).message(),
              QStringLiteral("请输入摘要"));

    const QList<Summaries::Summary> rows = Summaries::list(db());
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(1).info, odd) << "quotes and % are stored as typed";
    EXPECT_EQ(rows.at(1).parent, group.value());

    // A group that still holds a phrase is refused, and the count below shows both rows remain;
    // the phrase must be removed first.
    EXPECT_EQ(Summaries::remove(db(), group.value()).message(),
              QStringLiteral("此节点是分类不能删除，请先删除分类里的数据。"));
    EXPECT_EQ(count(QStringLiteral("account_zy")), 2);
    EXPECT_TRUE(Summaries::update(db(), phrase.value(), QStringLiteral("付货款")).ok());
    EXPECT_TRUE(Summaries::remove(db(), phrase.value()).ok());
    EXPECT_TRUE(Summaries::remove(db(), group.value()).ok());
    EXPECT_EQ(count(QStringLiteral("account_zy")), 0);
}

TEST_F(DictTest, CurrenciesHaveUniqueNamesAndStayWhileAccountsNameThem)
{
    // The name is trimmed to "USD", and a rate of 0 is accepted on the next line.
    ASSERT_TRUE(Currencies::add(db(), QStringLiteral(" USD "), 6.8).ok());
    ASSERT_TRUE(Currencies::add(db(), QStringLiteral("日元'%"), 0).ok());
    // The duplicate check sees the trimmed stored name, so plain "USD" clashes with the " USD "
    // added above.
    EXPECT_EQ(Currencies::add(db(), QStringLiteral("USD"), 7).message(),
              QStringLiteral("币种名称重复,请重新输入。"));
    EXPECT_EQ(Currencies::add(db(), QStringLiteral("  "), 7).message(),
              QStringLiteral("请输入币种名称。"));
    // Renaming one currency to another's name is refused; renaming a currency to its own name is
    // not.
    EXPECT_EQ(
        Currencies::update(db(), QStringLiteral("日元'%"), QStringLiteral("USD"), 0).message(),
        QStringLiteral("币种名称重复,请重新输入。"));
    EXPECT_TRUE(Currencies::update(db(), QStringLiteral("USD"), QStringLiteral("USD"), 6.9).ok())
        << "its own name is no duplicate";

    const QList<Currencies::Currency> all = Currencies::list(db());
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all.at(0).name, QStringLiteral("USD"));
    EXPECT_DOUBLE_EQ(all.at(0).hl, 6.9);
    EXPECT_EQ(all.at(1).name, QStringLiteral("日元'%"));

    // Marking account 1002001 as a foreign-currency account named USD is what makes USD count as
    // used.
    Sql::exec(db(), QStringLiteral(
                        "update iteminfo set wbhs = 1, wbmc = 'USD' where itembm = '1002001'"));
    EXPECT_EQ(Currencies::remove(db(), QStringLiteral("USD")).message(),
              QStringLiteral("已使用不能删除。"));
    // A used currency can still be renamed; the account rows keep the old text, as the next check
    // shows.
    EXPECT_TRUE(Currencies::update(db(), QStringLiteral("USD"), QStringLiteral("美元"), 6.9).ok());
    EXPECT_EQ(
        Sql::scalar(db(), QStringLiteral("select wbmc from iteminfo where itembm = '1002001'"))
            .toString(),
        QStringLiteral("USD"))
        << "accounts keep the name they were given";
    EXPECT_TRUE(Currencies::remove(db(), QStringLiteral("日元'%")).ok());
    // Only the renamed USD row is left after the second currency is removed.
    EXPECT_EQ(count(QStringLiteral("moneyhl")), 1);
}

TEST(CurrencyRate, ShowsUpToSixDecimals)
{
    // Trailing zeros and the leading zero are dropped ("0.5" shows as ".5"), and the value is
    // rounded to six decimals (7.1234567 gives 7.123457). Zero, and anything that rounds to zero
    // such as 0.0000001, shows as empty text.
    const std::pair<double, const char *> cases[] = {
        {6.8, "6.8"}, {100, "100"}, {0, ""}, {0.5, ".5"}, {7.1234567, "7.123457"}, {0.0000001, ""},
    };
    for (const auto &[rate, text] : cases)
        EXPECT_EQ(Currencies::formatRate(rate), QString::fromUtf8(text)) << rate;
}

TEST_F(DictTest, DepartmentsHaveThreeLevelsOfTwoDigits)
{
    // save takes a parent code and a two-digit segment; " 01" is trimmed and, with no parent,
    // becomes the code "01".
    ASSERT_EQ(
        Departments::save(db(), QString(), QStringLiteral(" 01"), QStringLiteral("总部")).value(),
        QStringLiteral("01"));
    // Parent "01" plus segment "01" gives "0101". add, used below, takes the whole code instead.
    ASSERT_TRUE(Departments::save(db(), QStringLiteral("01"), QStringLiteral("01"),
                                  QStringLiteral("财务部"))
                    .ok());
    ASSERT_TRUE(Departments::add(db(), QStringLiteral("0102"), QStringLiteral("销售部")).ok());
    ASSERT_TRUE(Departments::add(db(), QStringLiteral("010201"), QStringLiteral("华东'组%")).ok());
    ASSERT_TRUE(Departments::add(db(), QStringLiteral("02"), QStringLiteral("分厂")).ok());

    struct Case
    {
        const char *parent;
        const char *segment;
        const char *name;
        const char *refusal;
    };
    // Refusals cover segment length, non-digits, a blank name, a taken code, a fourth level and a
    // missing parent; each is checked from a clean state because none of them succeeds.
    const Case refused[] = {
        {"", "1", "甲", "每级编码长度为2位"},       {"", "123", "甲", "每级编码长度为2位"},
        {"", "1a", "甲", "部门编码只能由数字组成"}, {"", "03", " ", "请输入部门名称"},
        {"01", "01", "重复", "编码已经被使用"},     {"010201", "01", "第四级", "代码最多3级。"},
        {"09", "01", "无上级", "上级部门不存在。"},
    };
    for (const Case &c : refused) {
        EXPECT_EQ(Departments::save(db(), QString::fromUtf8(c.parent), QString::fromUtf8(c.segment),
                                    QString::fromUtf8(c.name))
                      .message(),
                  QString::fromUtf8(c.refusal))
            << c.parent << c.segment;
    }
    // add checks the whole code: eight digits would be a fourth level, and three digits cannot
    // split into two-digit segments.
    EXPECT_EQ(
        Departments::add(db(), QStringLiteral("01020101"), QStringLiteral("第四级")).message(),
        QStringLiteral("代码最多3级。"));
    EXPECT_EQ(Departments::add(db(), QStringLiteral("010"), QStringLiteral("单数")).message(),
              QStringLiteral("每级编码长度为2位"));
    EXPECT_EQ(Departments::canAddChild(db(), QStringLiteral("010201")).message(),
              QStringLiteral("代码最多3级。"));

    QStringList shown;
    for (const Departments::Department &d : Departments::list(db()))
        shown << QStringLiteral("%1 %2 %3").arg(d.bmbm, d.bmmc).arg(d.parent);
    // parent holds the parent's code as a number, so leading zeros are lost: "0102" appears as
    // 102, and a top-level department has -1.
    EXPECT_EQ(shown, QStringList({"01 总部 -1", "0101 财务部 1", "0102 销售部 1",
                                  "010201 华东'组% 102", "02 分厂 -1"}));
    QStringList leaves;
    for (const Departments::Department &d : Departments::leaves(db()))
        leaves << d.bmbm;
    // leaves omits 01 and 0102 because each has sub-departments.
    EXPECT_EQ(leaves, QStringList({"0101", "010201", "02"}));

    // A department on voucher lines takes no sub-departments.
    voucherLine(QStringLiteral("02"), QString());
    // 02 is a leaf that appears on a voucher line, so it may not gain sub-departments, whether
    // asked through canAddChild or add.
    EXPECT_EQ(Departments::canAddChild(db(), QStringLiteral("02")).message(),
              QStringLiteral("编码已用不能增加下级。"));
    EXPECT_EQ(Departments::add(db(), QStringLiteral("0201"), QStringLiteral("车间")).message(),
              QStringLiteral("编码已用不能增加下级。"));
}

TEST_F(DictTest, DepartmentCodesChangeOnlyWhileNothingNamesThem)
{
    ASSERT_TRUE(Departments::add(db(), QStringLiteral("01"), QStringLiteral("总部")).ok());
    ASSERT_TRUE(Departments::add(db(), QStringLiteral("02"), QStringLiteral("分厂")).ok());
    ASSERT_TRUE(Departments::add(db(), QStringLiteral("0201"), QStringLiteral("车间")).ok());

    // The fifth argument is the current code; 01 has no sub-departments and nothing refers to it,
    // so it becomes 03 and the new code is returned.
    EXPECT_EQ(Departments::save(db(), QString(), QStringLiteral("03"), QStringLiteral("总部二"),
                                QStringLiteral("01"))
                  .value(),
              QStringLiteral("03"));
    // The code 03 has just been taken by the rename above.
    EXPECT_EQ(Departments::save(db(), QString(), QStringLiteral("03"), QStringLiteral("x"),
                                QStringLiteral("02"))
                  .message(),
              QStringLiteral("编码已经被使用"));
    EXPECT_EQ(Departments::save(db(), QString(), QStringLiteral("04"), QStringLiteral("分厂"),
                                QStringLiteral("02"))
                  .message(),
              QStringLiteral("编码已用不能修改。"))
        << "a department with sub-departments keeps its code";
    // Keeping the same code while changing the name is allowed even for a department whose code
    // cannot change.
    EXPECT_TRUE(Departments::save(db(), QString(), QStringLiteral("02"), QStringLiteral("一分厂"),
                                  QStringLiteral("02"))
                    .ok());
    EXPECT_FALSE(Departments::codeChangeable(db(), QStringLiteral("02")));
    EXPECT_TRUE(Departments::codeChangeable(db(), QStringLiteral("0201")));
    // An employee row naming 0201 is enough to fix that code as well.
    Sql::exec(db(), QStringLiteral(
                        "insert into gz_YGInfo (ygbh, name, bmbm) values ('001', '张三', '0201')"));
    EXPECT_FALSE(Departments::codeChangeable(db(), QStringLiteral("0201")));
    EXPECT_EQ(
        Sql::scalar(db(), QStringLiteral("select bmmc from bmbm where bmbm = '02'")).toString(),
        QStringLiteral("一分厂"));
}

TEST_F(DictTest, DepartmentDeletionRulesInTheirOrder)
{
    struct Case
    {
        const char *code;
        const char *use; // statement that makes the department used, %1 its code
        const char *refusal;
    };
    // Each department is made used in one way. The expected text, including its blanks, is exactly
    // what remove returns. The 07 case inserts an opening for "0701" rather than its own code, so
    // nothing names 07 and its removal succeeds with an empty message.
    const Case cases[] = {
        {"01", "insert into bmbm (bmbm, bmmc, parent) values ('0101', '下级', 1)",
         "     不能删除汇总编码。"},
        {"02",
         "insert into account (kjnf, kjyf, pzbh, pzfl, itembm, bmbm) "
         "values (2008, 3, 1, 1, '6602', '%1')",
         "     编码已用不能删除。"},
        {"03", "insert into bmqc (kjnf, bmbm, itembm, qcye) values (2009, '%1', '6602', 1)",
         "已用不能删除。"},
        {"04", "insert into gz_YGInfo (ygbh, name, bmbm) values ('001', '张三', '%1')",
         "已用不能删除。"},
        {"05", "insert into gdzc_kp (gzbh, gzmc, bmbm) values ('0001', '车床', '%1')",
         "资产卡片已使用不能删除。  "},
        {"06", "insert into gdzc_zjlist (gzbh, yue, bmbm) values ('0002', 24099, '%1')",
         "折旧已使用不能删除。  "},
        {"07", "insert into bmqc (kjnf, bmbm, itembm, qcye) values (2009, '0701', '6602', 1)", ""},
    };
    // All departments and their uses are created before any removal, so each removal runs against
    // the full set of rows.
    for (const Case &c : cases) {
        const QString code = QString::fromUtf8(c.code);
        ASSERT_TRUE(Departments::add(db(), code, QStringLiteral("部门") + code).ok());
        Sql::exec(db(), QString::fromUtf8(c.use).arg(code));
    }
    for (const Case &c : cases) {
        const QString code = QString::fromUtf8(c.code);
        const int before = count(QStringLiteral("bmbm"));
        const Status removed = Departments::remove(db(), code);
        EXPECT_EQ(removed.message(), QString::fromUtf8(c.refusal)) << c.code;
        // The bmbm count drops by one only when remove reports success; for 01 the count also
        // includes the 0101 row added by its case.
        EXPECT_EQ(count(QStringLiteral("bmbm")), removed ? before - 1 : before) << c.code;
    }
}

TEST_F(DictTest, ProjectsHaveShortUniqueCodes)
{
    // The code is trimmed to "A1", and a code of up to two characters is accepted.
    ASSERT_EQ(Projects::save(db(), QStringLiteral(" A1 "), QStringLiteral("甲'项目 100%")).value(),
              QStringLiteral("A1"));
    ASSERT_TRUE(Projects::save(db(), QStringLiteral("02"), QString()).ok())
        << "a name may be empty";
    EXPECT_EQ(Projects::save(db(), QStringLiteral("003"), QStringLiteral("丙")).message(),
              QStringLiteral("项目编码最多2位。"));
    EXPECT_EQ(Projects::save(db(), QStringLiteral(" "), QStringLiteral("丙")).message(),
              QStringLiteral("请输入编码。"));
    EXPECT_EQ(Projects::save(db(), QStringLiteral("A1"), QStringLiteral("丙")).message(),
              QStringLiteral("编码重复,请重新输入。"));
    // The fourth argument is the current code: renaming A1 to the taken code 02 is refused.
    EXPECT_EQ(Projects::save(db(), QStringLiteral("02"), QStringLiteral("丙"), QStringLiteral("A1"))
                  .message(),
              QStringLiteral("编码重复,请重新输入。"));

    const QList<Projects::Project> all = Projects::list(db());
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all.at(0).xmbm, QStringLiteral("02"));
    EXPECT_EQ(all.at(0).xmmc, QString());
    EXPECT_EQ(all.at(1).xmmc, QStringLiteral("甲'项目 100%"));

    // A project on voucher lines or with openings is neither deleted nor renumbered.
    voucherLine(QString(), QStringLiteral("A1"));
    Sql::exec(db(),
              QStringLiteral(
                  "insert into xmqc (kjnf, xmbm, itembm, qcye) values (2009, '02', '5001', 1)"));
    EXPECT_EQ(Projects::remove(db(), QStringLiteral("A1")).message(),
              QStringLiteral("已使用不能删除。"));
    EXPECT_EQ(Projects::remove(db(), QStringLiteral("02")).message(),
              QStringLiteral("已使用不能删除。"));
    EXPECT_EQ(Projects::save(db(), QStringLiteral("B1"), QStringLiteral("甲"), QStringLiteral("A1"))
                  .message(),
              QStringLiteral("编码已用不能修改。"));
    // A used project can still be saved under its own code with a new name.
    EXPECT_TRUE(
        Projects::save(db(), QStringLiteral("A1"), QStringLiteral("甲项目"), QStringLiteral("A1"))
            .ok());
    EXPECT_EQ(count(QStringLiteral("xmbm")), 2);

    ASSERT_TRUE(Projects::save(db(), QStringLiteral("C"), QStringLiteral("丙")).ok());
    // C is unused, so it can be renumbered to D; removing D then brings the count back to 2.
    EXPECT_EQ(Projects::save(db(), QStringLiteral("D"), QStringLiteral("丁"), QStringLiteral("C"))
                  .value(),
              QStringLiteral("D"));
    EXPECT_TRUE(Projects::remove(db(), QStringLiteral("D")).ok());
    EXPECT_EQ(count(QStringLiteral("xmbm")), 2);
}

TEST(DictCli, SetsUpTheDictionariesFromAScript)
{
    TestBooks books;
    const QStringList connection = books.cliConnectionOptions();
    // The first set, initialised; without --verbose nothing but the command's own messages
    // reaches standard error.
    const QStringList admin = books.cliAdministrator();
    // Every call runs the dict command with the connection options, then the step's own arguments,
    // then the administrator options.
    auto dict = [&](const QStringList &arguments) {
        return runCli(connection + QStringList{"dict"} + arguments + admin);
    };
    struct Step
    {
        QStringList arguments;
        int status;
        const char *out;
        const char *err;
    };
    // Status 0 prints a tab-separated header and the affected row; 1 is a refusal whose message
    // goes to standard error. Cases with status 2 (a bad rate, an unknown verb or dictionary)
    // leave err null, so their messages are not compared. The steps share one set, so order
    // matters: the second "delete 02 --yes" fails only because the first one removed it.
    const Step steps[] = {
        {{"departments", "add", "01", "总部"}, 0, "bmbm\tbmmc\tparent\n01\t总部\t-1\n", ""},
        {{"departments", "add", "0101", "财务'部%"},
         0,
         "bmbm\tbmmc\tparent\n0101\t财务'部%\t1\n",
         ""},
        {{"departments", "add", "010101", "核算组"},
         0,
         "bmbm\tbmmc\tparent\n010101\t核算组\t101\n",
         ""},
        {{"departments", "add", "01010101", "第四级"}, 1, "", "代码最多3级。\n"},
        {{"departments", "add", "0101", "重复"}, 1, "", "编码已经被使用\n"},
        {{"departments", "delete", "01"}, 1, "", "     不能删除汇总编码。\n"},
        // Deleting checks first, then asks; --yes answers; a code that does not exist is refused.
        {{"departments", "delete", "010101"}, 1, "", "     确认要删除？   \n"},
        {{"departments", "delete", "010101", "--yes"}, 0, "", ""},
        {{"departments", "delete", "99"}, 1, "", "部门不存在：99\n"},
        {{"departments", "list"}, 0, "bmbm\tbmmc\tparent\n01\t总部\t-1\n0101\t财务'部%\t1\n", ""},
        {{"projects", "add", "001", "三位"}, 1, "", "项目编码最多2位。\n"},
        {{"projects", "add", "A1", "甲项目"}, 0, "xmbm\txmmc\nA1\t甲项目\n", ""},
        {{"projects", "add", "02"}, 0, "xmbm\txmmc\n02\t\n", ""},
        {{"projects", "add", "A1", "又一个"}, 1, "", "编码重复,请重新输入。\n"},
        {{"projects", "delete", "02"}, 1, "", "确实要删除吗?\n"},
        {{"projects", "delete", "02", "--yes"}, 0, "", ""},
        {{"projects", "delete", "02", "--yes"}, 1, "", "项目不存在：02\n"},
        {{"projects", "list"}, 0, "xmbm\txmmc\nA1\t甲项目\n", ""},
        {{"currencies", "add", "USD", "--rate", "6.8"}, 0, "name\thl\nUSD\t6.8\n", ""},
        {{"currencies", "add", "USD"}, 1, "", "币种名称重复,请重新输入。\n"},
        {{"currencies", "add", "EUR", "--rate", "x"}, 2, "", nullptr},
        {{"currencies", "add", "HKD"}, 0, "name\thl\nHKD\t0\n", ""},
        {{"currencies", "list"}, 0, "name\thl\nHKD\t0\nUSD\t6.8\n", ""},
        {{"currencies", "delete", "HKD"}, 1, "", "确实要删除吗?\n"},
        {{"currencies", "delete", "JPY", "--yes"}, 1, "", "外币种类不存在：JPY\n"},
        {{"currencies", "delete", "HKD", "--yes"}, 0, "", ""},
        {{"currencies", "list"}, 0, "name\thl\nUSD\t6.8\n", ""},
        {{"summaries", "add", "费用"}, 0, "id\tparent\tinfo\n1\t-1\t费用\n", ""},
        {{"summaries", "add", "付差旅费", "--parent", "1"},
         0,
         "id\tparent\tinfo\n2\t1\t付差旅费\n",
         ""},
        {{"summaries", "add", "第三级", "--parent", "2"}, 1, "", "摘要最多2级。\n"},
        {{"summaries", "delete", "1"}, 1, "", "此节点是分类不能删除，请先删除分类里的数据。\n"},
        {{"summaries", "delete", "2"}, 1, "", "数据删除后不可恢复，确认要删除？\n"},
        {{"summaries", "delete", "9", "--yes"}, 1, "", "摘要不存在：9\n"},
        {{"summaries", "list"}, 0, "id\tparent\tinfo\n1\t-1\t费用\n2\t1\t付差旅费\n", ""},
        {{"summaries", "delete", "2", "--yes"}, 0, "", ""},
        {{"summaries", "list"}, 0, "id\tparent\tinfo\n1\t-1\t费用\n", ""},
        {{"departments", "rename", "01"}, 2, "", nullptr},
        {{"offices", "list"}, 2, "", nullptr},
    };
    for (const Step &step : steps) {
        const CliRun run = dict(step.arguments);
        // The joined arguments label each failure, so a broken step can be found in the output.
        const std::string what = step.arguments.join(u' ').toStdString();
        EXPECT_EQ(run.status, step.status) << what << ": " << run.err.toStdString();
        EXPECT_EQ(run.out, QString::fromUtf8(step.out)) << what;
        // A null err means standard error is not compared for that step.
        if (step.err) {
            EXPECT_EQ(run.err, QString::fromUtf8(step.err)) << what;
        }
    }
}
