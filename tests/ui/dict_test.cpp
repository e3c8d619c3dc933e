/*
 * Drives the summary-phrase, currency, department and project dictionaries and the voucher form's
 * pick lists through their buttons and editors, on a fresh account set. Message boxes are answered
 * and recorded by ScriptedMessages. A WhenShown watcher is set up before the click that opens a
 * modal editor; its callback then works the editor while it is open, and leftOpen() or shown() is
 * checked afterwards. The helpers flatten trees and grids into strings so a whole list can be
 * compared at once, and count() reads table sizes straight from the database. AppContext.FormMode
 * carries a mode into a screen, and PickedCode and PickedName carry the choice back out.
 */
#include "screentest.h"

#include "screentesting.h"

#include "core/context/appcontext.h"
#include "core/context/tdm1.h"
#include "core/db/sql.h"
#include "core/masterdata/currencies.h"
#include "core/masterdata/departments.h"
#include "core/masterdata/projects.h"
#include "core/masterdata/summaries.h"
#include "ui/widgets/messages.h"
#include "ui/app/tmainform.h"
#include "ui/masterdata/tbmzd2.h"
#include "ui/masterdata/tbmzdnew.h"
#include "ui/masterdata/tbmzdnew1.h"
#include "ui/masterdata/txmzd.h"
#include "ui/masterdata/txmzd1.h"
#include "ui/masterdata/txmzd2.h"
#include "ui/masterdata/tzw_wb.h"
#include "ui/masterdata/tzw_wb1.h"
#include "ui/masterdata/tzw_zy.h"
#include "ui/masterdata/tzw_zy1.h"
#include "ui/screens.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>

namespace {

// Walks the tree in pre-order and indents each item by two spaces per ancestor. A phrase under a
// group in a one-column tree becomes "  付差旅费".
QStringList treeRows(QTreeWidget *tree)
{
    QStringList rows;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        int depth = 0;
        // Depth is the number of parents above the item, so top-level items have depth 0.
        for (QTreeWidgetItem *up = (*it)->parent(); up; up = up->parent())
            ++depth;
        QStringList texts;
        for (int column = 0; column < tree->columnCount(); ++column)
            texts << (*it)->text(column);
        // The columns are joined by a space, so a department shows as "0101 财务部".
        rows << QString(depth * 2, u' ') + texts.join(u' ');
    }
    return rows;
}

// Each grid row becomes its cells joined by a space. An empty last cell leaves a trailing space,
// as in "HKD ". Every cell is expected to hold an item.
QStringList gridRows(QTableWidget *grid)
{
    QStringList rows;
    for (int row = 0; row < grid->rowCount(); ++row) {
        QStringList texts;
        for (int column = 0; column < grid->columnCount(); ++column)
            texts << grid->item(row, column)->text();
        rows << texts.join(u' ');
    }
    return rows;
}

// Matches on column 0 only and does not stop at the first match, so with duplicate texts the last
// one becomes current.
void selectItem(QTreeWidget *tree, const QString &text)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if ((*it)->text(0) == text)
            tree->setCurrentItem(*it);
    }
}

} // namespace

// A data module on a fresh account set; messages are scripted.
class DictScreensTest : public SetScreenTest
{
protected:
    // The table name is spliced into the SQL text, so callers pass only fixed table names.
    int count(const QString &table) const
    {
        return Sql::scalar(db(), QStringLiteral("select count(*) from %1").arg(table)).toInt();
    }

    // Each test scripts its answers with answer() before the click that asks, and reads back the
    // texts and captions that were shown.
    ScriptedMessages m_messages;
};

// --- summaries ---

