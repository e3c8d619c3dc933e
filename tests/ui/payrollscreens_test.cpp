// The payroll screens: the item list with the item editor and the formula editor, the month
// dialog, the entry grid and the payroll views, and the payroll switch of 帐套信息.

#include "screentest.h"

#include "screentesting.h"

#include "core/context/appcontext.h"
#include "core/masterdata/departments.h"
#include "core/payroll/employees.h"
#include "core/payroll/payrollitems.h"
#include "core/payroll/payrollmonth.h"
#include "core/rowset/rowsetmodel.h"
#include "ui/app/tmainform.h"
#include "ui/login/tztxx.h"
#include "ui/payroll/tgz_gzlr.h"
#include "ui/payroll/tgz_gzlr1.h"
#include "ui/payroll/tgz_gzt.h"
#include "ui/payroll/tgz_xmdy.h"
#include "ui/payroll/tgz_xmdy1.h"
#include "ui/payroll/tgz_xmdy2.h"
#include "ui/payroll/tgz_ygzd.h"
#include "ui/payroll/tgz_ygzd1.h"
#include "ui/payroll/tgz_zzpz.h"
#include "ui/screens.h"
#include "ui/widgets/messages.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>

namespace {

namespace Items = PayrollItems;

// Clicks the first push button anywhere below parent whose caption equals the given text.
void click(QWidget *parent, const QString &caption)
{
    for (QPushButton *button : parent->findChildren<QPushButton *>()) {
        if (button->text() == caption) {
            button->click();
            return;
        }
    }
    // A missing button records a non-fatal failure, so the rest of the test still runs.
    ADD_FAILURE() << "no button " << qPrintable(caption);
}

// A picture of the window for a look by eye, when LANX_SCREENSHOT_DIR names a folder.
void picture(QWidget *window, const QString &name)
{
    const QString folder = qEnvironmentVariable("LANX_SCREENSHOT_DIR");
    // Without the variable no window is shown or saved.
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    // The window is shown and events are processed so that the layout is painted before grab()
    // captures it. The file is saved as name.png.
    window->show();
    QCoreApplication::processEvents();
    window->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

class PayrollScreensTest : public SetScreenTest
{
protected:
    void SetUp() override
    {
        SetScreenTest::SetUp();
        // Fixes both the opening period and the current period at May 2024. The month dialog's
        // defaults and its before-start check depend on these values.
        AppContext.StartYear = 2024;
        AppContext.StartMonth = 5;
        AppContext.CurYear = 2024;
        AppContext.CurMonth = 5;
    }
};

TEST_F(PayrollScreensTest, ItemEditorTakesItsFormulaFromTheFormulaEditor)
{
    ScriptedMessages messages;
    Tgz_xmdy list;
    // Row 2, column 4 of the reserved rows shows the field code JE03.
    ASSERT_EQ(list.grid()->rowCount(), 3); // the reserved items, created on the empty table
    EXPECT_EQ(list.grid()->item(2, 4)->text(), QStringLiteral("JE03"));

    {
        Tgz_xmdy1 editor;
        // A default-constructed editor sets FormMode to 1; the constructor given an item name is
        // used for existing items below.
        EXPECT_EQ(AppContext.FormMode, 1);
        editor.kind()->setCurrentText(Items::Addition);
        retype(editor.name(), QStringLiteral("基本工资"));
        EXPECT_TRUE(editor.save());
    }
    Tgz_xmdy1 editor;
    editor.kind()->setCurrentText(Items::Addition);
    retype(editor.name(), QStringLiteral("津贴"));
    // A formula that fails the check keeps the formula editor open; cancelling keeps the old.
    WhenShown<Tgz_xmdy2> refused([&](Tgz_xmdy2 *formula) {
        formula->editor()->setPlainText(QStringLiteral("基本工资+"));
        click(formula, QStringLiteral("确定"));
    });
    click(&editor, QStringLiteral("编辑公式"));
    EXPECT_TRUE(refused.leftOpen());
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("算式不合法,请重新输入公式。  ")});
    EXPECT_TRUE(editor.formula()->text().isEmpty());

