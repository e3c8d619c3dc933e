// The cash-flow screens: the item tree and its editor, the split dialog after saving a cash
// voucher, the opening values and the worksheet.

#include "screentest.h"

#include "screentesting.h"

#include "core/cashflow/cashflowsplit.h"
#include "core/context/appcontext.h"
#include "core/db/sql.h"
#include "core/masterdata/chartcache.h"
#include "core/rowset/rowsetmodel.h"
#include "ui/app/syspublicui.h"
#include "ui/app/tmainform.h"
#include "ui/cashflow/txjllcf.h"
#include "ui/cashflow/txjllgzdg.h"
#include "ui/cashflow/txjllgzdg1.h"
#include "ui/cashflow/txjllzd.h"
#include "ui/cashflow/txjllzd1.h"
#include "ui/ledger/tprintform.h"
#include "ui/screens.h"
#include "ui/voucher/tzw_kjpz.h"
#include "ui/widgets/messages.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

// Keys go to the widget with the focus, as the user's keys would.
QWidget *focused(QWidget *fallback)
{
    // Activates the fallback's window if another one is active and waits for it, so synthetic keys
    // reach the widget the user would be typing into.
    if (QApplication::activeWindow() != fallback->window()) {
        QApplication::setActiveWindow(fallback->window());
        EXPECT_TRUE(QTest::qWaitForWindowActive(fallback->window()));
    }
    QWidget *widget = QApplication::focusWidget();
    return widget ? widget : fallback;
}

void keys(QWidget *window, const QString &text)
{
    for (const QChar c : text) {
        // Digits map to their own key codes. Any other character, including Chinese text, is sent
        // as Key_A carrying the character as its text.
        const int key = c.isDigit() ? Qt::Key_0 + c.digitValue() : Qt::Key_A;
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(focused(window), &event);
        // Events are processed after each key so focus moves and editors opened by a key are in
        // place before the next one.
        QCoreApplication::processEvents();
    }
}

void tab(QWidget *window)
{
    QTest::keyClick(focused(window), Qt::Key_Tab);
    QCoreApplication::processEvents();
}

struct Line
{
    // An empty debit or credit means that side stays blank, but it is still tabbed past.
    const char *account;
    const char *debit;
    const char *credit;
};

// Types the lines of a new voucher on the entry form and saves it.
void enterAndSave(Tzw_kjpz &form, const QList<Line> &lines)
{
    QWidget *w = &form;
    for (const Line &line : lines) {
        // Every line uses the summary 收付, then account, debit and credit, each followed by Tab to
        // move to the next cell.
        keys(w, QStringLiteral("收付"));
        tab(w);
        keys(w, QString::fromLatin1(line.account));
        tab(w);
        keys(w, QString::fromLatin1(line.debit));
        tab(w);
        keys(w, QString::fromLatin1(line.credit));
        tab(w);
    }
    // Saving a voucher with a cash line opens the split dialog, which each caller answers through
    // a WhenShown watcher set up beforehand.
    EXPECT_TRUE(form.saveVoucher());
}

QStringList treeRows(QTreeWidget *tree)
{
    QStringList rows;
    // The iterator visits every item depth-first, children included, so the count covers the whole
    // tree.
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        rows << (*it)->text(0);
    return rows;
}

} // namespace

// A fresh set opened in March 2024, in May 2024, its administrator logged in.
class CashFlowScreensTest : public SetScreenTest
{
protected:
    CashFlowScreensTest()
        : SetScreenTest(QStringLiteral("现金流量"))
    {}

    void SetUp() override
    {
        SetScreenTest::SetUp();
        setPeriods(2024, 3, 2024, 5);
        logIn(QStringLiteral("管理员"));
        CachedChart().open(db());
        // The main form lives in a unique_ptr so TearDown can destroy it, with its screens, before
        // the base class's own teardown runs.
        m_main = std::make_unique<Tmainform>();
        registerScreens(*m_main);
    }
    void TearDown() override
    {
        m_main.reset();
        SetScreenTest::TearDown();
    }

