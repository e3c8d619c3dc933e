// Payroll on a real account set: the wage items, the employees, the month's entry and
// recalculation, the tables and the payroll voucher.

#include "testbooks.h"

#include "core/context/tdm1.h"
#include "core/db/schemaupgrade.h"
#include "core/db/sql.h"
#include "core/login/accountsetsetup.h"
#include "core/db/sqldialect.h"
#include "core/masterdata/departments.h"
#include "core/payroll/employees.h"
#include "core/payroll/payrollformula.h"
#include "core/payroll/payrollitems.h"
#include "core/payroll/payrollmonth.h"
#include "core/payroll/payrolltables.h"
#include "core/payroll/payrollvoucher.h"
#include "core/voucher/voucherservice.h"

#include <gtest/gtest.h>

namespace {

namespace Items = PayrollItems;
using PayrollMonth::Month;

// Two consecutive months: copyPrevious for June copies May's rows.
const Month May{2024, 5};
const Month June{2024, 6};

// Used only with literal amounts that parse; the parsed value is dereferenced directly.
Money m(const char *text)
{
    return *Money::parse(QString::fromLatin1(text));
}

// Each test gets a new account set and keeps one open connection to it for its whole run.
class PayrollTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_set = m_books.createSet();
        m_conn = m_books.open(m_set.code);
    }

    QSqlDatabase db() const { return m_conn->db(); }

    // On failure this records a non-fatal failure with the name and message and returns an empty
    // Item, so the test keeps running.
    Items::Item addItem(const QString &name, const QString &kind, const QString &formula = {})
    {
        const Result<Items::Item> added = Items::add(db(), {name, kind, true, formula});
        EXPECT_TRUE(added.ok()) << qPrintable(name) << qPrintable(added.message());
        return added.ok() ? added.value() : Items::Item{};
    }
    // In a void helper an ASSERT ends only the helper, not the test that called it.
    void addDepartment(const QString &code, const QString &name)
    {
        const Result<QString> added = Departments::add(db(), code, name);
        ASSERT_TRUE(added.ok()) << qPrintable(added.message());
    }
    // zz marks the employee as active; the name is derived from the code, so codes must be
    // distinct.
    void addEmployee(const QString &code, const QString &dept, bool active = true)
    {
        Employees::Employee e;
        e.ygbh = code;
        e.name = QStringLiteral("员工") + code;
        e.bmbm = dept;
        e.zz = active;
        const Result<QString> saved = Employees::save(db(), e);
        ASSERT_TRUE(saved.ok()) << qPrintable(saved.message());
    }
    // Writes one hand-entered amount; the month needs a row for the employee first, which
    // recalculate creates, so tests call recalculate before set.
    void set(Month month, const QString &employee, const Items::Item &item, const char *amount)
    {
        const Status stored =
            PayrollMonth::setAmount(db(), month, employee, item.fieldId, m(amount));
        ASSERT_TRUE(stored.ok()) << qPrintable(stored.message());
    }
    // The month's rows as "ygbh bmbm jeA jeB ..." for the columns given.
    QStringList rows(Month month, const QList<int> &fields) const
    {
        QStringList columns;
        for (const int field : fields)
            columns << QStringLiteral("je%1").arg(field);
        QStringList result;
        for (const QVariantList &row :
             Sql::rows(db(),
                       QStringLiteral("select ygbh, bmbm, %1 from gz_list where nian=? and yue=? "
                                      "order by ygbh")
                           .arg(columns.join(u',')),
                       {month.year, month.month})) {
            QStringList cells = {row.at(0).toString().trimmed(), row.at(1).toString()};
            for (int i = 2; i < row.size(); ++i)
                cells << Money::fromSqlValue(row.at(i)).toFixed();
            result << cells.join(u' ');
        }
        return result;
    }

    // Members are destroyed in reverse order of declaration, so m_conn closes before m_books is
    // destroyed.
    TestBooks m_books;
    AccountSet m_set;
    std::unique_ptr<DbConnection> m_conn;
};

// The payroll switch of the account set: off in a new set and in an upgraded older one.
TEST_F(PayrollTest, ThePayrollSwitchIsOffUntilTurnedOnAndComesWithTheUpgrade)
{
    EXPECT_FALSE(AccountSetSetup::payrollEnabled(db()));
    AccountSetSetup::savePayrollSwitch(db(), true);
    EXPECT_TRUE(AccountSetSetup::payrollEnabled(db()));

    // Drops the switch column and sets the schema back to revision 2, so the set looks like an
    // older one that needs the upgrade.
    Sql::exec(db(), QStringLiteral("alter table ztInfo drop column gzbz"));
    Sql::exec(db(), QStringLiteral("update schema_version set revision = 2"));
    // Closes the fixture's connection before Tdm1 opens its own to the same set.
    m_conn.reset();
    Tdm1 dm;
    dm.connectMaster(m_books.settings().prefix());
    dm.connectSet(m_books.settings().prefix(), m_set.code);
    // connectSet brought the set up to the current revision, and the re-added switch starts off.
    EXPECT_EQ(SchemaUpgrade::revisionOf(dm.ADOConnection1()), SchemaUpgrade::CurrentRevision);
    EXPECT_FALSE(AccountSetSetup::payrollEnabled(dm.ADOConnection1()));
}

