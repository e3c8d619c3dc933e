// The chart of accounts screens: the maintenance screen and picker, the account editor and the
// printable list.

#include "clirun.h"
#include "screentest.h"

#include "screentesting.h"

#include "core/context/appcontext.h"
#include "core/context/tdm1.h"
#include "core/db/money.h"
#include "core/db/sql.h"
#include "report/reportexport.h"
#include "ui/widgets/messages.h"
#include "ui/app/tmainform.h"
#include "ui/ledger/tprintform.h"
#include "ui/masterdata/tkmzddy.h"
#include "ui/masterdata/tzw_kmzd.h"
#include "ui/masterdata/tzw_kmzd1.h"
#include "ui/screens.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QSpinBox>
#include <QFile>
#include <QTemporaryDir>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>

namespace {

// The codes of the tree, depth first, and whether each child sits under its parent's code.
void walk(const QTreeWidgetItem *item, QStringList &codes, bool &nested)
{
    // Children are visited in display order and each is recorded before its own subtree, so the
    // list comes out depth first. The flag is only ever cleared, never set, so one child anywhere
    // whose code does not begin with its parent's code leaves it false; callers must start it at
    // true.
    for (int i = 0; i < item->childCount(); ++i) {
        const QTreeWidgetItem *child = item->child(i);
        nested = nested && child->text(0).startsWith(item->text(0));
        codes << child->text(0);
        walk(child, codes, nested);
    }
}

} // namespace

// A fresh account set in March 2024 with levels 4-3-2-2-2-2, its administrator logged in;
// messages are scripted.
class ChartScreensTest : public SetScreenTest
{
protected:
    // The periods are set before login so the session opens on March 2024. The year update gives
    // every balance row kjnf 2024, which the tests below rely on when they count balance rows for
    // that year.
    void SetUp() override
    {
        SetScreenTest::SetUp();
        setPeriods(2024, 1, 2024, 3);
        Sql::exec(db(), QStringLiteral("update account_ye set kjnf=2024"));
        logIn(QStringLiteral("管理员"));
    }
    // Reads the first column of the first row; a null or non-numeric result becomes 0 through
    // QVariant::toInt.
    int count(const QString &statement) const { return Sql::scalar(db(), statement).toInt(); }

    // The chart screen shown as it would be by its callers, on the tab and account given.
    std::unique_ptr<Tzw_kmzd> openChart(int mode, int category = 1, const QString &code = {})
    {
        // The mode reaches the screen through the shared AppContext, so it is set before the
        // screen is built and shown.
        AppContext.FormMode = mode;
        auto chart = std::make_unique<Tzw_kmzd>();
        chart->show();
        chart->setCategory(category);
        // An empty code keeps the screen's own first selection. A failed selection is only an
        // EXPECT, so the screen is still returned and the test goes on.
        if (!code.isEmpty()) {
            EXPECT_TRUE(chart->selectCode(code)) << code.toStdString();
        }
        return chart;
    }

    // Records the caption and text of each message shown and hands out the answers queued with
    // answer(), in order.
    ScriptedMessages m_messages;
};