TEST_F(DictScreensTest, SummaryPickerReturnsThePhraseOfTheCurrentRow)
{
    // Parent -1 makes a top-level group. Its returned id becomes the parent of the two phrases
    // below it.
    const int group = Summaries::add(db(), -1, QStringLiteral("费用")).value();
    ASSERT_TRUE(Summaries::add(db(), group, QStringLiteral("付差旅费")));
    // A phrase containing a quote and a percent sign must come back unchanged in the tree and in
    // PickedCode.
    ASSERT_TRUE(Summaries::add(db(), group, QStringLiteral("报'销%")));

    // In FormMode 2, Enter on a row stores its phrase in PickedCode and hides the picker.
    AppContext.FormMode = 2;
    Tzw_zy picker;
    picker.show();
    EXPECT_EQ(treeRows(picker.tree()), QStringList({"费用", "  付差旅费", "  报'销%"}));
    selectItem(picker.tree(), QStringLiteral("报'销%"));
    QTest::keyClick(picker.tree(), Qt::Key_Return);
    EXPECT_EQ(AppContext.PickedCode, QStringLiteral("报'销%"));
    EXPECT_FALSE(picker.isVisible());

    // From the menu, Enter does not pick until 修改 has been used.
    AppContext.FormMode = 1;
    AppContext.PickedCode.clear();
    Tzw_zy maintenance;
    maintenance.show();
    selectItem(maintenance.tree(), QStringLiteral("付差旅费"));
    QTest::keyClick(maintenance.tree(), Qt::Key_Return);
    EXPECT_TRUE(maintenance.isVisible());
    // The editor is cancelled straight away; merely using 修改 is enough for Enter to pick
    // afterwards.
    WhenShown<Tzw_zy1> closeEditor([](Tzw_zy1 *editor) { click(editor->cancelButton()); });
    click(maintenance.button(QStringLiteral("修改")));
    EXPECT_TRUE(closeEditor.shown());
    QTest::keyClick(maintenance.tree(), Qt::Key_Return);
    EXPECT_FALSE(maintenance.isVisible());
    EXPECT_EQ(AppContext.PickedCode, QStringLiteral("付差旅费"));
    // Neither path raises a message box.
    EXPECT_TRUE(m_messages.texts().isEmpty());
}

TEST_F(DictScreensTest, SummaryTreeHasTwoLevelsAndKeepsGroupsWithPhrases)
{
    AppContext.FormMode = 1;
    Tzw_zy screen;
    screen.show();
    // A group on the empty list, then a phrase in it, then a second one through 增加.
    WhenShown<Tzw_zy1> addGroup([](Tzw_zy1 *editor) {
        // The first OK on an empty box must be refused before the typed name is accepted.
        click(editor->okButton()); // empty: refused, stays open
        type(editor->textBox(), QStringLiteral("收入"));
        click(editor->okButton());
    });
    // 增加同级 on an empty tree creates a top-level group.
    click(screen.button(QStringLiteral("增加同级")));
    EXPECT_FALSE(addGroup.leftOpen());
    EXPECT_EQ(m_messages.texts(), QStringList{QStringLiteral("请输入摘要")});
    // addButton saves the phrase and clears the box for the next one; OK saves the last phrase and
    // closes the editor.
    WhenShown<Tzw_zy1> addPhrases([](Tzw_zy1 *editor) {
        type(editor->textBox(), QStringLiteral("收货款"));
        click(editor->addButton());
        EXPECT_TRUE(editor->textBox()->text().isEmpty());
        type(editor->textBox(), QStringLiteral("收利息"));
        click(editor->okButton());
    });
    click(screen.button(QStringLiteral("增加下级")));
    EXPECT_FALSE(addPhrases.leftOpen());
    EXPECT_EQ(treeRows(screen.tree()), QStringList({"收入", "  收货款", "  收利息"}));
    // The most recently added phrase becomes the current item.
    EXPECT_EQ(screen.tree()->currentItem()->text(0), QStringLiteral("收利息"));

    m_messages.clear();
    // The current item is a phrase at level 2, so adding below it is refused. Deleting the group
    // is then refused because it still holds phrases.
    click(screen.button(QStringLiteral("增加下级")));
    selectItem(screen.tree(), QStringLiteral("收入"));
    click(screen.button(QStringLiteral("删除")));
    ASSERT_EQ(m_messages.messages().size(), 2);
    EXPECT_EQ(m_messages.messages().at(0).text, QStringLiteral("摘要最多2级。"));
    EXPECT_EQ(m_messages.messages().at(0).caption, QStringLiteral("提示"));
    EXPECT_EQ(m_messages.messages().at(1).text,
              QStringLiteral("此节点是分类不能删除，请先删除分类里的数据。"));
    // Both refusals leave the group and its two phrases in the table.
    EXPECT_EQ(count(QStringLiteral("account_zy")), 3);

    // Deleting a phrase asks first; Cancel keeps it.
    m_messages.clear();
    selectItem(screen.tree(), QStringLiteral("收货款"));
    // The first confirmation is answered with Cancel and the second with OK, so the same question
    // appears twice and only the second click removes the phrase.
    m_messages.answer(false);
    click(screen.button(QStringLiteral("删除")));
    m_messages.answer(true);
    click(screen.button(QStringLiteral("删除")));
    EXPECT_EQ(m_messages.texts(),
              QStringList(2, QStringLiteral("数据删除后不可恢复，确认要删除？")));
    EXPECT_EQ(treeRows(screen.tree()), QStringList({"收入", "  收利息"}));
    // After the removal, the remaining phrase becomes current.
    EXPECT_EQ(screen.tree()->currentItem()->text(0), QStringLiteral("收利息"));

    // 收敛 collapses the top-level group and 展开 expands it again.
    click(screen.button(QStringLiteral("收敛")));
    EXPECT_FALSE(screen.tree()->topLevelItem(0)->isExpanded());
    click(screen.button(QStringLiteral("展开")));
    EXPECT_TRUE(screen.tree()->topLevelItem(0)->isExpanded());
}