    // Names by double-click, operators by button; the check says "公式正确。   ".
    WhenShown<Tgz_xmdy2> built([&](Tgz_xmdy2 *formula) {
        // Four names are offered: the three reserved items, plus 基本工资 at index 3.
        ASSERT_EQ(formula->items()->count(), 4);
        QListWidgetItem *basic = formula->items()->item(3);
        EXPECT_EQ(basic->text(), QStringLiteral("基本工资"));
        // Emitting the signal stands in for a double-click, which inserts the item's name into the
        // formula.
        emit formula->items()->itemDoubleClicked(basic);
        click(formula, QStringLiteral("*"));
        // Text can also be inserted at the cursor directly; here the result is "基本工资*0.1".
        formula->insert(QStringLiteral("0.1"));
        click(formula, QStringLiteral("公式检查"));
        picture(formula, QStringLiteral("gz_xmdy2"));
        click(formula, QStringLiteral("确定"));
    });
    messages.clear();
    click(&editor, QStringLiteral("编辑公式"));
    EXPECT_FALSE(built.leftOpen());
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("公式正确。   ")});
    EXPECT_EQ(editor.formula()->text(), QStringLiteral("基本工资*0.1"));
    EXPECT_TRUE(editor.save());
    EXPECT_EQ(Items::find(db(), QStringLiteral("津贴"))->exp, QStringLiteral("基本工资*0.1"));

    // A used item opens with its name, kind and state frozen; a clashing name is refused.
    Tgz_xmdy1 used(QStringLiteral("基本工资"));
    EXPECT_FALSE(used.name()->isEnabled());
    EXPECT_TRUE(Tgz_xmdy1(QStringLiteral("津贴")).name()->isEnabled());
    Tgz_xmdy1 clash;
    clash.kind()->setCurrentText(Items::Addition);
    // "基本工资补贴" is not equal to any existing name, yet it is refused with the duplicate message for
    // 基本工资.
    retype(clash.name(), QStringLiteral("基本工资补贴"));
    messages.clear();
    EXPECT_FALSE(clash.save());
    EXPECT_EQ(messages.texts(),
              QStringList{Items::Messages::duplicate(QStringLiteral("基本工资"))});

    // The list: 津贴 moves above 基本工资; the reserved items are not deleted.
    list.reload(QStringLiteral("津贴"));
    // move(true) moves the selected 津贴 up to row 3, directly after the three reserved rows. Its
    // formula shows in column 3.
    list.move(true);
    EXPECT_EQ(list.grid()->item(3, 0)->text(), QStringLiteral("津贴"));
    EXPECT_EQ(list.grid()->item(3, 3)->text(), QStringLiteral("基本工资*0.1"));
    // Row 0 is a reserved item, so remove() only shows ReservedNoDelete.
    list.grid()->selectRow(0);
    messages.clear();
    list.remove();
    EXPECT_EQ(messages.texts(), QStringList{Items::Messages::ReservedNoDelete});
    picture(&list, QStringLiteral("gz_xmdy"));
}

TEST_F(PayrollScreensTest, MonthDialogRefusesAMonthBeforeTheOpeningMonth)
{
    ScriptedMessages messages;
    PayrollMonth::Month opened;
    Tgz_gzlr1 dialog(PayrollMonth::Messages::BeforeStart,
                     [&](PayrollMonth::Month month) { opened = month; });
    EXPECT_EQ(dialog.year()->value(), 2024);
    // The default is the current month, shown padded as "   5".
    EXPECT_EQ(dialog.month()->currentText(), QStringLiteral("   5"));
    // Index i is month i + 1. Index 3 is April, before the May opening, so the callback is not
    // called and opened.year stays 0.
    dialog.month()->setCurrentIndex(3);
    dialog.accept();
    EXPECT_EQ(messages.texts(), QStringList{PayrollMonth::Messages::BeforeStart});
    EXPECT_EQ(opened.year, 0);
    // Index 6 is July, which is accepted and handed to the callback.
    dialog.month()->setCurrentIndex(6);
    dialog.accept();
    EXPECT_EQ(opened.month, 7);
}