TEST_F(PayrollTest, AnEmptyItemTableGetsTheThreeReservedItems)
{
    // On an empty item table, all() inserts the three reserved totals. Each has id and field 1 to
    // 3, is in use, and has no kind and no formula.
    const QList<Items::Item> items = Items::all(db());
    ASSERT_EQ(items.size(), 3);
    const QStringList expected = {"1 应发合计 1 1", "2 应扣合计 2 1", "3 实发合计 3 1"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(QStringLiteral("%1 %2 %3 %4")
                      .arg(items[i].id)
                      .arg(items[i].xmmc)
                      .arg(items[i].fieldId)
                      .arg(int(items[i].inUse)),
                  expected[i]);
        EXPECT_TRUE(items[i].zjbz.isEmpty());
        EXPECT_TRUE(items[i].exp.isEmpty());
    }
    EXPECT_EQ(Items::all(db()).size(), 3); // only once
}

TEST_F(PayrollTest, ItemEditorRefusesWhatTheScreenRefuses)
{
    addItem(QStringLiteral("奖金"), Items::Addition);
    const Items::Item basic = addItem(QStringLiteral("基本工资"), Items::Addition);
    // The three reserved items hold fields 1 to 3 and 奖金 took 4, so this item gets id and field 5.
    EXPECT_EQ(basic.fieldId, 5);
    EXPECT_EQ(basic.id, 5);
    struct Case
    {
        Items::Edit edit;
        QString message;
    };
    // Both 奖金补贴 (which contains 奖金) and 金 (contained in 奖金) count as duplicates of 奖金. A blank
    // name and a missing kind are refused. A formula ending in an operator is invalid, and 加班
    // names no item, so it is an illegal character.
    const QList<Case> cases = {
        {{"奖金补贴", Items::Addition}, Items::Messages::duplicate(QStringLiteral("奖金"))},
        {{"金", Items::Addition}, Items::Messages::duplicate(QStringLiteral("奖金"))},
        {{"  ", Items::Addition}, Items::Messages::NoName},
        {{"加班费", QString()}, Items::Messages::NoKind},
        {{"加班费", Items::Addition, true, "基本工资+"}, PayrollFormula::Messages::Invalid},
        {{"加班费", Items::Addition, true, "加班*2"}, PayrollFormula::Messages::IllegalCharacter},
    };
    for (const Case &c : cases) {
        const Result<Items::Item> added = Items::add(db(), c.edit);
        EXPECT_FALSE(added.ok()) << qPrintable(c.edit.name);
        EXPECT_EQ(added.message(), c.message) << qPrintable(c.edit.name);
    }
    // None of the refused edits added anything: 3 reserved items plus 2 user items.
    EXPECT_EQ(Items::all(db()).size(), 5);

    // Once a formula names an item, only that item's formula may change.
    addItem(QStringLiteral("津贴"), Items::Addition, QStringLiteral("基本工资*0.1"));
    // 津贴's formula names 基本工资, so renaming it is refused; the save just after keeps the name and
    // kind and changes only the formula, which is allowed.
    EXPECT_EQ(Items::save(db(), QStringLiteral("基本工资"),
                          {QStringLiteral("底薪"), Items::Addition, true, {}})
                  .message(),
              Items::Messages::UsedPartly);
    EXPECT_TRUE(
        Items::save(db(), QStringLiteral("基本工资"),
                    {QStringLiteral("基本工资"), Items::Addition, true, QStringLiteral("奖金*2")})
            .ok());
    EXPECT_EQ(Items::remove(db(), QStringLiteral("基本工资")).message(),
              Items::Messages::UsedNoDelete);
    EXPECT_EQ(Items::remove(db(), QStringLiteral("应发合计")).message(),
              Items::Messages::ReservedNoDelete);
    EXPECT_EQ(Items::save(db(), QStringLiteral("应发合计"),
                          {QStringLiteral("合计"), Items::Addition, true, {}})
                  .message(),
              Items::Messages::ReservedFixed);
    // A reserved item's formula may be set.
    EXPECT_TRUE(Items::save(db(), QStringLiteral("实发合计"),
                            {QStringLiteral("实发合计"), QString(), true,
                             QStringLiteral("应发合计-应扣合计")})
                    .ok());
    // An unused item is renamed and then deleted; its column is free again.
    addItem(QStringLiteral("其他"), Items::Deduction);
    // Saves a new name with inUse false; the item is unused by any formula, so both the rename and
    // the delete succeed.
    ASSERT_TRUE(Items::save(db(), QStringLiteral("其他"),
                            {QStringLiteral("其它扣款"), Items::Deduction, false, {}})
                    .ok());
    EXPECT_TRUE(Items::remove(db(), QStringLiteral("其它扣款")).ok());
    // Fields 1 to 6 are still taken (reserved 1 to 3, 奖金 4, 基本工资 5, 津贴 6), so the deleted item's
    // field 7 is the free one.
    EXPECT_EQ(Items::freeField(db()), 7);
}

TEST_F(PayrollTest, ColumnsAndTheHundredItemsRunOut)
{
    // 3 reserved plus 47 items use up every column, so freeField is empty and the next add is
    // refused for lack of a column.
    for (int i = 0; i < 47; ++i)
        addItem(QStringLiteral("项目%1号").arg(QChar(u'A' + i)), Items::Addition);
    EXPECT_FALSE(Items::freeField(db()).has_value());
    EXPECT_EQ(Items::add(db(), {QStringLiteral("最后"), Items::Addition}).message(),
              Items::Messages::NoFreeColumn);
    // Rows without a column (written by other means) still count towards the hundred.
    QList<QVariantList> spare;
    // Inserts 50 rows with ids 100 to 149, out of use and without a field, which brings the table
    // to 100 rows.
    for (int i = 0; i < 50; ++i)
        spare.append({100 + i, QStringLiteral("空%1").arg(QChar(u'一' + i))});
    Sql::execBatch(db(), QStringLiteral("insert into gz_xm (id, xmmc, sybz) values (?, ?, 0)"),
                   spare);
    // Both limits are reached now, and the count check answers first with TooMany.
    EXPECT_EQ(Items::add(db(), {QStringLiteral("最后"), Items::Addition}).message(),
              Items::Messages::TooMany);
}