TEST_F(ChartScreensTest, EachTabShowsItsCategoryAsATreeSortedByCode)
{
    auto chart = openChart(Tzw_kmzd::Maintain);
    ASSERT_EQ(chart->tabs()->count(), 5);
    // Tab index i holds category i + 1, so setting index 0 must give category 1.
    for (int category = 1; category <= 5; ++category) {
        chart->tabs()->setCurrentIndex(category - 1);
        EXPECT_EQ(chart->category(), category);
        QStringList codes;
        bool nested = true;
        walk(chart->tree()->invisibleRootItem(), codes, nested);
        QStringList expected;
        // The tree is right only if its depth-first order equals the plain sort by code. That
        // holds because every child code extends its parent's code: 1002 sorts just before
        // 1002001, and 1002001 before 1002002.
        QSqlQuery rows = Sql::exec(db(),
                                   QStringLiteral("select itembm from iteminfo where zl=? "
                                                  "order by itembm"),
                                   {category});
        while (rows.next())
            expected << rows.value(0).toString();
        // Without this check, an empty tab with an empty query would compare equal and pass.
        EXPECT_FALSE(codes.isEmpty());
        EXPECT_EQ(codes, expected) << "tab " << category;
        EXPECT_TRUE(nested);
    }
    chart->tabs()->setCurrentIndex(0);
    // Selecting the code also makes it the tree's current item, so its parent and name column can
    // be read straight from the tree.
    ASSERT_TRUE(chart->selectCode(QStringLiteral("1002001")));
    EXPECT_EQ(chart->tree()->currentItem()->parent()->text(0), QStringLiteral("1002"));
    EXPECT_EQ(chart->tree()->currentItem()->text(1), QStringLiteral("基本户"));
}

TEST_F(ChartScreensTest, EachPickerModeReturnsTheRightAccount)
{
    // The picked values start out non-empty, so the checks below can tell that showing the picker
    // clears them.
    AppContext.PickedCode = QStringLiteral("旧值");
    AppContext.PickedName = QStringLiteral("旧值");
    {
        // Pick any account: Enter on a parent picks it.
        auto chart = openChart(Tzw_kmzd::PickAny, 1, QStringLiteral("1002"));
        EXPECT_EQ(AppContext.PickedCode, QString()) << "cleared when shown";
        EXPECT_EQ(AppContext.PickedName, QString());
        QTest::keyClick(chart->tree(), Qt::Key_Return);
        EXPECT_FALSE(chart->isVisible());
        EXPECT_EQ(chart->result(), QDialog::Accepted);
        EXPECT_EQ(AppContext.PickedCode, QStringLiteral("1002"));
        EXPECT_EQ(AppContext.PickedName, QStringLiteral("银行存款"));
    }
    {
        // Pick a leaf: Enter and double-click on a parent do nothing, on a leaf they pick.
        auto chart = openChart(Tzw_kmzd::PickLeaf, 2, QStringLiteral("2221"));
        QTest::keyClick(chart->tree(), Qt::Key_Return);
        // The signal is emitted directly rather than simulated with the mouse; the slot receives
        // the same item and column.
        emit chart->tree()->itemDoubleClicked(chart->tree()->currentItem(), 0);
        EXPECT_TRUE(chart->isVisible());
        EXPECT_EQ(AppContext.PickedCode, QString());
        ASSERT_TRUE(chart->selectCode(QStringLiteral("2221001")));
        emit chart->tree()->itemDoubleClicked(chart->tree()->currentItem(), 0);
        EXPECT_FALSE(chart->isVisible());
        EXPECT_EQ(AppContext.PickedCode, QStringLiteral("2221001"));
        EXPECT_EQ(AppContext.PickedName, QStringLiteral("应交增值税"));
    }
    {
        // 确定 takes the current account in every mode; 取消 picks nothing.
        auto chart = openChart(Tzw_kmzd::PickLeaf, 5, QStringLiteral("5001"));
        click(chart->okButton());
        EXPECT_EQ(AppContext.PickedCode, QStringLiteral("5001"));
        // Reassigning the pointer destroys the previous picker before the next one is shown.
        chart = openChart(Tzw_kmzd::PickAny, 1, QStringLiteral("1001"));
        click(chart->cancelButton());
        EXPECT_FALSE(chart->isVisible());
        EXPECT_EQ(AppContext.PickedCode, QString());
    }
    {
        // In maintenance Enter opens the editor on the account.
        auto chart = openChart(Tzw_kmzd::Maintain, 1, QStringLiteral("1002001"));
        // The handler runs on the editor once it shows, inside the key click below. shown() then
        // reports that it ran, and leftOpen() reports whether the editor was still open
        // afterwards.
        WhenShown<Tzw_kmzd1> editor([](Tzw_kmzd1 *dialog) {
            EXPECT_FALSE(dialog->isNewAccount());
            // With levels 4-3, the code 1002001 splits into the four-digit parent 1002 and the
            // three-digit segment 001.
            EXPECT_EQ(dialog->parentCodeBox()->text(), QStringLiteral("1002"));
            EXPECT_EQ(dialog->segmentBox()->text(), QStringLiteral("001"));
            EXPECT_EQ(dialog->nameBox()->text(), QStringLiteral("基本户"));
            click(dialog->cancelButton());
        });
        QTest::keyClick(chart->tree(), Qt::Key_Return);
        EXPECT_TRUE(editor.shown());
        EXPECT_FALSE(editor.leftOpen());
        EXPECT_TRUE(chart->isVisible());
        EXPECT_EQ(AppContext.PickedCode, QString());
    }
}