TEST_F(PayrollScreensTest, EntryGridStoresTypedAmountsAndRecalculates)
{
    ScriptedMessages messages;
    ASSERT_TRUE(Departments::add(db(), QStringLiteral("01"), QStringLiteral("行政部")).ok());
    ASSERT_TRUE(Departments::add(db(), QStringLiteral("02"), QStringLiteral("销售部")).ok());
    // Codes 0001 to 0004; the first two employees are in department 01 and the other two in 02.
    const QStringList names = {"张三", "李四", "王五", "赵六"};
    for (int i = 0; i < names.size(); ++i) {
        Employees::Employee e;
        e.ygbh = QStringLiteral("000%1").arg(i + 1);
        e.name = names[i];
        e.bmbm = i < 2 ? QStringLiteral("01") : QStringLiteral("02");
        ASSERT_TRUE(Employees::save(db(), e).ok());
    }
    const Items::Item basic =
        Items::add(db(), {QStringLiteral("基本工资"), Items::Addition}).value();
    const Items::Item allowance = Items::add(db(), {QStringLiteral("津贴"), Items::Addition, true,
                                                    QStringLiteral("基本工资*0.1")})
                                      .value();
    const Items::Item tax = Items::add(db(), {QStringLiteral("个税"), Items::Deduction}).value();

    Tgz_gzlr entry;
    // The month has no rows yet, and no earlier month exists to copy from, so nothing is asked.
    entry.openMonth({2024, 5});
    EXPECT_EQ(entry.panel()->text(), QStringLiteral("工资月份：2024年5月"));
    EXPECT_EQ(entry.grid()->rowCount(), 0);
    EXPECT_TRUE(messages.texts().isEmpty()); // nothing to copy: no question
    // Scripts the "yes" to the recalculation question; recalculating then creates one row per
    // employee.
    messages.answer(true);
    entry.recalculate();
    ASSERT_EQ(entry.grid()->rowCount(), 4);
    QStringList headers;
    for (int column = 0; column < entry.grid()->columnCount(); ++column)
        headers << entry.grid()->horizontalHeaderItem(column)->text();
    EXPECT_EQ(headers, QStringList({"编号", "姓名", "部门", "基本工资", "津贴", "应发合计", "个税",
                                    "应扣合计", "实发合计"}));
    // Maps a field id to its grid column through fieldOf, and returns -1 when no column shows that
    // field.
    const auto column = [&](int field) {
        for (int c = 0; c < entry.grid()->columnCount(); ++c) {
            if (entry.fieldOf(c) == field)
                return c;
        }
        return -1;
    };
    // Typed items can be edited. Formula items and totals cannot; field 1 is the gross total and
    // field 3 the net total.
    EXPECT_TRUE(entry.grid()->item(0, column(basic.fieldId))->flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(entry.grid()->item(0, column(allowance.fieldId))->flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(entry.grid()->item(0, column(1))->flags() & Qt::ItemIsEditable);

    const char *amounts[] = {"5000", "4000.5", "3000", "2800"};
    for (int row = 0; row < 4; ++row)
        entry.grid()->item(row, column(basic.fieldId))->setText(QString::fromLatin1(amounts[row]));
    entry.grid()->item(0, column(tax.fieldId))->setText(QStringLiteral("45.5"));
    // "abc" is refused with a message, and the cell is reset to 0.00 once the queued events run.
    entry.grid()->item(1, column(tax.fieldId))->setText(QStringLiteral("abc"));
    EXPECT_EQ(messages.texts().last(), QStringLiteral("金额格式不正确：abc"));
    QCoreApplication::processEvents();
    EXPECT_EQ(entry.grid()->item(1, column(tax.fieldId))->text(), QStringLiteral("0.00"));
    // A typed amount is stored at once: "4000.5" reads back as 4000.50.
    EXPECT_EQ(
        PayrollMonth::amount(db(), {2024, 5}, QStringLiteral("0002"), basic.fieldId).toFixed(),
        QStringLiteral("4000.50"));
    messages.answer(true);
    entry.recalculate();
    // 津贴 for 张三: 5000 × 0.1 = 500.00. The net total is 5000 + 500 − 45.5 = 5454.50, and 李四's gross
    // is 4000.5 + 400.05 = 4400.55.
    EXPECT_EQ(entry.grid()->item(0, column(allowance.fieldId))->text(), QStringLiteral("500.00"));
    EXPECT_EQ(entry.grid()->item(0, column(3))->text(), QStringLiteral("5454.50"));
    EXPECT_EQ(entry.grid()->item(1, column(1))->text(), QStringLiteral("4400.55"));

    // The department filter, and the deletion of a row.
    entry.departments()->setCurrentIndex(2);
    EXPECT_EQ(entry.grid()->rowCount(), 2);
    picture(&entry, QStringLiteral("gz_gzlr"));
    entry.departments()->setCurrentIndex(0);
    entry.grid()->setCurrentCell(3, 0);
    messages.answer(true);
    // Deletes the row of 赵六 after the scripted "yes", leaving three rows.
    entry.removeRow();
    EXPECT_EQ(entry.grid()->rowCount(), 3);

    // The payslips of the month, as the payslip view shows and prints them.
    Tgz_gzt slips(Tgz_gzt::Kind::Payslips);
    slips.showMonth({2024, 5});
    EXPECT_EQ(slips.model()->rowCount(), 3);
    picture(&slips, QStringLiteral("gzt"));
    Tgz_gzt sheet(Tgz_gzt::Kind::Sheet);
    sheet.showMonth({2024, 5});
    ASSERT_EQ(sheet.model()->rowCount(), 4);
    // The sheet has one more row than the three payslips. Its row 3 holds 5454.50 + 4400.55 +
    // 3300.00 = 13155.05, the sum of the remaining net amounts.
    EXPECT_EQ(sheet.model()->rowSet().value(3, QStringLiteral("je3")).toString(),
              QStringLiteral("13155.05"));
}

TEST_F(PayrollScreensTest, TheAccountSetOptionShowsThePayrollMenu)
{
    ScriptedMessages messages;
    AppContext.OperatorName = QStringLiteral("管理员");
    Tmainform form;
    registerScreens(form);
    form.refreshStatusBar();
    // The payroll menu starts hidden.
    EXPECT_FALSE(form.action("MenuItem39")->isVisible());
    {
        Tztxx info(&form);
        ASSERT_TRUE(info.payrollBox()->isEnabled());
        // Ticking the box shows the payroll menu even though the dialog is then rejected, and
        // refreshStatusBar keeps it visible.
        info.payrollBox()->setChecked(true);
        info.reject();
    }
    EXPECT_TRUE(form.action("MenuItem39")->isVisible());
    form.refreshStatusBar();
    EXPECT_TRUE(form.action("MenuItem39")->isVisible());
    AppContext.OperatorName = QStringLiteral("张三");
    Tztxx other(&form);
    // An operator other than 管理员 gets the option disabled.
    EXPECT_FALSE(other.payrollBox()->isEnabled());
}

TEST_F(PayrollScreensTest, EmployeeRegisterAndEditor)
{
    ScriptedMessages messages;
    ASSERT_TRUE(Departments::add(db(), QStringLiteral("01"), QStringLiteral("行政部")).ok());
    ASSERT_TRUE(Departments::add(db(), QStringLiteral("0101"), QStringLiteral("办公室")).ok());
    ASSERT_TRUE(Departments::add(db(), QStringLiteral("02"), QStringLiteral("销售部")).ok());
    {
        Tgz_ygzd1 editor;
        EXPECT_EQ(editor.field(QStringLiteral("ygbh"))->text(), QStringLiteral("0001"));
        // Only last-level departments are offered.
        EXPECT_EQ(editor.department()->count(), 2);
        EXPECT_FALSE(editor.save());
        EXPECT_EQ(messages.texts(), QStringList{Employees::Messages::NoName});
        retype(editor.field(QStringLiteral("name")), QStringLiteral("张三"));
        editor.department()->setCurrentIndex(1);
        // Saves 张三 in department 02 (index 1) and starts a new entry with the next code, 0002.
        editor.saveAndAdd();
        EXPECT_EQ(editor.field(QStringLiteral("ygbh"))->text(), QStringLiteral("0002"));
        retype(editor.field(QStringLiteral("name")), QStringLiteral("李四"));
        editor.department()->setCurrentIndex(0);
        editor.education()->setCurrentText(QStringLiteral("本科"));
        EXPECT_TRUE(editor.save());
    }
    EXPECT_EQ(Employees::find(db(), QStringLiteral("0002"))->sl, QStringLiteral("本科"));
    EXPECT_EQ(Employees::find(db(), QStringLiteral("0001"))->bmbm, QStringLiteral("02"));

    Tgz_ygzd list;
    ASSERT_EQ(list.model()->rowCount(), 2);
    const auto codes = [&] {
        QStringList shown;
        for (int row = 0; row < list.model()->rowCount(); ++row)
            shown << list.model()->rowSet().value(row, 0).toString();
        return shown.join(u' ');
    };
    EXPECT_EQ(codes(), QStringLiteral("0001 0002"));
    // The first sort on column 0 keeps the ascending order, and the repeated call reverses it.
    list.sortBy(0, false);
    EXPECT_EQ(codes(), QStringLiteral("0001 0002"));
    list.sortBy(0, false);
    EXPECT_EQ(codes(), QStringLiteral("0002 0001"));
    list.sortBy(3, false); // the department's name sorts by its code
    // true adds column 0 as a further key, so order() holds two keys. Department code 0101 sorts
    // before 02, which keeps 0002 first.
    list.sortBy(0, true);
    EXPECT_EQ(list.order().size(), 2);
    EXPECT_EQ(codes(), QStringLiteral("0002 0001"));

    // An employee with payroll rows is kept.
    const Items::Item basic =
        Items::add(db(), {QStringLiteral("基本工资"), Items::Addition}).value();
    // Recalculating gives both employees payroll rows for May, so removing one is refused with the
    // Used message and its caption.
    ASSERT_TRUE(PayrollMonth::recalculate(db(), {2024, 5}).ok());
    (void)basic;
    list.grid()->selectRow(1);
    messages.clear();
    list.remove();
    ASSERT_EQ(messages.messages().size(), 1);
    EXPECT_EQ(messages.messages().first().caption, Employees::Messages::UsedCaption);
    EXPECT_EQ(messages.messages().first().text, Employees::Messages::Used);
    picture(&list, QStringLiteral("gz_ygzd"));
}

TEST_F(PayrollScreensTest, TheVoucherWindowHandsTheLinesToTheVoucherScreen)
{
    ScriptedMessages messages;
    ASSERT_TRUE(Departments::add(db(), QStringLiteral("01"), QStringLiteral("行政部")).ok());
    ASSERT_TRUE(Departments::add(db(), QStringLiteral("02"), QStringLiteral("销售部")).ok());
    for (const char *dept : {"01", "02"}) {
        Employees::Employee e;
        e.ygbh = QStringLiteral("E") + QString::fromLatin1(dept);
        e.name = QStringLiteral("员工");
        e.bmbm = QString::fromLatin1(dept);
        ASSERT_TRUE(Employees::save(db(), e).ok());
    }
    const Items::Item basic =
        Items::add(db(), {QStringLiteral("基本工资"), Items::Addition}).value();
    // The amounts are set after a first recalculation has created the rows, and the second
    // recalculation updates the totals.
    ASSERT_TRUE(PayrollMonth::recalculate(db(), {2024, 5}).ok());
    ASSERT_TRUE(PayrollMonth::setAmount(db(), {2024, 5}, QStringLiteral("E01"), basic.fieldId,
                                        *Money::parse(QStringLiteral("3000")))
                    .ok());
    ASSERT_TRUE(PayrollMonth::setAmount(db(), {2024, 5}, QStringLiteral("E02"), basic.fieldId,
                                        *Money::parse(QStringLiteral("2000")))
                    .ok());
    ASSERT_TRUE(PayrollMonth::recalculate(db(), {2024, 5}).ok());

    Tgz_zzpz window;
    ASSERT_EQ(window.grid()->rowCount(), 15);
    QList<GeneratedLine> handed;
    // Replaces the hand-over to the voucher screen, so that the generated lines can be inspected.
    window.openVoucher = [&](const QList<GeneratedLine> &lines, QWidget *) { handed = lines; };
    window.makeVoucher();
    // With no rules filled in the grid, nothing is charged.
    EXPECT_EQ(messages.texts(), QStringList{PayrollVoucher::Messages::NothingToCharge});

    // Department 01 debits 5602001 by its gross total of 3000. Department 02 debits 5601001 by
    // 2000 × 0.5 = 1000. Both rules credit 2211001.
    const char *rules[2][4] = {{"01", "应发合计", "5602001", "2211001"},
                               {"02", "基本工资*0.5", "5601001", "2211001"}};
    for (int row = 0; row < 2; ++row) {
        auto *department =
            static_cast<QComboBox *>(window.grid()->cellWidget(row, Tgz_zzpz::Department));
        // Departments are chosen by their code, which is stored as the item data.
        department->setCurrentIndex(department->findData(QString::fromLatin1(rules[row][0])));
        window.grid()->item(row, Tgz_zzpz::Formula)->setText(QString::fromUtf8(rules[row][1]));
        window.grid()->item(row, Tgz_zzpz::Debit)->setText(QString::fromLatin1(rules[row][2]));
        window.grid()->item(row, Tgz_zzpz::Credit)->setText(QString::fromLatin1(rules[row][3]));
    }
    messages.clear();
    messages.answer(true); // merge the lines of one account
    window.makeVoucher();
    EXPECT_EQ(messages.texts(), QStringList{PayrollVoucher::Messages::MergeQuestion});
    QStringList lines;
    for (const GeneratedLine &line : handed)
        lines << QStringLiteral("%1 %2 %3 %4")
                     .arg(line.itembm, line.jfje.toFixed(), line.dfje.toFixed(), line.pzly);
    // With merging, the two credits to 2211001 become one line of 4000.00 at the front, and every
    // line carries the source sys_jzgz.
    EXPECT_EQ(lines, QStringList({"2211001 0.00 4000.00 sys_jzgz", "5602001 3000.00 0.00 sys_jzgz",
                                  "5601001 1000.00 0.00 sys_jzgz"}));
    EXPECT_EQ(window.grid()->item(1, Tgz_zzpz::Amount)->text(), QStringLiteral("1000.00"));
    // Row 2 has no rule, and its amount shows "0".
    EXPECT_EQ(window.grid()->item(2, Tgz_zzpz::Amount)->text(), QStringLiteral("0"));
    picture(&window, QStringLiteral("gz_zzpz"));
}

} // namespace
