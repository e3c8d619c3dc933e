// The multi-column ledger's list, definition and window, and the department and project ledgers'
// conditions and windows, behind their menu entries.

#include "screentest.h"
#include "screentesting.h"

#include "core/context/appcontext.h"
#include "core/db/sql.h"
#include "core/rowset/rowsetmodel.h"
#include "ui/app/syspublicui.h"
#include "ui/app/tmainform.h"
#include "ui/ledger/auxiliaryledgerdialog.h"
#include "ui/ledger/auxiliaryledgerwindow.h"
#include "ui/ledger/ledgerparts.h"
#include "ui/ledger/tdlz.h"
#include "ui/ledger/tdlz1.h"
#include "ui/ledger/tdlz2.h"
#include "ui/ledger/tprintform.h"
#include "ui/screens.h"
#include "ui/voucher/tzw_kjpz.h"
#include "ui/widgets/messages.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QToolTip>

namespace {

// Looks the column up by its field name, not its position, and returns the text the grid's own
// delegate would paint, so amounts come back formatted as "100.00" and zeros as empty text. The
// static_cast assumes every cell's delegate is a LedgerCellDelegate.
QString shown(QTableView *grid, int row, const QString &column)
{
    const QModelIndex index = grid->model()->index(row, columnOf(grid->model(), column));
    return static_cast<LedgerCellDelegate *>(grid->itemDelegateForIndex(index))
        ->displayText(index.data(), QLocale());
}

// Builds one string per model row from the named columns joined by '|', so empty cells leave
// adjacent bars, as in "5602|2月|300.00|||借|300.00".
QStringList rows(QTableView *grid, const QStringList &columns)
{
    QStringList texts;
    for (int row = 0; row < grid->model()->rowCount(); ++row) {
        QStringList cells;
        for (const QString &column : columns)
            cells << shown(grid, row, column);
        texts << cells.join(u'|');
    }
    return texts;
}

// The captions of the grid's shown columns, left to right.
QStringList captions(QTableView *grid)
{
    // Walks visual positions and maps each to its logical section, so moved columns are reported
    // in screen order and hidden ones are left out.
    QStringList texts;
    const QHeaderView *header = grid->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical))
            texts << grid->model()->headerData(logical, Qt::Horizontal).toString();
    }
    return texts;
}

} // namespace

// Books opened in January 2008, March the current period. 管理费用 5602 and its 办公费 5602002
// and 差旅费 5602003 are kept by department; 行政部 01 has the office 0101, and 销售部 02 stands
// alone. The office opens the year with 200.00 on 办公费. January (posted): office supplies of
// 100 for the office; February (posted): travel of 50 for sales; March (unposted): 30 more of
// supplies for the office.
class AuxLedgerScreensTest : public SetScreenTest
{
protected:
    void SetUp() override
    {
        // The base set-up runs first so the database behind db() exists before any of the
        // statements below touch it.
        SetScreenTest::SetUp();
        setPeriods(2008, 1, 2008, 3);
        logIn(QStringLiteral("管理员"));
        // bmhs=1 on these three accounts is what puts them in the department ledgers; the
        // selectors below list exactly three of them.
        Sql::exec(db(), QStringLiteral("update iteminfo set bmhs=1 where itembm in "
                                       "('5602','5602002','5602003')"));
        // All three departments go in with parent -1. The names are narrow UTF-8 literals and need
        // fromUtf8, while the ASCII codes can go through fromLatin1.
        for (const auto &[code, name] :
             {std::pair{"01", "行政部"}, std::pair{"0101", "办公室"}, std::pair{"02", "销售部"}})
            Sql::exec(db(), QStringLiteral("insert into bmbm (bmbm,bmmc,parent) values (?,?,-1)"),
                      {QString::fromLatin1(code), QString::fromUtf8(name)});
        // This 200 is the office's opening on 办公费 for 2008. It shows as January's 期初余额 under 行政部
        // on both 5602 and 5602002, and January's 100 then takes the balance to 300.
        Sql::exec(db(), QStringLiteral("insert into bmqc (kjnf,bmbm,itembm,qcye) "
                                       "values (2008,'0101','5602002',200)"));
        // Each voucher is number 1 in its own month. The third is left unposted, so it only counts
        // where unposted lines are included.
        voucher(1, 1, true, "5602002", "100", "0101");
        voucher(2, 1, true, "5602003", "50", "02");
        voucher(3, 1, false, "5602002", "30", "0101");
        // The screens are registered on the shown main form, so its menu actions exist by the time
        // openConditions triggers them.
        m_form.show();
        registerScreens(m_form);
    }