TEST_F(PayrollTest, ItemsMoveWithinTheUserItemsOnly)
{
    addItem(QStringLiteral("甲"), Items::Addition);
    addItem(QStringLiteral("乙"), Items::Addition);
    addItem(QStringLiteral("丙"), Items::Deduction);
    // Lists only the user items, dropping the three reserved totals at the front.
    const auto order = [&] {
        QStringList names;
        for (const Items::Item &item : Items::all(db()))
            names << item.xmmc;
        return names.mid(3).join(u' ');
    };
    struct Case
    {
        const char *name;
        bool up;
        bool moves;
        const char *after;
    };
    // Each case runs on the order the previous one left. The first user item cannot go up, the
    // last cannot go down, and a reserved item never moves; a failed move leaves the order
    // unchanged.
    const QList<Case> cases = {
        {"甲", true, false, "甲 乙 丙"},        {"丙", false, false, "甲 乙 丙"},
        {"实发合计", false, false, "甲 乙 丙"}, {"乙", true, true, "乙 甲 丙"},
        {"乙", false, true, "甲 乙 丙"},        {"甲", false, true, "乙 甲 丙"},
        {"丙", true, true, "乙 丙 甲"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Items::move(db(), QString::fromUtf8(c.name), c.up).ok(), c.moves) << c.name;
        EXPECT_EQ(order(), QString::fromUtf8(c.after)) << c.name;
    }
}

TEST_F(PayrollTest, EmployeesKeepTheirPayrollRows)
{
    addDepartment(QStringLiteral("01"), QStringLiteral("行政部"));
    addDepartment(QStringLiteral("0101"), QStringLiteral("办公室"));
    addDepartment(QStringLiteral("02"), QStringLiteral("销售部"));
    // The proposal is 0001 on an empty table and 0002 once 0001 exists.
    EXPECT_EQ(Employees::proposeCode(db()), QStringLiteral("0001"));
    addEmployee(QStringLiteral("0001"), QStringLiteral("0101"));
    EXPECT_EQ(Employees::proposeCode(db()), QStringLiteral("0002"));

    Employees::Employee e;
    e.name = QStringLiteral("张三");
    e.bmbm = QStringLiteral("02");
    struct Case
    {
        QString code;
        QString name;
        QString dept;
        QString message;
    };
    // 01 has the child 0101, so it is not a last level; 09 does not exist and gets the same
    // message.
    const QList<Case> cases = {
        {" ", "张三", "02", Employees::Messages::NoCode},
        {"0001", "张三", "02", Employees::Messages::Duplicate},
        {"0002", " ", "02", Employees::Messages::NoName},
        {"0002", "张三", "", Employees::Messages::NoDepartment},
        {"0002", "张三", "01", Employees::Messages::NotLastLevel},
        {"0002", "张三", "09", Employees::Messages::NotLastLevel},
    };
    for (const Case &c : cases) {
        e.ygbh = c.code;
        e.name = c.name;
        e.bmbm = c.dept;
        EXPECT_EQ(Employees::save(db(), e).message(), c.message) << qPrintable(c.code);
    }

    const Items::Item basic = addItem(QStringLiteral("基本工资"), Items::Addition);
    ASSERT_TRUE(PayrollMonth::recalculate(db(), May).ok());
    set(May, QStringLiteral("0001"), basic, "3000");
    // 0001 now has a May row, so deleting the employee is refused.
    EXPECT_EQ(Employees::remove(db(), QStringLiteral("0001")).message(), Employees::Messages::Used);

    // A new code takes the payroll rows along.
    Employees::Employee first = *Employees::find(db(), QStringLiteral("0001"));
    first.ygbh = QStringLiteral("A001");
    // The third argument is the old code; saving under a new code moves the May row to A001 with
    // its amount.
    ASSERT_TRUE(Employees::save(db(), first, QStringLiteral("0001")).ok());
    EXPECT_EQ(rows(May, {basic.fieldId}), QStringList{"A001 0101 3000.00"});
    EXPECT_FALSE(Employees::find(db(), QStringLiteral("0001")).has_value());

    addEmployee(QStringLiteral("0009"), QStringLiteral("02"));
    // 0009 has no payroll rows, so it can be deleted, which leaves A001 as the only employee.
    EXPECT_TRUE(Employees::remove(db(), QStringLiteral("0009")).ok());
    EXPECT_EQ(Employees::list(db()).rowCount(), 1);
}