// --- currencies ---

TEST_F(DictScreensTest, CurrencyListAddsEditsAndKeepsCurrenciesInUse)
{
    Tzw_wb screen;
    screen.show();
    // Adds USD with a rate of 6.8.
    WhenShown<Tzw_wb1> addUsd([](Tzw_wb1 *editor) {
        type(editor->nameBox(), QStringLiteral("USD"));
        type(editor->rateBox(), QStringLiteral("6.8"));
        click(editor->okButton());
    });
    click(screen.addButton());
    // The first OK hits the duplicate name, shows the message and keeps the editor open. The
    // retyped HKD is then saved.
    WhenShown<Tzw_wb1> addDuplicate([](Tzw_wb1 *editor) {
        type(editor->nameBox(), QStringLiteral("USD"));
        click(editor->okButton());
        retype(editor->nameBox(), QStringLiteral("HKD"));
        click(editor->okButton()); // an empty rate is 0
    });
    click(screen.addButton());
    EXPECT_FALSE(addDuplicate.leftOpen());
    EXPECT_EQ(m_messages.texts(), QStringList{QStringLiteral("币种名称重复,请重新输入。")});
    EXPECT_EQ(m_messages.messages().at(0).caption, QStringLiteral("提示"));
    // HKD lists before USD even though it was added later. Its empty rate leaves the rate cell
    // blank.
    EXPECT_EQ(gridRows(screen.grid()), QStringList({"HKD ", "USD 6.8"}));
    // The newly added currency becomes the current row.
    EXPECT_EQ(screen.currentName(), QStringLiteral("HKD"));

    screen.selectName(QStringLiteral("USD"));
    WhenShown<Tzw_wb1> rename([](Tzw_wb1 *editor) {
        // The editor opens filled with the selected row's name and rate.
        EXPECT_EQ(editor->nameBox()->text(), QStringLiteral("USD"));
        EXPECT_EQ(editor->rateBox()->text(), QStringLiteral("6.8"));
        retype(editor->rateBox(), QStringLiteral("0.125"));
        click(editor->okButton());
    });
    click(screen.editButton());
    // The grid shows 0.125 without its leading zero.
    EXPECT_EQ(gridRows(screen.grid()), QStringList({"HKD ", "USD .125"}));

    // Marking account 1002001 as a USD foreign-currency account makes USD count as used, so its
    // deletion is refused without a question.
    Sql::exec(db(), QStringLiteral(
                        "update iteminfo set wbhs = 1, wbmc = 'USD' where itembm = '1002001'"));
    m_messages.clear();
    click(screen.deleteButton());
    EXPECT_EQ(m_messages.texts(), QStringList{QStringLiteral("已使用不能删除。")});
    screen.selectName(QStringLiteral("HKD"));
    // HKD is not used anywhere, so it asks 确实要删除吗? under the caption 确认信息, and the answer OK
    // removes it.
    m_messages.answer(true);
    click(screen.deleteButton());
    EXPECT_EQ(m_messages.messages().last().caption, QStringLiteral("确认信息"));
    EXPECT_EQ(m_messages.messages().last().text, QStringLiteral("确实要删除吗?"));
    EXPECT_EQ(gridRows(screen.grid()), QStringList{"USD .125"});
}