    // An expense paid in cash.
    void voucher(int month, int number, bool posted, const char *code, const char *amount,
                 const char *department)
    {
        // A balanced pair: the expense is debited and cash is credited the same amount, and only
        // the expense line carries a department.
        const char *const lines[][4] = {{code, amount, "0", department}, {"1001", "0", amount, ""}};
        int position = 0;
        for (const auto &line : lines) {
            // An empty department becomes a null bmbm rather than an empty string, so the cash
            // line belongs to no department.
            const QString dept = QString::fromLatin1(line[3]);
            Sql::exec(db(),
                      QStringLiteral("insert into account (kjnf,kjyf,pzbh,pzfl,rq,pzzy,itembm,jfje,"
                                     "dfje,wbjf,zd,fjs,fhbz,jzbz,linecount,bmbm) "
                                     "values (2008,?,?,?,?,?,?,?,?,0,'管理员',0,?,?,2,?)"),
                      {month, number, ++position, Sql::dateValue(QDate(2008, month, 10)),
                       QStringLiteral("费用%1").arg(month), QString::fromLatin1(line[0]),
                       QString::fromLatin1(line[1]), QString::fromLatin1(line[2]), posted ? 1 : 0,
                       posted ? 1 : 0, dept.isEmpty() ? QVariant() : QVariant(dept)});
        }
    }

    // Fires the menu action by its component name, then finds the dialog that stays alive under
    // its object name. EXPECT_TRUE lets the test carry on and get nullptr back, so each caller
    // asserts on the result.
    template <typename Dialog>
    Dialog *openConditions(const char *component, const QString &name)
    {
        m_form.action(QString::fromLatin1(component))->trigger();
        auto *dialog = qobject_cast<Dialog *>(findKeptDialog(name));
        EXPECT_TRUE(dialog && dialog->isVisible());
        return dialog;
    }

    Tmainform m_form;
    // Records every message text shown and supplies the queued answers; unanswered confirmations
    // come back as No.
    ScriptedMessages m_messages;
};