TEST_F(PayrollTest, AMonthBeforeTheOpeningMonthIsRefusedAndAMonthStartsAsACopy)
{
    // checkMonth refuses a month before the opening month, including one in an earlier year;
    // previous of January 2025 crosses back to December 2024.
    EXPECT_EQ(PayrollMonth::checkMonth({2024, 4}, May).message(),
              PayrollMonth::Messages::BeforeStart);
    EXPECT_EQ(PayrollMonth::checkMonth({2023, 12}, May).message(),
              PayrollMonth::Messages::BeforeStart);
    EXPECT_TRUE(PayrollMonth::checkMonth({2025, 1}, May).ok());
    EXPECT_EQ(PayrollMonth::previous({2025, 1}).year, 2024);
    EXPECT_EQ(PayrollMonth::previous({2025, 1}).month, 12);

    addDepartment(QStringLiteral("01"), QStringLiteral("行政部"));
    addEmployee(QStringLiteral("0001"), QStringLiteral("01"));
    addEmployee(QStringLiteral("0002"), QStringLiteral("01"));
    const Items::Item basic = addItem(QStringLiteral("基本工资"), Items::Addition);
    // copyPrevious returns the number of rows copied; April has none.
    EXPECT_EQ(PayrollMonth::copyPrevious(db(), May), 0); // nothing before
    ASSERT_TRUE(PayrollMonth::recalculate(db(), May).ok());
    set(May, QStringLiteral("0001"), basic, "3000.50");
    // An employee who left is copied too; the recalculation removes him.
    Employees::Employee left = *Employees::find(db(), QStringLiteral("0002"));
    left.zz = false;
    ASSERT_TRUE(Employees::save(db(), left, left.ygbh).ok());
    // Both May rows are copied, including the leaver's. A second call copies nothing because June
    // already has rows.
    EXPECT_EQ(PayrollMonth::copyPrevious(db(), June), 2);
    EXPECT_EQ(PayrollMonth::copyPrevious(db(), June), 0); // the month has rows now
    // The copy keeps May's stored values as they stand. Gross pay (field 1) is 0.00 because May
    // was not recalculated after the amount was set.
    EXPECT_EQ(rows(June, {basic.fieldId, 1}),
              QStringList({"0001 01 3000.50 0.00", "0002 01 0.00 0.00"}));
    const Result<PayrollMonth::Outcome> done = PayrollMonth::recalculate(db(), June);
    ASSERT_TRUE(done.ok());
    // Recalculating June drops the inactive 0002's row.
    EXPECT_EQ(done->removed, 1);
    EXPECT_EQ(rows(June, {basic.fieldId}), QStringList{"0001 01 3000.50"});
    // Field 1 is the gross total, which is computed, so it cannot be entered by hand.
    EXPECT_EQ(PayrollMonth::setAmount(db(), June, QStringLiteral("0001"), 1, m("1")).message(),
              PayrollMonth::Messages::NotEnterable);
    // 0002 has no June row left, and the error names the employee.
    EXPECT_EQ(PayrollMonth::setAmount(db(), June, QStringLiteral("0002"), basic.fieldId, m("1"))
                  .message(),
              PayrollMonth::Messages::noRow(QStringLiteral("0002")));
}

// The fixture of the recalculation: two departments, three active employees, one who left,
// additions and deductions by hand and by formula.
class PayrollMonthTest : public PayrollTest
{
protected:
    // Adds three departments and three active employees, then items on fields 4 to 8. It
    // recalculates May once to create the rows and then sets the hand amounts, so no formula or
    // total is computed yet.
    void SetUp() override
    {
        PayrollTest::SetUp();
        addDepartment(QStringLiteral("01"), QStringLiteral("行政部"));
        addDepartment(QStringLiteral("0101"), QStringLiteral("办公室"));
        addDepartment(QStringLiteral("02"), QStringLiteral("销售部"));
        addEmployee(QStringLiteral("0001"), QStringLiteral("0101"));
        addEmployee(QStringLiteral("0002"), QStringLiteral("02"));
        addEmployee(QStringLiteral("0003"), QStringLiteral("02"));
        basic = addItem(QStringLiteral("基本工资"), Items::Addition); // 4
        bonus = addItem(QStringLiteral("奖金"), Items::Addition);     // 5
        // Listed before the items it uses: computed after the hand-entered ones all the same.
        allowance = addItem(QStringLiteral("津贴"), Items::Addition,
                            QStringLiteral("(基本工资+奖金)*0.1")); // 6
        pension = addItem(QStringLiteral("养老保险"), Items::Deduction,
                          QStringLiteral("应发合计*0.08"));      // 7
        tax = addItem(QStringLiteral("个税"), Items::Deduction); // 8
        ASSERT_TRUE(PayrollMonth::recalculate(db(), May).ok());
        set(May, QStringLiteral("0001"), basic, "5000");
        set(May, QStringLiteral("0001"), bonus, "1000.05");
        set(May, QStringLiteral("0001"), tax, "45.50");
        set(May, QStringLiteral("0002"), basic, "4000");
        set(May, QStringLiteral("0003"), basic, "3333.33");
        set(May, QStringLiteral("0003"), bonus, "0.02");
    }
    // The column order of the item list: additions 4, 5, 6, then gross 1, deductions 7 and 8,
    // deduction total 2 and net 3.
    QList<int> all() const { return {4, 5, 6, 1, 7, 8, 2, 3}; }

    Items::Item basic, bonus, allowance, pension, tax;
};