// --- departments ---

TEST_F(DictScreensTest, DepartmentTreeAddsSiblingsAndChildrenUpToThreeLevels)
{
    Tbmzdnew screen;
    screen.show();
    // The editor is tried three times before it accepts: with nothing typed, with a one-digit
    // segment and with no name. Each level's segment must be two digits.
    WhenShown<Tbmzdnew1> first([](Tbmzdnew1 *editor) {
        EXPECT_FALSE(editor->parentBox()->isVisible()) << "no parent at the top";
        click(editor->okButton()); // nothing typed
        type(editor->segmentBox(), QStringLiteral("1"));
        type(editor->nameBox(), QStringLiteral("总部"));
        click(editor->okButton()); // one digit
        retype(editor->segmentBox(), QStringLiteral("01"));
        editor->nameBox()->clear();
        click(editor->okButton()); // no name
        type(editor->nameBox(), QStringLiteral("总部"));
        click(editor->okButton());
    });
    click(screen.button(QStringLiteral("增加同级")));
    EXPECT_FALSE(first.leftOpen());
    EXPECT_EQ(m_messages.texts(),
              QStringList({"每级编码长度为2位", "每级编码长度为2位", "请输入部门名称"}));

    // Under 01, the editor shows the parent code.
    WhenShown<Tbmzdnew1> children([](Tbmzdnew1 *editor) {
        EXPECT_TRUE(editor->parentBox()->isVisible());
        EXPECT_EQ(editor->parentBox()->text(), QStringLiteral("01"));
        type(editor->segmentBox(), QStringLiteral("01"));
        type(editor->nameBox(), QStringLiteral("财务部"));
        // saveAndAddButton saves 0101 and keeps the editor open on the same parent. The repeated
        // segment 01 is refused, and 02 is then saved as 0102.
        click(editor->saveAndAddButton());
        EXPECT_EQ(editor->parentBox()->text(), QStringLiteral("01")) << "a sibling of 0101";
        type(editor->segmentBox(), QStringLiteral("01"));
        type(editor->nameBox(), QStringLiteral("重复"));
        click(editor->okButton());
        retype(editor->segmentBox(), QStringLiteral("02"));
        retype(editor->nameBox(), QStringLiteral("销售部"));
        click(editor->okButton());
    });
    m_messages.clear();
    click(screen.button(QStringLiteral("增加下级")));
    EXPECT_FALSE(children.leftOpen());
    EXPECT_EQ(m_messages.texts(), QStringList{"编码已经被使用"});
    // The last department saved becomes current.
    EXPECT_EQ(screen.currentCode(), QStringLiteral("0102"));

    // Adding below 0102 gives the third-level code 010201.
    WhenShown<Tbmzdnew1> third([](Tbmzdnew1 *editor) {
        type(editor->segmentBox(), QStringLiteral("01"));
        type(editor->nameBox(), QStringLiteral("华东组"));
        click(editor->okButton());
    });
    click(screen.button(QStringLiteral("增加下级")));
    EXPECT_EQ(treeRows(screen.tree()),
              QStringList({"01 总部", "  0101 财务部", "  0102 销售部", "    010201 华东组"}));
    // toInt() turns the stored parent 0102 into the number 102.
    EXPECT_EQ(
        Sql::scalar(db(), QStringLiteral("select parent from bmbm where bmbm = '010201'")).toInt(),
        102);

    // The current item is at level 3, so adding below it is refused and nothing is inserted: the
    // table keeps its 4 departments.
    m_messages.clear();
    click(screen.button(QStringLiteral("增加下级")));
    EXPECT_EQ(m_messages.texts(), QStringList{"代码最多3级。"});
    EXPECT_EQ(m_messages.messages().at(0).caption, QStringLiteral("提示"));
    EXPECT_EQ(count(QStringLiteral("bmbm")), 4);
}