TEST_F(AuxLedgerScreensTest, TheDepartmentSummaryShowsOneDepartmentAtATimeAndPrints)
{
    auto *conditions = openConditions<AuxiliaryLedgerDialog>("N93", QStringLiteral("bmzz1"));
    ASSERT_TRUE(conditions);
    EXPECT_EQ(conditions->windowTitle(), QStringLiteral("条件选择"));
    // The span starts at the current period, March, and unposted lines are off by default.
    EXPECT_EQ(conditions->period()->fromValue(), 3);
    EXPECT_FALSE(conditions->includeUnposted()->isChecked());
    // A span past the current month is refused and opens nothing.
    conditions->period()->setMonths(1, 4);
    click(conditions->findChild<QPushButton *>(QStringLiteral("btnOk")));
    EXPECT_EQ(m_messages.texts(), QStringList({"终止月份不能大于当前会计月份"}));
    EXPECT_FALSE(FindForm(QStringLiteral("bmzz")));

    // Including the unposted voucher is what brings March's 30 into the rows below, taking the
    // balance from 300 to 330.
    conditions->period()->setMonths(1, 3);
    conditions->includeUnposted()->setChecked(true);
    click(conditions->findChild<QPushButton *>(QStringLiteral("btnOk")));
    auto *ledger = qobject_cast<AuxiliaryLedgerWindow *>(FindForm(QStringLiteral("bmzz")));
    ASSERT_TRUE(ledger);
    // The tester is parented to the ledger window and aborts on any model inconsistency for as
    // long as the window lives.
    new QAbstractItemModelTester(ledger->model(),
                                 QAbstractItemModelTester::FailureReportingMode::Fatal, ledger);
    EXPECT_FALSE(conditions->isVisible());
    EXPECT_EQ(ledger->windowTitle(), QStringLiteral("部门总帐"));
    EXPECT_EQ(ledger->label(QStringLiteral("lbPeriod"))->text(), QStringLiteral("1月--3月"));
    // Index 0 is 行政部 (01) and index 1 is its office 0101. The office's figures also appear under
    // 行政部.
    ASSERT_EQ(ledger->selector()->count(), 3);
    EXPECT_EQ(ledger->selector()->itemText(1), QStringLiteral("0101-办公室"));
    EXPECT_EQ(ledger->selector()->currentIndex(), 0);
    EXPECT_EQ(ledger->selectedName()->text(), QStringLiteral("行政部"));
    QTableView *grid = ledger->grid();
    // 5602 repeats 5602002 exactly because 办公费 is the only child with amounts for 行政部.
    const QStringList columns = {"itembm", "kmmc", "yf", "qcye", "jfje", "dfje", "jhdmc", "ye"};
    // 行政部 holds its office: 管理费用 and 办公费, three months each.
    EXPECT_EQ(rows(grid, columns), QStringList({"5602|管理费用|1月|200.00|100.00||借|300.00",
                                                "5602|管理费用|2月|300.00|||借|300.00",
                                                "5602|管理费用|3月|300.00|30.00||借|330.00",
                                                "5602002|办公费|1月|200.00|100.00||借|300.00",
                                                "5602002|办公费|2月|300.00|||借|300.00",
                                                "5602002|办公费|3月|300.00|30.00||借|330.00"}));
    EXPECT_EQ(captions(grid), QStringList({"科目编码", "科目名称", "月份", "期初余额", "借方",
                                           "贷方", "方向", "期末余额"}));
    // Alternate account blocks are shaded.
    const auto background = [grid](int row) {
        const QModelIndex index = grid->model()->index(row, 0);
        return static_cast<LedgerCellDelegate *>(grid->itemDelegateForIndex(index))
            ->background(index);
    };
    // Row 2 is the last month of the 5602 block and stays white, while row 3 opens the 5602002
    // block and takes the tooltip base colour.
    EXPECT_EQ(background(2), QBrush(Qt::white));
    EXPECT_EQ(background(3), QToolTip::palette().toolTipBase());

    // 销售部 has no opening, so January shows empty amounts, February 50.00, and March carries the
    // 50.00 balance.
    ledger->selector()->setCurrentIndex(2);
    EXPECT_EQ(ledger->selectedName()->text(), QStringLiteral("销售部"));
    EXPECT_EQ(rows(grid, {"itembm", "yf", "jfje", "ye"}),
              QStringList({"5602|1月||", "5602|2月|50.00|50.00", "5602|3月||50.00", "5602003|1月||",
                           "5602003|2月|50.00|50.00", "5602003|3月||50.00"}));

    // The callback runs when a Tprintform appears and rejects it, so the click below returns. Six
    // rows means only the selected department is printed.
    WhenShown<Tprintform> preview([](Tprintform *form) {
        EXPECT_EQ(form->family(), QStringLiteral("rpt47"));
        EXPECT_EQ(form->rows()->rowCount(), 6);
        form->reject();
    });
    click(ledger->findChild<QPushButton *>(QStringLiteral("btnPrint")));
    EXPECT_TRUE(preview.shown());
    // Printing leaves its kind and header captions in the global AppContext, and PrintText3 holds
    // the department selected at the time.
    EXPECT_EQ(AppContext.PrintKind, 3);
    EXPECT_EQ(AppContext.PrintText6 + AppContext.PrintText7 + AppContext.PrintText8,
              QStringLiteral("会计年度期间部门"));
    EXPECT_EQ(AppContext.PrintText3, QStringLiteral("销售部"));

    // 查询条件 opens the conditions modally. Posted lines only, and a span with nothing in it
    // empties the selector.
    const auto rerun = [&](bool unposted) {
        WhenShown<AuxiliaryLedgerDialog> again([unposted](AuxiliaryLedgerDialog *dialog) {
            dialog->includeUnposted()->setChecked(unposted);
            click(dialog->findChild<QPushButton *>(QStringLiteral("btnOk")));
        });
        click(ledger->findChild<QPushButton *>(QStringLiteral("btnQuery")));
        EXPECT_TRUE(again.shown());
    };
    rerun(false);
    // With posted lines only, March loses the 30, so the office's 5602 March row shows no debit
    // and a balance of 300 (200 + 100).
    ledger->selector()->setCurrentIndex(1);
    EXPECT_EQ(rows(grid, {"itembm", "yf", "jfje", "ye"}).at(2), QStringLiteral("5602|3月||300.00"));
    // Once every voucher line and opening value is gone, the rerun leaves no rows, and the
    // selector empties too rather than listing departments with nothing in them.
    Sql::exec(db(), QStringLiteral("delete from account"));
    Sql::exec(db(), QStringLiteral("delete from bmqc"));
    rerun(true);
    EXPECT_EQ(grid->model()->rowCount(), 0);
    EXPECT_EQ(ledger->selector()->count(), 0);
    EXPECT_TRUE(ledger->selectedName()->text().isEmpty());
}