    std::unique_ptr<Tzw_kjpz> openForm()
    {
        // FormMode is set before the form is built. The form is then activated and awaited so that
        // typed keys reach its focused cell.
        AppContext.FormMode = 1;
        auto form = std::make_unique<Tzw_kjpz>();
        form->show();
        form->activateWindow();
        QApplication::setActiveWindow(form.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        return form;
    }
    QStringList stored(int number) const
    {
        QStringList rows;
        // One string per stored split row of May's voucher number, as code, inflow and outflow,
        // for example "010101 600 0".
        for (const CashFlowSplit::Row &r : CashFlowSplit::stored(db(), {2024, 5, number}))
            rows << QStringLiteral("%1 %2 %3").arg(r.bm, r.lrje.toPlain(), r.lcje.toPlain());
        return rows;
    }
    int flag(int number) const
    {
        // The highest xjllcf over the voucher's lines. It is 1 once a split is stored, and a null
        // result with no lines also gives 0.
        return Sql::scalar(db(),
                           QStringLiteral("select max(xjllcf) from account where kjnf=2024 and "
                                          "kjyf=5 and pzbh=?"),
                           {number})
            .toInt();
    }

    ScriptedMessages m_messages;
    std::unique_ptr<Tmainform> m_main;
};

TEST_F(CashFlowScreensTest, SavingACashVoucherOpensTheSplitAndTheWorksheetListsWhatIsLeft)
{
    auto form = openForm();
    // Cash 1000 against revenue, split 600 and 400: it matches and closes without a question.
    WhenShown<Txjllcf> sale([](Txjllcf *dialog) {
        // The first voucher saved in May is 2024/5/1, and the dialog offers 16 item rows.
        EXPECT_EQ(dialog->key(), (VoucherKey{2024, 5, 1}));
        EXPECT_EQ(dialog->grid()->rowCount(), 16);
        EXPECT_EQ(dialog->grid()->item(0, 0)->text(), QStringLiteral("010101"));
        EXPECT_EQ(dialog->grid()->item(0, 1)->text(),
                  QStringLiteral("销售产成品、商品、提供劳务收到的现金"));
        dialog->setAmount(0, 2, QStringLiteral("600"));
        dialog->setAmount(1, 2, QStringLiteral("400"));
        // The refusal is the one message collected in this part and names the item's code, 010201.
        dialog->setAmount(2, 3, QStringLiteral("-5")); // refused, the cell keeps nothing
        EXPECT_EQ(dialog->grid()->item(0, 2)->text(), QStringLiteral("600.00"));
        EXPECT_EQ(dialog->grid()->item(2, 3)->text(), QString());
        // 600 + 400 equals the voucher's debit-minus-credit of 1000, so closing asks nothing,
        // leaves DialogValue 1 and flags the voucher.
        click(dialog->findChild<QPushButton *>(QStringLiteral("BitBtn1")));
    });
    enterAndSave(*form, {{"1001", "1000", ""}, {"5001001", "", "1000"}});
    ASSERT_TRUE(sale.shown());
    EXPECT_FALSE(sale.leftOpen());
    EXPECT_EQ(m_messages.texts(), QStringList({"流入、流出金额不能为负数：010201"}));
    EXPECT_EQ(AppContext.DialogValue, 1);
    EXPECT_EQ(stored(1), QStringList({"010101 600 0", "010102 400 0"}));
    EXPECT_EQ(flag(1), 1);

    // Cash 300 received on account, closed with nothing split: No keeps the dialog, Yes stores
    // the voucher unsplit.
    m_messages.clear();
    // The split is empty, so the voucher's difference of 300 does not match the worksheet's 0. No
    // keeps the dialog open, and Yes closes it with nothing stored.
    WhenShown<Txjllcf> received([this](Txjllcf *dialog) {
        m_messages.answer(false);
        click(dialog->findChild<QPushButton *>(QStringLiteral("BitBtn1")));
        EXPECT_TRUE(dialog->isVisible());
        m_messages.answer(true);
        click(dialog->findChild<QPushButton *>(QStringLiteral("BitBtn1")));
    });
    form = openForm();
    enterAndSave(*form, {{"1001", "300", ""}, {"1122", "", "300"}});
    ASSERT_TRUE(received.shown());
    EXPECT_FALSE(received.leftOpen());
    const QString question =
        QStringLiteral("凭证的借方、贷方差值为(300),与\n工作底稿的流入、流出差值(0)不等,是否继续?");
    EXPECT_EQ(m_messages.texts(), QStringList({question, question}));
    // The question is asked in its default-No form, and the voucher stays unflagged with
    // DialogValue 0.
    EXPECT_EQ(m_messages.messages().first().kind, QStringLiteral("confirmNo"));
    EXPECT_EQ(AppContext.DialogValue, 0);
    EXPECT_EQ(flag(2), 0);
    form.reset();

    // The worksheet lists the unsplit voucher only, and both with the tick.
    Txjllgzdg *sheet = Txjllgzdg::showOnce();
    new QAbstractItemModelTester(sheet->model(),
                                 QAbstractItemModelTester::FailureReportingMode::Fatal, sheet);
    // Conditions are year 2024, months 5 to 5, without split vouchers. Only voucher 2's two lines
    // are listed, and with splits included voucher 1's two lines join them.
    ASSERT_TRUE(sheet->runQuery({2024, 5, 5, false}));
    EXPECT_EQ(sheet->yearLabel()->text(), QStringLiteral("2024年"));
    EXPECT_EQ(sheet->monthsLabel()->text(), QStringLiteral("5月--5月"));
    ASSERT_EQ(sheet->model()->rowCount(), 2);
    EXPECT_EQ(sheet->model()->rowSet().value(0, "pzbh").toInt(), 2);
    EXPECT_EQ(sheet->splitGrid()->rowCount(), 0);
    ASSERT_TRUE(sheet->runQuery({2024, 5, 5, true}));
    ASSERT_EQ(sheet->model()->rowCount(), 4);
    // The split grid follows the current row. Row 0 is voucher 1, whose second split row holds
    // 400.00.
    EXPECT_EQ(sheet->splitGrid()->rowCount(), 2) << "the split of voucher 1 below";
    EXPECT_EQ(sheet->splitGrid()->item(1, 2)->text(), QStringLiteral("400.00"));
    // Shading marks rows of split vouchers: row 0 belongs to voucher 1 and row 2 to the unsplit
    // voucher 2.
    EXPECT_TRUE(sheet->isShaded(0));
    EXPECT_FALSE(sheet->isShaded(2));

    // 凭证拆分 on voucher 2: 300 of other operating inflow; its rows show the tick at once.
    sheet->grid()->setCurrentIndex(sheet->model()->index(2, 4));
    WhenShown<Txjllcf> later([](Txjllcf *dialog) {
        EXPECT_EQ(dialog->key(), (VoucherKey{2024, 5, 2}));
        dialog->setAmount(1, 2, QStringLiteral("300"));
        dialog->accept();
    });
    sheet->splitVoucher();
    ASSERT_TRUE(later.shown());
    EXPECT_EQ(stored(2), QStringList({"010102 300 0"}));
    EXPECT_EQ(flag(2), 1);
    EXPECT_EQ(sheet->model()->rowSet().value(2, "xjllcf").toInt(), 1);
    EXPECT_EQ(sheet->model()->rowSet().value(3, "xjllcf").toInt(), 1);
    EXPECT_EQ(sheet->splitGrid()->rowCount(), 1);
    EXPECT_EQ(sheet->grid()->currentIndex().row(), 2);

    // 打印 hands the whole list to the print preview under the worksheet's family, whose
    // template the set carries.
    QString family;
    int printed = 0;
    int templates = 0;
    // Captures what the preview received and closes it so the click returns. Four rows are the
    // whole list, and one template exists for family rpt24.
    WhenShown<Tprintform> preview([&](Tprintform *window) {
        family = window->family();
        printed = window->rows()->rowCount();
        templates = window->list()->model()->rowCount();
        window->close();
    });
    click(sheet->findChild<QPushButton *>(QStringLiteral("btnPrint")));
    ASSERT_TRUE(preview.shown());
    EXPECT_EQ(family, QStringLiteral("rpt24"));
    EXPECT_EQ(printed, 4);
    EXPECT_EQ(templates, 1);
    EXPECT_EQ(AppContext.PrintText2, QStringLiteral("5月--5月"));

    // A start before the opening month is refused and the conditions stay.
    m_messages.clear();
    // February is before the March opening, so the query is refused and the stored conditions keep
    // month 5.
    EXPECT_FALSE(sheet->runQuery({2024, 2, 5, true}));
    EXPECT_EQ(m_messages.texts(), QStringList({"起始月份不能小于开帐日期"}));
    EXPECT_EQ(sheet->conditions().fromMonth, 5);
}

TEST_F(CashFlowScreensTest, ConditionWindowKeepsTheMonthsInOrderAndRunsTheWorksheet)
{
    // Forgetting earlier conditions makes the window start from its defaults: the current year and
    // month 5.
    Txjllgzdg1::forgetConditions();
    m_main->action(QStringLiteral("N91"))->trigger();
    auto *conditions = qobject_cast<Txjllgzdg1 *>(FindForm(QStringLiteral("xjllgzdg1")));
    ASSERT_TRUE(conditions);
    EXPECT_EQ(conditions->yearBox()->value(), 2024);
    EXPECT_EQ(conditions->fromMonthBox()->currentText(), QStringLiteral("5"));
    // Index 2 is March. Moving the end before the start pulls the start back with it.
    conditions->toMonthBox()->setCurrentIndex(2); // March pulls the start along
    EXPECT_EQ(conditions->fromMonthBox()->currentText(), QStringLiteral("3"));
    // The end moves to June and the start to February. The start is refused and the window stays.
    conditions->toMonthBox()->setCurrentIndex(5);
    conditions->fromMonthBox()->setCurrentIndex(1); // February: before the books
    click(conditions->findChild<QPushButton *>(QStringLiteral("BitBtn1")));
    EXPECT_EQ(m_messages.texts(), QStringList({"起始月份不能小于开帐日期"}));
    EXPECT_TRUE(conditions->isVisible());
    conditions->fromMonthBox()->setCurrentIndex(3);
    conditions->includeSplitBox()->setChecked(true);
    click(conditions->findChild<QPushButton *>(QStringLiteral("BitBtn1")));
    // The conditions window is gone once no form by its name is found. The worksheet opens with
    // April to June and includes split vouchers.
    EXPECT_TRUE(waitFor([] { return FindForm(QStringLiteral("xjllgzdg1")) == nullptr; }));
    auto *sheet = qobject_cast<Txjllgzdg *>(FindForm(QStringLiteral("xjllgzdg")));
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->monthsLabel()->text(), QStringLiteral("4月--6月"));
    EXPECT_TRUE(sheet->conditions().includeSplit);
}