TEST_F(PayrollMonthTest, RecalculationComputesFormulasInOrderThenTheTotals)
{
    // Pension's formula uses gross pay, so it has to see the gross that already includes the
    // allowance.
    const Result<PayrollMonth::Outcome> done = PayrollMonth::recalculate(db(), May);
    ASSERT_TRUE(done.ok()) << qPrintable(done.message());
    // 0001: allowance 600.005 -> 600.01, gross 6600.06, pension 528.0048 -> 528.00
    // 0003: allowance 333.335 -> 333.34, gross 3666.69, pension 293.3352 -> 293.34
    EXPECT_EQ(rows(May, all()),
              QStringList({"0001 0101 5000.00 1000.05 600.01 6600.06 528.00 45.50 573.50 6026.56",
                           "0002 02 4000.00 0.00 400.00 4400.00 352.00 0.00 352.00 4048.00",
                           "0003 02 3333.33 0.02 333.34 3666.69 293.34 0.00 293.34 3373.35"}));
}

TEST_F(PayrollMonthTest, RowsFollowTheActiveEmployees)
{
    // 0002 moves to 0101, 0003 leaves and 0004 is added. The recalculation should add one row,
    // remove one and give each row its employee's current department.
    Employees::Employee moved = *Employees::find(db(), QStringLiteral("0002"));
    moved.bmbm = QStringLiteral("0101");
    ASSERT_TRUE(Employees::save(db(), moved, moved.ygbh).ok());
    Employees::Employee left = *Employees::find(db(), QStringLiteral("0003"));
    left.zz = false;
    ASSERT_TRUE(Employees::save(db(), left, left.ygbh).ok());
    addEmployee(QStringLiteral("0004"), QStringLiteral("02"));
    // A row typed in another letter case still belongs to its employee.
    Sql::exec(db(), QStringLiteral("update gz_YGInfo set ygbh='A001' where ygbh='0001'"));
    Sql::exec(db(), QStringLiteral("update gz_list set ygbh='a001' where ygbh='0001'"));
    const Result<PayrollMonth::Outcome> done = PayrollMonth::recalculate(db(), May);
    ASSERT_TRUE(done.ok());
    EXPECT_EQ(done->added, 1);
    EXPECT_EQ(done->removed, 1);
    EXPECT_EQ(done->rows, 3);
    EXPECT_EQ(rows(May, {4, 1}), QStringList({"0002 0101 4000.00 4400.00", "0004 02 0.00 0.00",
                                              "a001 0101 5000.00 6600.06"}));
}

TEST_F(PayrollMonthTest, DefaultTotalsAndOwnTotalFormulas)
{
    // With no addition in use gross pay is 0; the totals' own formulas replace the defaults.
    for (const Items::Item &item : {basic, bonus, allowance})
        Sql::exec(db(), QStringLiteral("update gz_xm set sybz=0 where field_id=?"), {item.fieldId});
    // With the pension formula cleared, pension stays at its stored 0, so the only deduction is
    // 0001's hand-entered tax of 45.50.
    Sql::exec(db(), QStringLiteral("update gz_xm set exp='' where field_id=?"), {pension.fieldId});
    ASSERT_TRUE(PayrollMonth::recalculate(db(), May).ok());
    EXPECT_EQ(rows(May, {1, 2, 3}),
              QStringList({"0001 0101 0.00 45.50 -45.50", "0002 02 0.00 0.00 0.00",
                           "0003 02 0.00 0.00 0.00"}));
    ASSERT_TRUE(
        Items::save(db(), Items::NetName,
                    {Items::NetName, QString(), true, QStringLiteral("应发合计-应扣合计+100")})
            .ok());
    // The net formula replaces the default: 0 - 45.50 + 100 = 54.50.
    ASSERT_TRUE(PayrollMonth::recalculate(db(), May).ok());
    EXPECT_EQ(rows(May, {3}).first(), QStringLiteral("0001 0101 54.50"));
}

TEST_F(PayrollMonthTest, AFormulaOnTheEleventhItemIsComputedLikeAnyOther)
{
    QList<Items::Item> more;
    // Six more additions take fields 9 to 14.
    for (int i = 0; i < 6; ++i)
        more << addItem(QStringLiteral("补贴%1号").arg(QChar(u'A' + i)), Items::Addition);
    // The eleventh item of the list (the eighth user item) and one after it.
    const Items::Item eleventh = Items::all(db()).at(10);
    ASSERT_EQ(eleventh.xmmc, QStringLiteral("补贴C号"));
    const Items::Item uses =
        addItem(QStringLiteral("双倍"), Items::Addition, QStringLiteral("补贴C号*2+补贴F号"));
    set(May, QStringLiteral("0002"), eleventh, "12.5");
    set(May, QStringLiteral("0002"), more.last(), "1");
    ASSERT_TRUE(PayrollMonth::recalculate(db(), May).ok());
    // For 0002: 12.5*2 + 1 = 26.00. Gross is 4000 + 400 (allowance) + 12.5 + 1 + 26 = 4439.50. Row
    // 1 is 0002's.
    EXPECT_EQ(rows(May, {uses.fieldId, 1}).at(1), QStringLiteral("0002 02 26.00 4439.50"));
}