TEST_F(AuxLedgerScreensTest, TheDepartmentAccountDetailShowsOneAccountAndOpensAVoucher)
{
    auto *conditions = openConditions<AuxiliaryLedgerDialog>("N96", QStringLiteral("bmkmmx1"));
    ASSERT_TRUE(conditions);
    // Unposted lines are not ticked here, so March's unposted 30 stays out of the detail.
    conditions->period()->setMonths(2, 3);
    click(conditions->findChild<QPushButton *>(QStringLiteral("btnOk")));
    auto *ledger = qobject_cast<AuxiliaryLedgerWindow *>(FindForm(QStringLiteral("bmkmmx")));
    ASSERT_TRUE(ledger);
    EXPECT_EQ(ledger->windowTitle(), QStringLiteral("部门科目明细"));
    // The flagged accounts; the first row's is chosen.
    ASSERT_EQ(ledger->selector()->count(), 3);
    EXPECT_EQ(ledger->selector()->currentText(), QStringLiteral("5602-管理费用"));
    // The third flagged account, where only sales' travel of 50 falls.
    ledger->selector()->setCurrentIndex(2);
    QTableView *grid = ledger->grid();
    EXPECT_EQ(captions(grid), QStringList({"部门编码", "部门名称", "日期", "编号", "摘要",
                                           "借方金额", "贷方金额", "方向", "余额"}));
    // The opening row is dated the first day of the start month and shows 平 with no balance. The
    // month total is dated the last day of February 2008, the 29th, a leap year.
    EXPECT_EQ(rows(grid, {"bmbm", "bmmc", "rq", "pzbh", "pzzy", "jfje", "dfje", "jhdmc", "ye"}),
              QStringList({"02|销售部|2008-02-01||期初余额|||平|",
                           "02|销售部|2008-02-10|1|费用2|50.00||借|50.00",
                           "02|销售部|2008-02-29||本月合计|50.00||借|50.00"}));

    // The opening row has no voucher behind it. The watcher lives only in this block, so any entry
    // form shown here is reported as a failure.
    grid->setCurrentIndex(grid->model()->index(0, 0));
    {
        WhenShown<Tzw_kjpz> none(
            [](Tzw_kjpz *) { ADD_FAILURE() << "no voucher behind an opening"; });
        click(ledger->findChild<QPushButton *>(QStringLiteral("btnVoucher")));
    }
    // Row 1 is February's voucher 1, so the form is expected to load key 2008/2/1.
    grid->setCurrentIndex(grid->model()->index(1, 0));
    VoucherKey opened;
    WhenShown<Tzw_kjpz> voucher([&opened](Tzw_kjpz *form) {
        opened = form->voucher().loadedKey;
        form->reject();
    });
    click(ledger->findChild<QPushButton *>(QStringLiteral("btnVoucher")));
    EXPECT_TRUE(voucher.shown());
    EXPECT_EQ(opened, (VoucherKey{2008, 2, 1}));
}