TEST_F(DictScreensTest, DepartmentEditorLocksUsedCodesAndWalksTheList)
{
    // Builds 01 with children 0101 and 0102, and a top-level 02. Each name is "部门" followed by its
    // code.
    for (const char *code : {"01", "0101", "0102", "02"}) {
        const QString text = QString::fromUtf8(code);
        ASSERT_TRUE(Departments::add(db(), text, QStringLiteral("部门") + text));
    }
    // A voucher line naming department 0101 makes that code count as used.
    Sql::exec(db(), QStringLiteral("insert into account (kjnf, kjyf, pzbh, pzfl, itembm, bmbm) "
                                   "values (2008, 3, 1, 1, '6602', '0101')"));
    Tbmzdnew screen;
    screen.show();
    screen.selectCode(QStringLiteral("0101"));
    // The callback captures this so it can script answers in the middle of the walk. The unchanged
    // step asks nothing; the 09 edit is discarded with Cancel; the rename of 02 is saved on the
    // way back, giving two questions in all.
    WhenShown<Tbmzdnew1> walk([this](Tbmzdnew1 *editor) {
        EXPECT_FALSE(editor->segmentBox()->isEnabled()) << "0101 is on a voucher line";
        EXPECT_EQ(editor->nameBox()->text(), QStringLiteral("部门0101"));
        click(editor->nextButton()); // nothing changed: no question
        EXPECT_EQ(editor->code(), QStringLiteral("0102"));
        EXPECT_TRUE(editor->segmentBox()->isEnabled());
        retype(editor->segmentBox(), QStringLiteral("09"));
        m_messages.answer(false); // 已修改,是否保存？ Cancel: discarded
        click(editor->nextButton());
        EXPECT_EQ(editor->code(), QStringLiteral("02"));
        retype(editor->nameBox(), QStringLiteral("分厂"));
        m_messages.answer(true);
        click(editor->previousButton());
        EXPECT_EQ(editor->code(), QStringLiteral("0102"));
        click(editor->cancelButton());
    });
    // The edit button is labelled "修 改", with a space, and is clicked with FormMode set to 3.
    AppContext.FormMode = 3;
    click(screen.button(QStringLiteral("修 改")));
    EXPECT_TRUE(walk.shown());
    EXPECT_EQ(m_messages.texts(), QStringList(2, QStringLiteral("已修改,是否保存？")));
    EXPECT_EQ(treeRows(screen.tree()),
              QStringList({"01 部门01", "  0101 部门0101", "  0102 部门0102", "02 分厂"}));

    EXPECT_EQ(screen.currentCode(), QStringLiteral("02")) << "the department last saved";

    m_messages.clear();
    // 0101 is on a voucher line, so it cannot take children.
    screen.selectCode(QStringLiteral("0101"));
    click(screen.button(QStringLiteral("增加下级")));
    EXPECT_EQ(m_messages.texts(), QStringList{"编码已用不能增加下级。"});
}

TEST_F(DictScreensTest, DepartmentDeletionTellsWhatUsesIt)
{
    // 01 has the child 0101, and 02 and 03 stand alone.
    for (const char *code : {"01", "0101", "02", "03"})
        ASSERT_TRUE(Departments::add(db(), QString::fromUtf8(code), QStringLiteral("部门")));
    // A depreciation row naming department 02 makes 02 count as used.
    Sql::exec(db(), QStringLiteral(
                        "insert into gdzc_zjlist (gzbh, yue, bmbm) values ('0001', 24099, '02')"));
    Tbmzdnew screen;
    screen.show();
    // 01 has a child and 02 is used, so both are refused before any confirmation; that is why no
    // answer is scripted for them.
    for (const char *code : {"01", "02"}) {
        screen.selectCode(QString::fromUtf8(code));
        click(screen.button(QStringLiteral("删 除")));
    }
    screen.selectCode(QStringLiteral("03"));
    m_messages.answer(true);
    click(screen.button(QStringLiteral("删 除")));
    // The texts keep the spaces the screen pads them with.
    EXPECT_EQ(m_messages.texts(), QStringList({"     不能删除汇总编码。", "折旧已使用不能删除。  ",
                                               "     确认要删除？   "}));
    EXPECT_EQ(treeRows(screen.tree()), QStringList({"01 部门", "  0101 部门", "02 部门"}));
}