TEST_F(PayrollMonthTest, AFormulaAlteredInTheTableIsRefusedAndChangesNothing)
{
    // 0004 has no row yet; the unchanged rows afterwards show that a failed recalculation adds
    // none either.
    addEmployee(QStringLiteral("0004"), QStringLiteral("02")); // would get a row
    const QStringList before = rows(May, all());
    // Each formula is written straight into gz_xm, bypassing Items::save, so only the
    // recalculation's own check stands in the way. Text other than item names, numbers and
    // operators is refused, and so is a trailing operator.
    const QList<QPair<QString, QString>> cases = {
        {QStringLiteral("(基本工资+奖金)*0.1; delete from gz_list"),
         PayrollFormula::Messages::IllegalCharacter},
        {QStringLiteral("je4*2"), PayrollFormula::Messages::IllegalCharacter},
        {QStringLiteral("基本工资+(select max(je1) from gz_list)"),
         PayrollFormula::Messages::IllegalCharacter},
        {QStringLiteral("基本工资*"), PayrollFormula::Messages::Invalid},
    };
    for (const auto &[formula, reason] : cases) {
        Sql::exec(db(), QStringLiteral("update gz_xm set exp=? where field_id=?"),
                  {formula, allowance.fieldId});
        const Result<PayrollMonth::Outcome> done = PayrollMonth::recalculate(db(), May);
        EXPECT_FALSE(done.ok()) << qPrintable(formula);
        EXPECT_EQ(done.message(), PayrollMonth::Messages::formulaError(formula, reason));
        EXPECT_EQ(rows(May, all()), before) << qPrintable(formula);
    }
    // An item no longer in use leaves its name in the formula, which the check refuses.
    Sql::exec(db(), QStringLiteral("update gz_xm set exp=? where field_id=?"),
              {QStringLiteral("奖金*0.1"), allowance.fieldId});
    // With 奖金 out of use, its name in the formula is no longer a known item and is refused like
    // any other text.
    Sql::exec(db(), QStringLiteral("update gz_xm set sybz=0 where field_id=?"), {bonus.fieldId});
    EXPECT_EQ(PayrollMonth::recalculate(db(), May).message(),
              PayrollMonth::Messages::formulaError(QStringLiteral("奖金*0.1"),
                                                   PayrollFormula::Messages::IllegalCharacter));
    EXPECT_EQ(rows(May, all()), before);
}

TEST_F(PayrollMonthTest, ADivisionByZeroNamesTheItemAndTheEmployeeAndWritesNothing)
{
    // 0001's bonus is 1000.05 and 0002's is 0, so 0002 is named as the division by zero, and
    // nothing is written for anyone.
    ASSERT_TRUE(Items::save(db(), QStringLiteral("津贴"),
                            {QStringLiteral("津贴"), Items::Addition, true,
                             QStringLiteral("基本工资/奖金")})
                    .ok());
    const QStringList before = rows(May, all());
    EXPECT_EQ(PayrollMonth::recalculate(db(), May).message(),
              PayrollMonth::Messages::divideByZero(
                  QStringLiteral("津贴"), QStringLiteral("基本工资/奖金"), QStringLiteral("0002")));
    EXPECT_EQ(rows(May, all()), before);
}

TEST_F(PayrollMonthTest, TablesShowTheItemsInUseInTheirOrder)
{
    ASSERT_TRUE(PayrollMonth::recalculate(db(), May).ok());
    const RowSet slips = PayrollTables::payslips(db(), May);
    // Department name, code and employee name come first, then the in-use items in list order;
    // index 5 is je6, 津贴.
    EXPECT_EQ(slips.columnNames(), QStringList({"bmmc", "ygbh", "name", "je4", "je5", "je6", "je1",
                                                "je7", "je8", "je2", "je3"}));
    EXPECT_EQ(slips.columns().at(5).caption, QStringLiteral("津贴"));
    ASSERT_EQ(slips.rowCount(), 3);
    EXPECT_EQ(slips.value(0, QStringLiteral("bmmc")).toString(), QStringLiteral("办公室"));

    // The sheet of a department: its rows and a total line over exactly those rows.
    const RowSet sales = PayrollTables::sheet(db(), May, QStringLiteral("02"));
    ASSERT_EQ(sales.rowCount(), 3);
    EXPECT_EQ(sales.value(2, QStringLiteral("ygbh")).toString(), PayrollTables::TotalText);
    EXPECT_EQ(sales.value(2, QStringLiteral("je3")).toString(), QStringLiteral("7421.35"));
    // An empty month: only an empty total line.
    const RowSet empty = PayrollTables::sheet(db(), June);
    ASSERT_EQ(empty.rowCount(), 1);
    EXPECT_TRUE(empty.value(0, QStringLiteral("je3")).isNull());
    EXPECT_EQ(PayrollTables::payslips(db(), June).rowCount(), 0);

    // The summary: a parent's line holds its sub-departments; lines can add up to more.
    const RowSet summary = PayrollTables::summary(db(), May);
    QStringList lines;
    for (int row = 0; row < summary.rowCount(); ++row)
        lines << summary.value(row, QStringLiteral("bmmc")).toString() + u' '
                     + summary.value(row, QStringLiteral("je1")).toString();
    EXPECT_EQ(lines,
              QStringList({"行政部 6600.06", "办公室 6600.06", "销售部 8066.69", "合计 14666.75"}));
    // Items out of use have no column.
    Sql::exec(db(), QStringLiteral("update gz_xm set sybz=0 where field_id=?"), {tax.fieldId});
    // A column that is missing is reported as -1.
    EXPECT_EQ(PayrollTables::summary(db(), May).column(QStringLiteral("je8")), -1);
}

// A session for an operator who may enter vouchers, with the given month as the current period.
VoucherSession session(Month period)
{
    VoucherSession s;
    s.operatorName = QStringLiteral("张三");
    s.canEnterVouchers = true;
    s.curYear = period.year;
    s.curMonth = period.month;
    return s;
}