TEST_F(ChartScreensTest, TheMenuEntryOpensTheChartForMaintenance)
{
    Tmainform main;
    registerScreens(main);
    WhenShown<Tzw_kmzd> chart([](Tzw_kmzd *dialog) {
        EXPECT_EQ(dialog->mode(), Tzw_kmzd::Maintain);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("科目字典维护"));
        click(dialog->cancelButton());
    });
    main.action(QStringLiteral("MenuItem18"))->trigger();
    EXPECT_TRUE(chart.shown());
    EXPECT_FALSE(chart.leftOpen());
}

TEST_F(ChartScreensTest, TheEditorAddsSiblingsAndRefusesBadInput)
{
    // 1002001 and 1002002 already exist, so adding a sibling of 1002002 proposes segment 003. New
    // accounts default to the debit side, and the currency list stays disabled until
    // foreign-currency accounting is ticked.
    auto chart = openChart(Tzw_kmzd::Maintain, 1, QStringLiteral("1002002"));
    WhenShown<Tzw_kmzd1> editor([&](Tzw_kmzd1 *dialog) {
        EXPECT_TRUE(dialog->isNewAccount());
        EXPECT_TRUE(dialog->parentCodeBox()->isVisible());
        EXPECT_EQ(dialog->parentCodeBox()->text(), QStringLiteral("1002"));
        EXPECT_EQ(dialog->segmentBox()->text(), QStringLiteral("003"));
        EXPECT_TRUE(dialog->debitButton()->isChecked());
        EXPECT_FALSE(dialog->currencyList()->isEnabled());

        // Each refusal warns, keeps the editor open and writes nothing.
        click(dialog->okButton());
        retype(dialog->nameBox(), QStringLiteral("招商银行"));
        retype(dialog->segmentBox(), QStringLiteral("3"));
        click(dialog->okButton());
        retype(dialog->segmentBox(), QStringLiteral("00a"));
        click(dialog->okButton());
        retype(dialog->segmentBox(), QStringLiteral("002"));
        click(dialog->okButton());
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->focusWidget(), dialog->segmentBox());

        // 继续增加同级科目 saves and proposes the next code.
        retype(dialog->segmentBox(), QStringLiteral("003"));
        // Ticking foreign currency is what enables the currency list; the saved account then has
        // wbhs 1.
        click(dialog->foreignBox());
        EXPECT_TRUE(dialog->currencyList()->isEnabled());
        // Saving 003 moves the proposal to 004 and resets the name and the foreign-currency box.
        click(dialog->continueButton());
        EXPECT_TRUE(dialog->isNewAccount());
        EXPECT_EQ(dialog->segmentBox()->text(), QStringLiteral("004"));
        EXPECT_EQ(dialog->nameBox()->text(), QString());
        EXPECT_FALSE(dialog->foreignBox()->isChecked());

        // Leaving with a new account asks; 取消 there discards it.
        retype(dialog->nameBox(), QStringLiteral("不要"));
        // The answer is queued before the click that asks, so the save question is answered false
        // and the unsaved 004 is dropped rather than written.
        m_messages.answer(false);
        click(dialog->previousButton());
        EXPECT_FALSE(dialog->isNewAccount());
        EXPECT_EQ(dialog->segmentBox()->text(), QStringLiteral("003"));
        EXPECT_EQ(dialog->nameBox()->text(), QStringLiteral("招商银行"));
        click(dialog->previousButton());
        EXPECT_EQ(dialog->segmentBox()->text(), QStringLiteral("002"));
        // From 002, the first step reaches 003 and the second reaches the first-level account
        // 1012. A first-level account has no parent, so the parent box is hidden and the segment
        // box holds the whole code.
        click(dialog->nextButton());
        click(dialog->nextButton()); // the last of the tab's bank accounts, then 1012
        EXPECT_EQ(dialog->parentCodeBox()->isVisible(), false);
        EXPECT_EQ(dialog->segmentBox()->text(), QStringLiteral("1012"));
        click(dialog->cancelButton());
    });
    click(chart->addSiblingButton());
    ASSERT_TRUE(editor.shown());
    EXPECT_FALSE(editor.leftOpen());

    // Exactly one save question was asked, for the unsaved 004.
    EXPECT_EQ(m_messages.texts(),
              QStringList({QStringLiteral("请输入科目名称"), QStringLiteral("科目编码的长度有错误"),
                           QStringLiteral("科目编码的长度有错误"), QStringLiteral("科目已经被使用"),
                           Tzw_kmzd1::AskSave}));
    // The four rows are 1002, 1002001, 1002002 and 1002003; 1002004 was never written. The new
    // account also gets its balance row for 2024.
    EXPECT_EQ(count(QStringLiteral("select count(*) from iteminfo where itembm like '1002%'")), 4);
    EXPECT_EQ(count(QStringLiteral("select wbhs from iteminfo where itembm='1002003'")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from account_ye where itembm='1002003' and "
                                   "kjnf=2024")),
              1);
    // The editor ended on 1012, but the chart selects the account that was saved.
    EXPECT_EQ(chart->currentAccount()->itembm, QStringLiteral("1002003"));
}