TEST_F(CashFlowScreensTest, OpeningValuesOpenTheSplitUnderTheOpeningYear)
{
    WhenShown<Txjllcf> opening([](Txjllcf *dialog) {
        // Opening values use the opening year with month 1 and voucher 0. The amount with a
        // thousands separator is accepted, and row 3 is stored as item 010202.
        EXPECT_EQ(dialog->key(), (VoucherKey{2024, 1, 0}));
        dialog->setAmount(3, 3, QStringLiteral("1,250.5"));
        dialog->accept();
    });
    m_main->action(QStringLiteral("N90"))->trigger();
    ASSERT_TRUE(opening.shown());
    EXPECT_TRUE(m_messages.texts().isEmpty()) << "opening values are never tested";
    EXPECT_EQ(Sql::rows(db(), QStringLiteral("select kjnf, kjyf, pzbh, bm from xjll_workSheet")),
              (QList<QVariantList>{{2024, 1, 0, QStringLiteral("010202")}}));

    // With the books opened in January there is nothing to set, so the menu entry only shows the
    // refusal.
    AppContext.StartMonth = 1;
    m_main->action(QStringLiteral("N90"))->trigger();
    EXPECT_EQ(m_messages.texts(), QStringList({"年初起用的帐套不用设置初值  "}));
}