// --- projects ---

TEST_F(DictScreensTest, ProjectListReturnsTheCurrentProjectAndKeepsUsedOnes)
{
    Txmzd screen;
    screen.show();
    // The code box holds at most two characters, so "123" ends up as "12".
    WhenShown<Txmzd1> add([](Txmzd1 *editor) {
        type(editor->codeBox(), QStringLiteral("123"));
        EXPECT_EQ(editor->codeBox()->text(), QStringLiteral("12"))
            << "three characters cannot be typed";
        type(editor->nameBox(), QStringLiteral("甲'工程%"));
        click(editor->okButton());
    });
    click(screen.addButton());
    // The first OK on the duplicate code 12 is refused. The retyped code A is saved with an empty
    // name.
    WhenShown<Txmzd1> duplicate([](Txmzd1 *editor) {
        type(editor->codeBox(), QStringLiteral("12"));
        click(editor->okButton());
        retype(editor->codeBox(), QStringLiteral("A"));
        click(editor->okButton());
    });
    click(screen.addButton());
    EXPECT_EQ(m_messages.texts(), QStringList{"编码重复,请重新输入。"});
    EXPECT_EQ(gridRows(screen.grid()), QStringList({"12 甲'工程%", "A "}));

    // A voucher line naming project 12 makes it count as used.
    Sql::exec(db(), QStringLiteral("insert into account (kjnf, kjyf, pzbh, pzfl, itembm, xmbm) "
                                   "values (2008, 3, 1, 1, '5001', '12')"));
    screen.selectCode(QStringLiteral("12"));
    WhenShown<Txmzd1> edit([](Txmzd1 *editor) {
        EXPECT_TRUE(editor->codeBox()->isReadOnly()) << "voucher lines name it";
        retype(editor->nameBox(), QStringLiteral("甲工程"));
        click(editor->okButton());
    });
    // Emitting the signal opens the editor without a real mouse event.
    emit screen.grid()->cellDoubleClicked(0, 1);
    EXPECT_TRUE(edit.shown());
    m_messages.clear();
    click(screen.deleteButton());
    EXPECT_EQ(m_messages.texts(), QStringList{"已使用不能删除。"});

    // Closing the list hands the current project back in PickedCode and PickedName, the latter
    // with the name as renamed.
    click(screen.closeButton());
    EXPECT_EQ(AppContext.PickedCode, QStringLiteral("12"));
    EXPECT_EQ(AppContext.PickedName, QStringLiteral("甲工程"));
    EXPECT_FALSE(screen.isVisible());
}