TEST_F(ChartScreensTest, EditingAParentDropsItsErpCodeAndUsedCodesStayFixed)
{
    // The ERP code on the parent shows that editing a parent clears it. The voucher line in March
    // makes 1002001 a used account.
    Sql::exec(db(), QStringLiteral("update iteminfo set erpKmcode='9002' where itembm='1002'"));
    Sql::exec(db(), QStringLiteral("insert into account (kjnf,kjyf,pzbh,pzfl,itembm,jfje) values "
                                   "(2024,3,1,1,'1002001',5)"));
    auto chart = openChart(Tzw_kmzd::Maintain, 1, QStringLiteral("1002"));
    WhenShown<Tzw_kmzd1> parentEditor([](Tzw_kmzd1 *dialog) {
        // For a parent, both the segment and the ERP code are locked, and the ERP code shows
        // empty. Pressing OK then writes the empty value back to the database.
        EXPECT_FALSE(dialog->segmentBox()->isEnabled());
        EXPECT_FALSE(dialog->erpBox()->isEnabled());
        EXPECT_EQ(dialog->erpBox()->text(), QString());
        click(dialog->okButton());
    });
    click(chart->editButton());
    EXPECT_FALSE(parentEditor.leftOpen());
    EXPECT_EQ(
        Sql::scalar(db(), QStringLiteral("select erpKmcode from iteminfo where itembm='1002'"))
            .toString(),
        QString());

    ASSERT_TRUE(chart->selectCode(QStringLiteral("1002001")));
    WhenShown<Tzw_kmzd1> usedEditor([](Tzw_kmzd1 *dialog) {
        // Once an account has voucher lines its code cannot change, but its ERP code can, and
        // focus starts on the name.
        EXPECT_FALSE(dialog->segmentBox()->isEnabled()) << "the account has voucher lines";
        EXPECT_TRUE(dialog->erpBox()->isEnabled());
        EXPECT_EQ(dialog->focusWidget(), dialog->nameBox());
        retype(dialog->erpBox(), QStringLiteral("9003"));
        click(dialog->okButton());
    });
    click(chart->editButton());
    EXPECT_FALSE(usedEditor.leftOpen());
    EXPECT_EQ(Sql::scalar(db(), QStringLiteral("select erpKmcode from iteminfo where "
                                               "itembm='1002001'"))
                  .toString(),
              QStringLiteral("9003"));
}