TEST_F(CashFlowScreensTest, ItemTreeAndEditorFollowTheRules)
{
    // An opening split on 010101 makes that item count as used before the tree opens.
    ASSERT_TRUE(CashFlowSplit::save(db(), {2024, 1, 0},
                                    {{QStringLiteral("010101"), {}, Money::fromCents(100), {}}},
                                    false)
                    .ok());
    m_main->action(QStringLiteral("N3"))->trigger();
    auto *screen = qobject_cast<Txjllzd *>(FindForm(QStringLiteral("xjllzd")));
    ASSERT_TRUE(screen);
    // Three top-level items and 25 in all. Column 2 holds the direction, and the second child of
    // the first group is an outflow.
    EXPECT_EQ(screen->tree()->topLevelItemCount(), 3);
    EXPECT_EQ(treeRows(screen->tree()).size(), 25);
    EXPECT_EQ(screen->tree()->topLevelItem(0)->child(1)->text(2), QStringLiteral("流出"));

    // A used item can take no children and cannot be deleted, and the summary 01 cannot be deleted
    // either. Three messages come in that order, all captioned 提示.
    screen->selectCode(QStringLiteral("010101"));
    click(screen->button(QStringLiteral("增加下级")));
    click(screen->button(QStringLiteral("删 除")));
    screen->selectCode(QStringLiteral("01"));
    click(screen->button(QStringLiteral("删 除")));
    EXPECT_EQ(m_messages.texts(),
              QStringList({"代码已使用不能增加下级。", "     代码已使用不能删除。",
                           "     不能删除汇总代码。"}));
    EXPECT_EQ(m_messages.messages().first().caption, QStringLiteral("提示"));

    // A used item keeps its code but takes a new name; a new item below 0102 starts as an
    // inflow; a short segment is refused and the editor stays.
    m_messages.clear();
    screen->selectCode(QStringLiteral("010101"));
    WhenShown<Txjllzd1> rename([](Txjllzd1 *editor) {
        // When editing, the code segment is locked and only the name changes, which is saved under
        // the same code 010101.
        EXPECT_FALSE(editor->segmentBox()->isEnabled());
        EXPECT_EQ(editor->prefixBox()->text(), QStringLiteral("0101"));
        retype(editor->nameBox(), QStringLiteral("销售收到的现金"));
        click(editor->okButton());
    });
    click(screen->button(QStringLiteral("修 改")));
    EXPECT_FALSE(rename.leftOpen());
    screen->selectCode(QStringLiteral("0102"));
    // Adding under 0102 opens in mode 2 with 流入. A one-digit segment is refused because each level
    // takes two digits, and "05" makes 010205 with 流出.
    WhenShown<Txjllzd1> add([](Txjllzd1 *editor) {
        EXPECT_EQ(editor->mode(), 2);
        EXPECT_EQ(editor->directionBox()->currentText(), QStringLiteral("流入"));
        retype(editor->segmentBox(), QStringLiteral("5"));
        retype(editor->nameBox(), QStringLiteral("支付的罚款"));
        editor->directionBox()->setCurrentText(QStringLiteral("流出"));
        click(editor->okButton());
        EXPECT_TRUE(editor->isVisible());
        retype(editor->segmentBox(), QStringLiteral("05"));
        click(editor->okButton());
    });
    click(screen->button(QStringLiteral("增加下级")));
    EXPECT_FALSE(add.leftOpen());
    EXPECT_EQ(m_messages.texts(), QStringList({"每级编码长度为2位"}));
    EXPECT_EQ(screen->currentCode(), QStringLiteral("010205"));
    EXPECT_EQ(screen->tree()->currentItem()->text(2), QStringLiteral("流出"));
    EXPECT_EQ(
        Sql::scalar(db(), QStringLiteral("select mc from xjll_code where bm='010101'")).toString(),
        QStringLiteral("销售收到的现金"));

    // Walking on from a changed item asks first.
    m_messages.clear();
    // A changed name makes moving away ask first, and answering Yes saves 罚款 on 010205 before
    // moving to 010204. Moving back with nothing changed asks nothing.
    WhenShown<Txjllzd1> walk([this](Txjllzd1 *editor) {
        retype(editor->nameBox(), QStringLiteral("罚款"));
        m_messages.answer(true);
        click(editor->previousButton());
        EXPECT_EQ(editor->code(), QStringLiteral("010204"));
        click(editor->nextButton()); // nothing changed: no question
        EXPECT_EQ(editor->code(), QStringLiteral("010205"));
        click(editor->okButton());
    });
    click(screen->button(QStringLiteral("修 改")));
    EXPECT_EQ(m_messages.texts(), QStringList({"是否保存已做的修改？"}));
    EXPECT_EQ(
        Sql::scalar(db(), QStringLiteral("select mc from xjll_code where bm='010205'")).toString(),
        QStringLiteral("罚款"));
    screen->close();
}