TEST_F(AuxLedgerScreensTest, AMultiColumnLedgerIsDefinedFromItsListAndRun)
{
    auto *list = openConditions<Tdlz1>("N87", QStringLiteral("dlz1"));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->windowTitle(), QStringLiteral("选择多栏帐"));
    // Unlike the department conditions, this list starts with unposted lines included.
    EXPECT_TRUE(list->includeUnposted()->isChecked());
    // Nothing to run yet.
    click(list->findChild<QPushButton *>(QStringLiteral("btnOk")));
    // The expected texts keep their trailing spaces because texts() is compared exactly.
    EXPECT_EQ(m_messages.texts(), QStringList({"请选择多栏帐    "}));
    m_messages.clear();

    // 增加: a leaf is refused; the summary account takes its name; 自动编排 lists every account
    // under it; 删除 takes out the current column once confirmed.
    WhenShown<Tdlz2> define([this](Tdlz2 *form) {
        EXPECT_EQ(form->windowTitle(), QStringLiteral("多栏帐定义"));
        // Choosing a leaf is refused and leaves the account box empty. Its refusal is the first
        // text collected below.
        form->chooseAccount(QStringLiteral("5602002"), QStringLiteral("办公费"));
        EXPECT_TRUE(form->account()->text().isEmpty());
        form->chooseAccount(QStringLiteral("5602"), QStringLiteral("管理费用"));
        EXPECT_EQ(form->name()->text(), QStringLiteral("管理费用"));
        // Fills the grid with the accounts under 5602. Row 1 holds 办公费, and there are more than
        // three rows to trim.
        form->arrange();
        QTableWidget *columns = form->columns();
        ASSERT_GT(columns->rowCount(), 3);
        EXPECT_EQ(columns->item(1, 1)->text(), QStringLiteral("5602002"));
        EXPECT_EQ(columns->item(1, 2)->text(), QStringLiteral("办公费"));
        // Keep 办公费 and 差旅费 only.
        while (columns->rowCount() > 3) {
            columns->setCurrentCell(3, 1);
            m_messages.answer(true);
            form->removeColumn();
        }
        columns->setCurrentCell(0, 1);
        form->removeColumn(); // unanswered: kept
        EXPECT_EQ(columns->rowCount(), 3);
        // A second attempt on row 0, now answered Yes, removes it and leaves the two kept columns.
        m_messages.answer(true);
        form->removeColumn();
        ASSERT_EQ(columns->rowCount(), 2);
        // A name of only spaces counts as empty and is refused. That is the last message, after
        // which the save with 费用 goes through.
        form->name()->setText(QStringLiteral("  "));
        form->save();
        form->name()->setText(QStringLiteral("费用"));
        form->save();
    });
    click(list->findChild<QPushButton *>(QStringLiteral("btnAdd")));
    ASSERT_TRUE(define.shown());
    const QStringList texts = m_messages.texts();
    // At least four texts: the leaf refusal, one per confirmation asked (at least the loop's and
    // the two on row 0), then the empty name.
    ASSERT_GE(texts.size(), 4);
    EXPECT_EQ(texts.first(), QStringLiteral("5602002不是汇总科目!  "));
    EXPECT_EQ(texts.last(), QStringLiteral("多栏帐名称不能为空!  "));
    for (const QString &text : texts.mid(1, texts.size() - 2))
        EXPECT_EQ(text, QStringLiteral("确实要删除吗?    "));
    ASSERT_EQ(list->list()->rowCount(), 1);
    EXPECT_EQ(list->list()->item(0, 0)->text(), QStringLiteral("费用"));

    // The list keeps unposted lines included, so March's 30 appears.
    list->period()->setMonths(1, 3);
    click(list->findChild<QPushButton *>(QStringLiteral("btnOk")));
    auto *ledger = qobject_cast<Tdlz *>(FindForm(QStringLiteral("dlz")));
    ASSERT_TRUE(ledger);
    new QAbstractItemModelTester(ledger->model(),
                                 QAbstractItemModelTester::FailureReportingMode::Fatal, ledger);
    EXPECT_EQ(ledger->label(QStringLiteral("lbAccount"))->text(), QStringLiteral("5602  管理费用"));
    QTableView *grid = ledger->grid();
    // d1 and d2 are the two kept columns. Each month gives a line, a 本月合计 and a 本年累计, and the
    // balance runs 100, 150, 180. March's cumulative 办公费 is 130, that is 100 + 30.
    EXPECT_EQ(captions(grid), QStringList({"日期", "凭证号", "摘要", "办公费", "差旅费", "借方合计",
                                           "贷方", "方向", "余额"}));
    EXPECT_EQ(rows(grid, {"pzzy", "d1", "d2", "jfje", "dfje", "jhdmc", "ye"}),
              QStringList({"期初余额|||||平|", "费用1|100.00||100.00||借|100.00",
                           "本月合计|100.00||100.00||借|100.00", "本年累计|100.00||100.00|||",
                           "费用2||50.00|50.00||借|150.00", "本月合计||50.00|50.00||借|150.00",
                           "本年累计|100.00|50.00|150.00|||", "费用3|30.00||30.00||借|180.00",
                           "本月合计|30.00||30.00||借|180.00", "本年累计|130.00|50.00|180.00|||"}));

    // 查询条件 shows the list modally: 修改 keeps the row and reloads; 删除 asks first.
    WhenShown<Tdlz2> change([](Tdlz2 *form) {
        EXPECT_EQ(form->account()->text(), QStringLiteral("5602"));
        EXPECT_EQ(form->columns()->rowCount(), 2);
        form->name()->setText(QStringLiteral("费用多栏"));
        form->save();
    });
    m_messages.clear();
    // Inside the modal list, 修改 opens the definition above and the row shows the new name at once.
    // Delete with Yes queued empties the list, and reject closes it without running a ledger.
    WhenShown<Tdlz1> again([&](Tdlz1 *shownList) {
        click(shownList->findChild<QPushButton *>(QStringLiteral("btnEdit")));
        EXPECT_EQ(shownList->list()->item(0, 0)->text(), QStringLiteral("费用多栏"));
        m_messages.answer(true);
        click(shownList->findChild<QPushButton *>(QStringLiteral("btnDelete")));
        EXPECT_EQ(shownList->list()->rowCount(), 0);
        shownList->reject();
    });
    click(ledger->findChild<QPushButton *>(QStringLiteral("btnQuery")));
    EXPECT_TRUE(again.shown());
    EXPECT_TRUE(change.shown());
    // Only the delete asked anything; the edit raised no message.
    EXPECT_EQ(m_messages.texts(), QStringList({"确实要删除吗?    "}));
}