TEST_F(ChartScreensTest, ASubAccountUnderAUsedAccountTakesItsVoucherLines)
{
    // 1001 gets a voucher line and a March debit balance of 5, so it is a used first-level
    // account.
    Sql::exec(db(), QStringLiteral("insert into account (kjnf,kjyf,pzbh,pzfl,itembm,jfje) values "
                                   "(2024,3,1,1,'1001',5)"));
    Sql::exec(db(), QStringLiteral("update account_ye set jf3=5 where itembm='1001'"));
    auto chart = openChart(Tzw_kmzd::Maintain, 1, QStringLiteral("1001"));

    // Declining either question stops before the editor.
    m_messages.answer(true);
    m_messages.answer(false);
    click(chart->addChildButton());
    EXPECT_EQ(m_messages.texts(), QStringList({ChartOfAccounts::UsedParentWarning,
                                               ChartOfAccounts::UsedParentQuestion}));

    m_messages.clear();
    m_messages.answer(true);
    m_messages.answer(true);
    // With both questions answered yes, the first child of 1001 is proposed as segment 001.
    WhenShown<Tzw_kmzd1> editor([](Tzw_kmzd1 *dialog) {
        EXPECT_EQ(dialog->parentCodeBox()->text(), QStringLiteral("1001"));
        EXPECT_EQ(dialog->segmentBox()->text(), QStringLiteral("001"));
        retype(dialog->nameBox(), QStringLiteral("人民币"));
        click(dialog->okButton());
    });
    click(chart->addChildButton());
    ASSERT_TRUE(editor.shown());
    // The voucher lines move from 1001 to the new child, and so does the balance. The stored jf3
    // of 5 reads as 500 cents.
    EXPECT_EQ(count(QStringLiteral("select count(*) from account where itembm='1001001'")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from account where itembm='1001'")), 0);
    EXPECT_EQ(Money::fromSqlValue(Sql::scalar(db(), QStringLiteral("select jf3 from account_ye "
                                                                   "where itembm='1001001'"))),
              Money::fromCents(500));
    EXPECT_EQ(chart->currentAccount()->itembm, QStringLiteral("1001001"));

    // The new sub-account is used now: deleting it is refused.
    m_messages.clear();
    // Moving the lines makes the new child a used account itself, so deleting it is refused with
    // the caption 提示.
    click(chart->deleteButton());
    EXPECT_EQ(m_messages.texts(), QStringList{ChartOfAccounts::UsedByVouchers});
    EXPECT_EQ(m_messages.messages().first().caption, QStringLiteral("提示"));
}

TEST_F(ChartScreensTest, ASixthLevelAccountGetsNoSubAccount)
{
    // These codes extend 1001001 one level at a time under the levels 4-3-2-2-2-2, with kmjc =
    // (length - 7) / 2 + 2. Length 9 gives 3, 11 gives 4, 13 gives 5, and 15 gives 6.
    for (const char *code : {"100100101", "10010010101", "1001001010101", "100100101010101"})
        Sql::exec(db(),
                  QStringLiteral("insert into iteminfo (itembm,itemmc,parent,zl,jhd,kmjc) "
                                 "values (?,'级',-1,1,1,?)"),
                  {QString::fromLatin1(code), (int(strlen(code)) - 7) / 2 + 2});
    Sql::exec(db(), QStringLiteral("insert into iteminfo (itembm,itemmc,parent,zl,jhd,kmjc) "
                                   "values ('1001001','二级',-1,1,1,2)"));
    auto chart = openChart(Tzw_kmzd::Maintain, 1, QStringLiteral("100100101010101"));
    // A level-6 account is refused a child after a single message, with no question before it.
    click(chart->addChildButton());
    ASSERT_EQ(m_messages.messages().size(), 1);
    EXPECT_EQ(m_messages.messages().first().caption, QStringLiteral("提示"));
    EXPECT_EQ(m_messages.messages().first().text, QStringLiteral("科目最多6级。"));
}

TEST_F(ChartScreensTest, DeletingAsksAndFollowsTheRules)
{
    auto chart = openChart(Tzw_kmzd::Maintain, 1, QStringLiteral("1002"));
    // 1002 has children, so it is refused at once with one message and no confirmation.
    click(chart->deleteButton());
    ASSERT_TRUE(chart->selectCode(QStringLiteral("1101")));
    // The first confirmation is declined and the row stays. The second is accepted, and both the
    // account and its balance rows are removed.
    m_messages.answer(false);
    click(chart->deleteButton());
    EXPECT_EQ(count(QStringLiteral("select count(*) from iteminfo where itembm='1101'")), 1);
    m_messages.answer(true);
    click(chart->deleteButton());
    EXPECT_EQ(m_messages.texts(),
              QStringList({QStringLiteral("不能删除汇总科目。"), ChartOfAccounts::ConfirmDeletion,
                           ChartOfAccounts::ConfirmDeletion}));
    EXPECT_EQ(count(QStringLiteral("select count(*) from iteminfo where itembm='1101'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from account_ye where itembm='1101'")), 0);
    // After the deletion, the selection moves to the account that follows 1101 in the tree.
    EXPECT_EQ(chart->currentAccount()->itembm, QStringLiteral("1121")) << "the next account";
}

TEST_F(ChartScreensTest, DuplicatedErpCodesKeepTheScreenOpen)
{
    // Two accounts share the ERP code 5101, so leaving the screen is refused with one warning.
    Sql::exec(db(), QStringLiteral("update iteminfo set erpKmcode='5101' where itembm in "
                                   "('1001','1012')"));
    auto chart = openChart(Tzw_kmzd::Maintain);
    click(chart->cancelButton());
    EXPECT_TRUE(chart->isVisible());
    EXPECT_EQ(m_messages.texts(), QStringList{QStringLiteral("D8AZO的科目：,5101重复设置！")});
    // Once the duplicate on 1012 is cleared, the screen closes.
    Sql::exec(db(), QStringLiteral("update iteminfo set erpKmcode='' where itembm='1012'"));
    chart->close();
    EXPECT_FALSE(chart->isVisible());
}

TEST_F(ChartScreensTest, TheListShowsTheLevelsChosenAndPrintsThem)
{
    Sql::exec(db(), QStringLiteral("update iteminfo set wbhs=1, bmhs=1, xmhs=1, erpKmcode='E1' "
                                   "where itembm='1002001'"));
    Tkmzddy list;
    // In fatal mode the tester aborts on the first inconsistency the model reports, including
    // during the row changes that follow a level change.
    QAbstractItemModelTester tester(list.model(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The list starts at level 1, so it holds only first-level accounts.
    const int levelOne = count(QStringLiteral("select count(*) from iteminfo where kmjc<=1"));
    EXPECT_EQ(list.model()->rowCount(), levelOne);
    list.levelBox()->setValue(2);
    ASSERT_EQ(list.model()->rowCount(),
              count(QStringLiteral("select count(*) from iteminfo where kmjc<=2")));
    const auto text = [&list](int row, int column) {
        return list.model()->index(row, column).data().toString();
    };
    int row = 0;
    // The loop looks for the row of 1002001 among the level-2 rows.
    while (text(row, 0) != QLatin1String("1002001"))
        ++row;
    QStringList texts;
    QStringList captions;
    // Only visible columns are collected, so the six captions are the ones a user sees. The
    // auxiliary accounting flags are joined with commas in the order foreign currency, department,
    // project.
    for (int c = 0; c < list.model()->columnCount(); ++c) {
        if (list.grid()->isColumnHidden(c))
            continue;
        texts << text(row, c);
        captions << list.model()->headerData(c, Qt::Horizontal).toString();
    }
    EXPECT_EQ(texts,
              QStringList({"1002001", "基本户", "E1", "借", "外币核算,部门核算,项目核算", "资产"}));
    EXPECT_EQ(captions,
              QStringList({"科目编码", "科目名称", "D8AZO科目编码", "方向", "辅助核算", "类别"}));
    // The last row belongs to the 损益 category.
    EXPECT_EQ(text(list.model()->rowCount() - 1, 5), QStringLiteral("损益"));

    // Printing opens the print window on the rpt61 family. Rejecting it closes the window without
    // output.
    WhenShown<Tprintform> preview([](Tprintform *dialog) {
        EXPECT_EQ(dialog->family(), QStringLiteral("rpt61"));
        dialog->reject();
    });
    click(list.printButton());
    EXPECT_TRUE(preview.shown());
}

// What the list hands to the print window and what `lanx-cli print rpt61` prints are the same
// rows: both go through the set's template into the spreadsheet export, byte for byte alike.
TEST_F(ChartScreensTest, TheListAndTheCommandLinePrintTheSameRows)
{
    // The comma in the ERP code and the quotes in the name force quoting in the CSV, so both print
    // paths must escape these fields the same way.
    Sql::exec(db(), QStringLiteral("update iteminfo set wbhs=1, xmhs=1, erpKmcode='E,1' "
                                   "where itembm='1002001'"));
    Sql::exec(db(),
              QStringLiteral("update iteminfo set itemmc='应付\"帐款\"' where itembm='2202'"));
    QTemporaryDir dir;
    const QString screenCsv = dir.filePath(QStringLiteral("screen.csv"));
    Tkmzddy list;
    list.levelBox()->setValue(3);
    WhenShown<Tprintform> preview([&](Tprintform *dialog) {
        // The default engine is kept, and only its preview step is replaced so that it writes the
        // rendered rows to a CSV file instead of showing them.
        Tprintform::Engine engine = Tprintform::defaultEngine();
        engine.preview = [&](ReportRenderer &renderer, QWidget *) {
            QString error;
            EXPECT_TRUE(ReportExport::toCsv(renderer, screenCsv, &error)) << error.toStdString();
        };
        dialog->setEngine(engine);
        dialog->previewReport();
    });
    click(list.printButton());
    ASSERT_TRUE(preview.shown());

    const QString cliCsv = dir.filePath(QStringLiteral("cli.csv"));
    // The command runs against the same books, set and operator, and at level 3 like the list.
    const CliRun run = runCli(m_books.cliConnectionOptions()
                              + QStringList{"print", "rpt61", "--level", "3", "--out", cliCsv,
                                            "--set", m_set.code, "--operator", "管理员"});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    // A file that cannot be opened reads as empty.
    const auto bytes = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray printed = bytes(screenCsv);
    EXPECT_EQ(QString::fromUtf8(bytes(cliCsv)), QString::fromUtf8(printed));
    const QString text = QString::fromUtf8(printed);
    // One CRLF per model row plus one for the header line.
    EXPECT_EQ(text.count(QStringLiteral("\r\n")), list.model()->rowCount() + 1);
    EXPECT_TRUE(
        text.contains(QStringLiteral("1002001,基本户,\"E,1\",借,\"外币核算,项目核算\",资产\r\n")))
        << text.toStdString();
}