// The list keeps its place: a cancelled editor leaves the row current, and the row below (or,
// for the last row, the one above) takes the place of a removed one.
TEST_F(DictScreensTest, ProjectListKeepsItsPlaceAfterTheEditorAndARemoval)
{
    for (const QString &code : {QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03")})
        ASSERT_TRUE(Projects::save(db(), code, QStringLiteral("工程") + code, QString()));
    Txmzd screen;
    screen.show();
    screen.selectCode(QStringLiteral("02"));
    // A cancelled editor leaves 02 current.
    WhenShown<Txmzd1> cancel([](Txmzd1 *editor) { click(editor->cancelButton()); });
    click(screen.addButton());
    EXPECT_TRUE(cancel.shown());
    EXPECT_EQ(screen.currentCode(), QStringLiteral("02"));

    // Cancel on the confirmation keeps the row.
    m_messages.answer(false);
    click(screen.deleteButton());
    EXPECT_EQ(gridRows(screen.grid()).size(), 3) << "not confirmed";
    m_messages.answer(true);
    // Removing 02 moves the current row to the one below it, 03.
    click(screen.deleteButton());
    EXPECT_EQ(gridRows(screen.grid()), QStringList({"01 工程01", "03 工程03"}));
    EXPECT_EQ(screen.currentCode(), QStringLiteral("03"));
    m_messages.answer(true);
    // 03 is the last row, so removing it moves the current row up to 01.
    click(screen.deleteButton());
    EXPECT_EQ(screen.currentCode(), QStringLiteral("01"));
}

// --- the voucher form's pick lists ---

TEST_F(DictScreensTest, PickListsOfferLeafDepartmentsAndAllProjects)
{
    // 01 has the child 0101, so the leaves are 0101 and 02.
    const std::pair<const char *, const char *> departmentRows[] = {
        {"01", "总部"}, {"0101", "财务部"}, {"02", "分厂"}};
    for (const auto &[code, name] : departmentRows)
        ASSERT_TRUE(Departments::add(db(), QString::fromUtf8(code), QString::fromUtf8(name)));
    ASSERT_TRUE(Projects::save(db(), QStringLiteral("P1"), QStringLiteral("甲工程")));
    ASSERT_TRUE(Projects::save(db(), QStringLiteral("P2"), QStringLiteral("乙工程")));

    // PickedCode preselects the entry whose code matches.
    AppContext.PickedCode = QStringLiteral("02"); // the line's department
    Tbmzd2 departments;
    QStringList names;
    for (int i = 0; i < departments.list()->count(); ++i)
        names << departments.list()->itemText(i);
    // The list holds the leaf names followed by one empty entry.
    EXPECT_EQ(names, QStringList({"财务部", "分厂", ""}));
    EXPECT_EQ(departments.list()->currentText(), QStringLiteral("分厂"));
    departments.show();
    // Index 0 is 财务部, so Enter hands back code 0101 with its name.
    departments.list()->setCurrentIndex(0);
    QTest::keyClick(departments.list(), Qt::Key_Return);
    EXPECT_FALSE(departments.isVisible());
    EXPECT_EQ(AppContext.PickedCode, QStringLiteral("0101"));
    EXPECT_EQ(AppContext.PickedName, QStringLiteral("财务部"));

    AppContext.PickedCode = QStringLiteral("P2");
    Txmzd2 projects;
    // Two projects plus the trailing empty entry.
    EXPECT_EQ(projects.list()->count(), 3);
    EXPECT_EQ(projects.list()->currentText(), QStringLiteral("乙工程"));
    projects.show();
    projects.list()->setCurrentIndex(2); // the empty entry removes the project
    click(projects.okButton());
    EXPECT_EQ(AppContext.PickedCode, QString());
    EXPECT_EQ(AppContext.PickedName, QString());
}

// registerScreens ties the main form's menu actions to the dictionary screens. Each watcher closes
// its screen in a different way.
TEST_F(DictScreensTest, MenuEntriesOpenTheDictionaries)
{
    Tmainform main;
    registerScreens(main);
    WhenShown<Tzw_zy> summaries([](Tzw_zy *dialog) { dialog->reject(); });
    main.action(QStringLiteral("MenuItem17"))->trigger();
    EXPECT_TRUE(summaries.shown());
    // Opening the summaries from the menu sets FormMode 1.
    EXPECT_EQ(AppContext.FormMode, 1);
    WhenShown<Tzw_wb> currencies([](Tzw_wb *dialog) { click(dialog->closeButton()); });
    main.action(QStringLiteral("MenuItem19"))->trigger();
    EXPECT_TRUE(currencies.shown());
    WhenShown<Tbmzdnew> departments(
        [](Tbmzdnew *dialog) { click(dialog->button(QStringLiteral("返回"))); });
    main.action(QStringLiteral("MenuItem21"))->trigger();
    EXPECT_TRUE(departments.shown());
    WhenShown<Txmzd> projects([](Txmzd *dialog) { click(dialog->closeButton()); });
    main.action(QStringLiteral("MenuItem22"))->trigger();
    EXPECT_TRUE(projects.shown());
    // None of the three screens may still be open after its watcher ran.
    EXPECT_FALSE(currencies.leftOpen() || departments.leftOpen() || projects.leftOpen());
}