TEST_F(PayrollMonthTest, TheVoucherChargesEachRuleAndMergesOnRequest)
{
    ASSERT_TRUE(PayrollMonth::recalculate(db(), May).ok());
    // The saved rules start at InitialRules, and none of them charges an amount, so nothing can be
    // proposed.
    EXPECT_EQ(PayrollVoucher::rules(db()).size(), PayrollVoucher::InitialRules);
    EXPECT_EQ(PayrollVoucher::propose(db(), May, May, true).message(),
              PayrollVoucher::Messages::NothingToCharge);
    // 01's gross covers 0101's 6600.06, 0101's bonus is 1000.05 and 02's gross is 8066.69; the
    // fourth rule has no item and yields no line.
    QList<PayrollVoucher::Rule> rules = {
        {0, "01", "应发合计", "5602001", "2211001", {}},
        {0, "0101", "奖金", "5602001", "2211001", {}},
        {0, "02", "应发合计", "5601001", "2211001", {}},
        {0, "02", "", "5601001", "2211001", {}}, // incomplete: no amount, no line
    };
    PayrollVoucher::saveRules(db(), rules);
    const Result<PayrollVoucher::Proposal> separate =
        PayrollVoucher::propose(db(), May, May, false);
    ASSERT_TRUE(separate.ok()) << qPrintable(separate.message());
    QStringList lines;
    for (const GeneratedLine &line : separate->lines)
        lines << QStringLiteral("%1 %2 %3")
                     .arg(line.itembm, line.jfje.toFixed(), line.dfje.toFixed());
    // Without merging, each rule gives its own credit line followed by its debit line.
    EXPECT_EQ(lines, QStringList({"2211001 0.00 6600.06", "5602001 6600.06 0.00",
                                  "2211001 0.00 1000.05", "5602001 1000.05 0.00",
                                  "2211001 0.00 8066.69", "5601001 8066.69 0.00"}));
    // propose stores each rule's amount back into the rule: 0.00 for the incomplete rule and
    // 1000.05 for the bonus.
    EXPECT_EQ(PayrollVoucher::rules(db()).at(3).je.toFixed(), QStringLiteral("0.00"));
    EXPECT_EQ(PayrollVoucher::rules(db()).at(1).je.toFixed(), QStringLiteral("1000.05"));

    const Result<PayrollVoucher::Proposal> merged = PayrollVoucher::propose(db(), May, May, true);
    ASSERT_TRUE(merged.ok());
    lines.clear();
    for (const GeneratedLine &line : merged->lines)
        lines << QStringLiteral("%1 %2 %3 %4 %5")
                     .arg(line.itembm, line.jfje.toFixed(), line.dfje.toFixed(), line.pzzy,
                          line.pzly);
    // Merged by account: the credit is 6600.06 + 1000.05 + 8066.69 = 15666.80, and 5602001 gets
    // 6600.06 + 1000.05 = 7600.11.
    EXPECT_EQ(lines, QStringList({"2211001 0.00 15666.80 结转工资费用 sys_jzgz",
                                  "5602001 7600.11 0.00 结转工资费用 sys_jzgz",
                                  "5601001 8066.69 0.00 结转工资费用 sys_jzgz"}));

    // Saved like any voucher; a second one in the month is refused.
    const VoucherService service(db(), session(May));
    Voucher voucher = service.ini_input_pz(QDate(2024, 5, 31), QDate(2024, 5, 31));
    voucher.prefill(merged->lines);
    const VoucherSaveResult saved = service.save_pz(voucher, {});
    ASSERT_EQ(saved.kind, VoucherSaveResult::Saved) << qPrintable(saved.check.message);
    // A voucher with this source now exists for May, so a second proposal is refused.
    EXPECT_EQ(PayrollVoucher::propose(db(), May, May, true).message(),
              PayrollVoucher::Messages::AlreadyMade);
}

// A month of a real size on either backend: 300 employees, 20 items of which 8 have formulas,
// started as a copy of the month before, recalculated and charged by a saved voucher.
TEST_F(PayrollTest, AWholeMonthFromCopyToVoucher)
{
    const Month april{2024, 4};
    const QStringList leaves = {"0101", "0102", "02", "03"};
    addDepartment(QStringLiteral("01"), QStringLiteral("管理部门"));
    addDepartment(QStringLiteral("0101"), QStringLiteral("办公室"));
    addDepartment(QStringLiteral("0102"), QStringLiteral("财务部"));
    addDepartment(QStringLiteral("02"), QStringLiteral("销售部"));
    addDepartment(QStringLiteral("03"), QStringLiteral("车间"));
    // i % 4 gives leaves 0102, 02, 03, 0101 in turn, so each leaf gets 75 employees; codes run
    // from E001 to E300.
    for (int i = 1; i <= 300; ++i)
        addEmployee(QStringLiteral("E%1").arg(i, 3, 10, QChar(u'0')), leaves.at(i % 4));

    QList<Items::Item> typed;
    for (const char *name :
         {"基本工资", "岗位工资", "工龄工资", "绩效奖金", "加班费", "交通补贴", "餐补", "通讯补贴"})
        typed << addItem(QString::fromUtf8(name), Items::Addition);
    for (const char *name : {"病假扣款", "事假扣款", "个税", "其他扣款"})
        typed << addItem(QString::fromUtf8(name), Items::Deduction);
    // 综合补贴 uses two other formula items, so computed items can feed later formulas.
    const QList<std::pair<const char *, const char *>> additions = {
        {"高温补贴", "基本工资*0.05"},
        {"夜班津贴", "加班费/3*1.5"},
        {"全勤奖", "(基本工资+岗位工资)*0.02"},
        {"年功津贴", "工龄工资*2+10"},
        {"综合补贴", "高温补贴+夜班津贴+交通补贴*0.5"}};
    for (const auto &[name, formula] : additions)
        addItem(QString::fromUtf8(name), Items::Addition, QString::fromUtf8(formula));
    for (const auto &[name, formula] :
         QList<std::pair<const char *, const char *>>{{"养老保险", "应发合计*0.08"},
                                                      {"医疗保险", "应发合计*0.02+3"},
                                                      {"公积金", "(基本工资+岗位工资)*0.07"}})
        addItem(QString::fromUtf8(name), Items::Deduction, QString::fromUtf8(formula));
    // 3 reserved items, 12 typed items, 5 formula additions and 3 formula deductions.
    ASSERT_EQ(Items::all(db()).size(), 23);

    ASSERT_TRUE(PayrollMonth::recalculate(db(), april).ok());
    QStringList assignments;
    // Gives each employee a deterministic amount for each typed item. For example, k=0 and E001
    // give ((11*37 + 1*7) % 100000) / 100.0 = 414 / 100 = 4.14.
    for (int k = 0; k < typed.size(); ++k)
        assignments << QStringLiteral("%1 = ((%2 * 37 + cast(substr(ygbh, 2, 3) as integer) * %3) "
                                      "% 100000) / 100.0")
                           .arg(typed[k].column())
                           .arg(k + 11)
                           .arg(k * 13 + 7);
    Sql::exec(db(),
              QStringLiteral("update gz_list set %1 where nian=? and yue=?")
                  .arg(assignments.join(QStringLiteral(", "))),
              {april.year, april.month});
    // April's 300 rows, filled by SQL, become May's starting point.
    EXPECT_EQ(PayrollMonth::copyPrevious(db(), May), 300);
    const Result<PayrollMonth::Outcome> done = PayrollMonth::recalculate(db(), May);
    ASSERT_TRUE(done.ok()) << qPrintable(done.message());
    EXPECT_EQ(done->rows, 300);

    // Gross less deductions is net on every row, and the totals are the sums of their items.
    const RowSet slips = PayrollTables::payslips(db(), May);
    ASSERT_EQ(slips.rowCount(), 300);
    QHash<QString, Money> grossByDept;
    for (int row = 0; row < slips.rowCount(); ++row) {
        Money additions, deductions;
        // Only items with a kind are summed; the reserved totals have an empty kind, so they are
        // skipped.
        for (const Items::Item &item : PayrollTables::itemColumns(db())) {
            const Money value = m(qPrintable(slips.value(row, item.column()).toString()));
            if (item.zjbz == Items::Addition)
                additions += value;
            else if (item.zjbz == Items::Deduction)
                deductions += value;
        }
        const Money gross = m(qPrintable(slips.value(row, QStringLiteral("je1")).toString()));
        const Money total = m(qPrintable(slips.value(row, QStringLiteral("je2")).toString()));
        const Money net = m(qPrintable(slips.value(row, QStringLiteral("je3")).toString()));
        EXPECT_EQ(gross, additions) << row;
        EXPECT_EQ(total, deductions) << row;
        EXPECT_EQ(gross - total, net) << row;
        // A nonzero net on each row shows that the amounts really arrived.
        EXPECT_FALSE(net.isZero()) << row;
        grossByDept[slips.value(row, QStringLiteral("bmmc")).toString()] += gross;
    }

    // One rule per leaf department, charged to an expense account of its own.
    const QStringList debits = {"5602001", "5602002", "5601001", "5401001"};
    QList<PayrollVoucher::Rule> rules;
    for (int i = 0; i < leaves.size(); ++i)
        rules.append({0, leaves[i], Items::GrossName, debits[i], "2211001", {}});
    PayrollVoucher::saveRules(db(), rules);
    const Result<PayrollVoucher::Proposal> proposal = PayrollVoucher::propose(db(), May, May, true);
    ASSERT_TRUE(proposal.ok()) << qPrintable(proposal.message());
    const VoucherService service(db(), session(May));
    Voucher voucher = service.ini_input_pz(QDate(2024, 5, 31), QDate(2024, 5, 31));
    voucher.prefill(proposal->lines);
    const VoucherSaveResult saved = service.save_pz(voucher, {});
    ASSERT_EQ(saved.kind, VoucherSaveResult::Saved) << qPrintable(saved.check.message);

    // Names in the same order as leaves and debits, since the gross sums are keyed by department
    // name.
    const QStringList names = {"办公室", "财务部", "销售部", "车间"};
    Money allGross;
    for (int i = 0; i < leaves.size(); ++i) {
        // Sums in cents through the backend's dialect, then converts back, so the comparison with
        // the Money sums is exact.
        const Money debit = Money::fromCents(
            Sql::scalar(db(),
                        QStringLiteral("select %1 from account where pzly='sys_jzgz' and itembm=?")
                            .arg(SqlDialect::of(db()).sumCents(QStringLiteral("jfje"))),
                        {debits[i]})
                .toLongLong());
        EXPECT_EQ(debit, grossByDept.value(names[i])) << qPrintable(names[i]);
        allGross += grossByDept.value(names[i]);
    }
    // The total credit of the voucher equals the sum of all four departments' gross pay.
    EXPECT_EQ(Money::fromCents(
                  Sql::scalar(db(), QStringLiteral("select %1 from account where pzly='sys_jzgz'")
                                        .arg(SqlDialect::of(db()).sumCents(QStringLiteral("dfje"))))
                      .toLongLong()),
              allGross);
}

} // namespace
