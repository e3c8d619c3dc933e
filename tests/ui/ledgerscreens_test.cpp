// The ledger screens: the conditions dialogs behind the menu, the detail ledger, the journal,
// the general ledger, the trial balance and the account summary over the core's rows.

#include "screentest.h"
#include "screentesting.h"

#include "core/context/appcontext.h"
#include "core/db/money.h"
#include "core/db/sql.h"
#include "core/rowset/rowsetmodel.h"
#include "ui/app/syspublicui.h"
#include "ui/app/tmainform.h"
#include "ui/ledger/detailledgermodel.h"
#include "ui/ledger/ledgerparts.h"
#include "ui/ledger/tkmhz.h"
#include "ui/ledger/tkmhz1.h"
#include "ui/ledger/tmxz.h"
#include "ui/ledger/tmxz1.h"
#include "ui/ledger/tphb.h"
#include "ui/ledger/tphb1.h"
#include "ui/ledger/tprintform.h"
#include "ui/ledger/trjz.h"
#include "ui/ledger/trjz1.h"
#include "ui/ledger/tzflz.h"
#include "ui/ledger/tzflz1.h"
#include "ui/screens.h"
#include "ui/voucher/tzw_kjpz.h"
#include "ui/widgets/messages.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QToolTip>

namespace {

// What a grid shows in a cell: the delegate's text of the model's value.
QString shown(QTableView *grid, int row, const QString &column)
{
    // The column is found by name through columnOf, and the cell's delegate formats the value with
    // the default locale, the way the grid draws it; 1050 becomes "1,050.00". Each grid is assumed
    // to use a LedgerCellDelegate.
    const QModelIndex index = grid->model()->index(row, columnOf(grid->model(), column));
    return static_cast<LedgerCellDelegate *>(grid->itemDelegateForIndex(index))
        ->displayText(index.data(), QLocale());
}

QBrush background(QTableView *grid, int row)
{
    // Row shading is read from column 0's delegate.
    const QModelIndex index = grid->model()->index(row, 0);
    return static_cast<LedgerCellDelegate *>(grid->itemDelegateForIndex(index))->background(index);
}

} // namespace

// Books opened in January 2008, March the current period. 库存现金 1001 opens the year with
// 1,000.00; January: voucher 1 takes in 50 against sales (5001001), voucher 2 moves 1,050 to the
// bank (1002), both posted; March: voucher 1, unposted, takes in 300 against sales 200
// (5001001) and other sales 100 (5001002).
class LedgerScreensTest : public SetScreenTest
{
protected:
    // Periods run from January to March 2008. The data is inserted before the form is shown and
    // its screens registered, so the menu actions open dialogs over finished books.
    void SetUp() override
    {
        SetScreenTest::SetUp();
        setPeriods(2008, 1, 2008, 3);
        logIn(QStringLiteral("管理员"));
        // For 1001, opening 1000 plus 50 debited minus 1050 credited in January closes the month
        // at 0.
        yearRow("1001", "1000", "50", "1050");
        yearRow("1002", "0", "1050", "0");
        yearRow("5001", "0", "0", "50");
        yearRow("5001001", "0", "0", "50");
        voucher(1, 1, true, {{"1001", "50", "0", "5001001"}, {"5001001", "0", "50", "1001"}});
        voucher(1, 2, true, {{"1002", "1050", "0", "1001"}, {"1001", "0", "1050", "1002"}});
        voucher(3, 1, false,
                {{"1001", "300", "0", "5001001"},
                 {"5001001", "0", "200", "1001"},
                 {"5001002", "0", "100", "1001"}});
        m_form.show();
        registerScreens(m_form);
    }

    // The year is fixed at 2008, and the strings bind positionally to opening, jf1 and df1.
    void yearRow(const char *code, const char *opening, const char *jf1, const char *df1)
    {
        Sql::exec(db(),
                  QStringLiteral("insert into account_ye (kjnf,itembm,ncye,jf1,df1) "
                                 "values (2008,?,?,?,?)"),
                  {QString::fromLatin1(code), QString::fromLatin1(opening),
                   QString::fromLatin1(jf1), QString::fromLatin1(df1)});
    }

    // Amounts are decimal text in yuan, with "0" for an empty side. counter is the account stored
    // in dfkm.
    struct Line
    {
        const char *code, *debit, *credit, *counter;
    };
    // Lines are numbered from 1 in pzfl, dated the 10th of the month and summarised as "收款" plus
    // the voucher number. posted fills both fhbz and jzbz, and every line carries the voucher's
    // line count.
    void voucher(int month, int number, bool posted, std::initializer_list<Line> lines)
    {
        int position = 0;
        for (const Line &line : lines) {
            Sql::exec(db(),
                      QStringLiteral("insert into account (kjnf,kjyf,pzbh,pzfl,rq,pzzy,itembm,jfje,"
                                     "dfje,wbjf,zd,fjs,fhbz,jzbz,linecount,dfkm) "
                                     "values (2008,?,?,?,?,?,?,?,?,0,'管理员',0,?,?,?,?)"),
                      {month, number, ++position, Sql::dateValue(QDate(2008, month, 10)),
                       QStringLiteral("收款%1").arg(number), QString::fromLatin1(line.code),
                       QString::fromLatin1(line.debit), QString::fromLatin1(line.credit),
                       posted ? 1 : 0, posted ? 1 : 0, int(lines.size()),
                       QString::fromLatin1(line.counter)});
        }
    }

    // Opens a conditions dialog through its menu entry.
    template <typename Dialog>
    Dialog *openConditions(const char *component, const char *name)
    {
        // Returns null after a non-fatal failure if the dialog was not found or is hidden, so
        // callers ASSERT on the result.
        m_form.action(QString::fromLatin1(component))->trigger();
        auto *dialog = qobject_cast<Dialog *>(findKeptDialog(QString::fromLatin1(name)));
        EXPECT_TRUE(dialog && dialog->isVisible());
        return dialog;
    }

    // Rows of a detail ledger as "摘要 借方 贷方 方向 余额", the texts the amount grid shows.
    static QStringList ledgerRows(DetailLedgerWindow *window)
    {
        // Cells are joined with '|' and blank cells stay empty: "收款1|5001001|50.00||借|1,050.00".
        QTableView *grid = window->amountGrid();
        QStringList rows;
        for (int row = 0; row < grid->model()->rowCount(); ++row) {
            QStringList cells;
            for (const char *column : {"pzzy", "dfkm", "jfje", "dfje", "jhdmc", "ye"})
                cells << shown(grid, row, QString::fromLatin1(column));
            rows << cells.join(u'|');
        }
        return rows;
    }

    Tmainform m_form;
    ScriptedMessages m_messages;
};

TEST_F(LedgerScreensTest, ADetailLedgerOpensFromItsConditionsByKeyboardAndShowsAVoucher)
{
    // "N86" is the menu action and "mxz1" the name the kept dialog is found by.
    auto *conditions = openConditions<Tmxz1>("N86", "mxz1");
    ASSERT_TRUE(conditions);
    EXPECT_EQ(conditions->windowTitle(), QStringLiteral("明细帐条件"));
    // The first showing takes the current period; 包括未记帐凭证 starts checked.
    EXPECT_EQ(conditions->period()->yearValue(), 2008);
    EXPECT_EQ(conditions->period()->fromValue(), 3);
    EXPECT_TRUE(conditions->includeUnposted()->isChecked());
    // The months keep first <= last: moving one past the other takes the other along.
    QComboBox *from = conditions->period()->fromMonth();
    QComboBox *to = conditions->period()->toMonth();
    // Home on the last month drags the first month down to 1. End on the first month pushes the
    // last to 12. Home on the first month leaves the last at 12. Home then two Downs on the last
    // month end at 1 to 3.
    QTest::keyClick(to, Qt::Key_Home);
    EXPECT_EQ(conditions->period()->fromValue(), 1);
    QTest::keyClick(from, Qt::Key_End);
    EXPECT_EQ(conditions->period()->toValue(), 12);
    QTest::keyClick(from, Qt::Key_Home);
    EXPECT_EQ(conditions->period()->toValue(), 12);
    QTest::keyClick(to, Qt::Key_Home);
    QTest::keyClick(to, Qt::Key_Down);
    QTest::keyClick(to, Qt::Key_Down);
    EXPECT_EQ(conditions->period()->fromValue(), 1);
    EXPECT_EQ(conditions->period()->toValue(), 3);
    type(conditions->range()->first(), QStringLiteral("1001"));
    type(conditions->range()->last(), QStringLiteral("1002"));
    // Enter in the last code field submits the conditions.
    QTest::keyClick(conditions->range()->last(), Qt::Key_Return);

    auto *ledger = qobject_cast<Tmxz *>(FindForm(QStringLiteral("mxz")));
    ASSERT_TRUE(ledger);
    // The tester is parented to the ledger, so it is deleted with the window.
    new QAbstractItemModelTester(ledger->model(),
                                 QAbstractItemModelTester::FailureReportingMode::Fatal, ledger);
    EXPECT_FALSE(conditions->isVisible());
    EXPECT_EQ(ledger->windowTitle(), QStringLiteral("三栏明细帐"));
    EXPECT_TRUE(ledger->windowFlags() & Qt::WindowStaysOnTopHint);
    // The window is placed 50 pixels below the main form's frame corner.
    EXPECT_EQ(ledger->pos(), m_form.frameGeometry().topLeft() + QPoint(0, 50));
    EXPECT_EQ(ledger->yearLabel()->text(), QStringLiteral("2008年"));
    EXPECT_EQ(ledger->periodLabel()->text(), QStringLiteral("1月--3月"));
    EXPECT_EQ(ledger->accountLabel()->text(), QStringLiteral("1001  库存现金"));
    ASSERT_EQ(ledger->accountSelector()->count(), 2);
    EXPECT_EQ(ledger->accountSelector()->itemText(1), QStringLiteral("1002-银行存款"));
    // The balance runs 1000, then +50 to 1050, then −1050 to 0, which shows as 平 with a blank
    // amount. February has no lines and no rows. The unposted March voucher is included because
    // 包括未记帐凭证 is checked: 0 + 300 = 300, and the year totals reach 350 debit and 1050 credit.
    EXPECT_EQ(ledgerRows(ledger),
              (QStringList{"期初余额||||借|1,000.00", "收款1|5001001|50.00||借|1,050.00",
                           "收款2|1002||1,050.00|平|", "本月合计||50.00|1,050.00|平|",
                           "本年累计||50.00|1,050.00||", "收款1|5001001|300.00||借|300.00",
                           "本月合计||300.00||借|300.00", "本年累计||350.00|1,050.00||"}));

    // The opening row has no voucher; the next row does, and Enter opens it for viewing.
    QTableView *grid = ledger->amountGrid();
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, DetailLedgerModel::Pzzy));
    {
        // Any voucher form shown here fails the test. The watcher is scoped so it is gone before
        // the next Enter.
        WhenShown<Tzw_kjpz> none([](Tzw_kjpz *) { ADD_FAILURE() << "no voucher behind a total"; });
        QTest::keyClick(grid, Qt::Key_Return);
    }
    // Two Downs reach row 2, voucher 2 of January.
    QTest::keyClick(grid, Qt::Key_Down);
    QTest::keyClick(grid, Qt::Key_Down);
    VoucherKey opened;
    WhenShown<Tzw_kjpz> voucher([&opened](Tzw_kjpz *form) {
        opened = form->voucher().loadedKey;
        form->reject();
    });
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_TRUE(voucher.shown());
    EXPECT_EQ(opened, (VoucherKey{2008, 1, 2}));
    // Opening a voucher from the ledger sets FormMode 2.
    EXPECT_EQ(AppContext.FormMode, 2);

    // The selector shows one account's block at a time.
    ledger->accountSelector()->setFocus();
    // Down moves the selector to 1002. With its zero opening, the opening row shows 平 and a blank
    // balance.
    QTest::keyClick(ledger->accountSelector(), Qt::Key_Down);
    EXPECT_EQ(ledger->accountLabel()->text(), QStringLiteral("1002  银行存款"));
    EXPECT_EQ(ledgerRows(ledger).first(), QStringLiteral("期初余额||||平|"));
    EXPECT_EQ(ledgerRows(ledger).at(1), QStringLiteral("收款2|1001|1,050.00||借|1,050.00"));

    // 外币式 shows the foreign grid: home and foreign amounts under their banded captions.
    click(ledger->findChild<QPushButton *>(QStringLiteral("btnQuery")));
    ASSERT_TRUE(conditions->isVisible());
    EXPECT_EQ(conditions->range()->first()->text(), QStringLiteral("1001")) << "last choice kept";
    conditions->foreignFormat()->setChecked(true);
    click(conditions->findChild<QPushButton *>(QStringLiteral("btnOk")));
    EXPECT_EQ(ledger->shownGrid(), ledger->foreignGrid());
    // Visible sections are read in visual order as "band/caption". Unbanded columns therefore
    // begin with "/".
    const auto *header = static_cast<BandedHeader *>(ledger->foreignGrid()->horizontalHeader());
    QStringList captions;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical))
            captions << (header->bandCaption(logical) + u'/' + header->caption(logical));
    }
    EXPECT_EQ(captions, (QStringList{"/日期", "/编号", "/摘要", "/对方科目", "/汇率",
                                     "借方金额/外币", "借方金额/本位币", "贷方金额/外币",
                                     "贷方金额/本位币", "/方向", "余额/外币", "余额/本位币"}));
}

TEST_F(LedgerScreensTest, DetailLedgerPrintsTheSelectedAccountOrAllAndNothingWhenEmpty)
{
    auto *conditions = openConditions<Tmxz1>("N86", "mxz1");
    ASSERT_TRUE(conditions);
    conditions->period()->setMonths(1, 3);
    conditions->range()->first()->setText(QStringLiteral("1001"));
    conditions->range()->last()->setText(QStringLiteral("1002"));
    click(conditions->findChild<QPushButton *>(QStringLiteral("btnOk")));
    auto *ledger = qobject_cast<Tmxz *>(FindForm(QStringLiteral("mxz")));
    ASSERT_TRUE(ledger);

    struct Printed
    {
        QString family;
        int rows = -1;
        QStringList firstCodes;
    };
    // rows starts at -1 so a preview that never appeared is visible in the result. firstCodes
    // holds the itembm of the first and the last printed row.
    const auto print =
        [&](const char *button) {
            Printed printed;
            WhenShown<Tprintform> preview([&printed](Tprintform *form) {
                printed.family = form->family();
                printed.rows = form->rows()->rowCount();
                const int code = columnOf(form->rows(), QStringLiteral("itembm"));
                printed.firstCodes
                    << form->rows()->index(0, code).data().toString()
                    << form->rows()->index(form->rows()->rowCount() - 1, code).data().toString();
                form->reject();
            });
            click(ledger->findChild<QPushButton *>(QString::fromLatin1(button)));
            return printed;
        };
    // btnPrint prints only the selected 1001 block, the eight rows the grid showed, under family
    // rpt08.
    const Printed selected = print("btnPrint");
    EXPECT_EQ(selected.family, QStringLiteral("rpt08"));
    EXPECT_EQ(selected.rows, 8);
    EXPECT_EQ(selected.firstCodes, (QStringList{"1001", "1001"}));
    // The header texts for printing are passed as label and value pairs in AppContext.
    EXPECT_EQ(AppContext.PrintKind, 2);
    EXPECT_EQ(AppContext.PrintText6, QStringLiteral("会计年度"));
    EXPECT_EQ(AppContext.PrintText1, QStringLiteral("2008年"));
    EXPECT_EQ(AppContext.PrintText7, QStringLiteral("期间"));
    EXPECT_EQ(AppContext.PrintText2, QStringLiteral("1月--3月"));
    // btnPrintAll prints every row of both accounts under rpt04, from 1001 through 1002.
    const Printed all = print("btnPrintAll");
    EXPECT_EQ(all.family, QStringLiteral("rpt04"));
    EXPECT_EQ(all.rows, ledger->model()->allRows().size());
    EXPECT_EQ(all.firstCodes, (QStringList{"1001", "1002"}));
    EXPECT_EQ(ledger->model()->accountFilter(), QStringLiteral("1001")) << "filter kept";

    // Only accounts with activity: 5001002 has neither lines before March nor an opening.
    click(ledger->findChild<QPushButton *>(QStringLiteral("btnQuery")));
    ASSERT_TRUE(conditions->isVisible());
    conditions->period()->setMonths(1, 2);
    conditions->range()->first()->setText(QStringLiteral("5001002"));
    conditions->range()->last()->setText(QStringLiteral("5001002"));
    // January and February with activeOnly give 5001002 no rows, but the label still names the
    // account and btnPrint must not open a preview.
    conditions->activeOnly()->setChecked(true);
    click(conditions->findChild<QPushButton *>(QStringLiteral("btnOk")));
    EXPECT_EQ(ledger->model()->rowCount(), 0);
    EXPECT_EQ(ledger->accountLabel()->text(), QStringLiteral("5001002  主营业务收入/提供劳务收入"));
    WhenShown<Tprintform> nothing([](Tprintform *) { ADD_FAILURE() << "empty ledger printed"; });
    click(ledger->findChild<QPushButton *>(QStringLiteral("btnPrint")));
    EXPECT_FALSE(nothing.shown());
}

TEST_F(LedgerScreensTest, AnExpandedJournalOpensFromItsConditionsAndADoubleClickShowsTheVoucher)
{
    auto *conditions = openConditions<Trjz1>("N85", "rjz1");
    ASSERT_TRUE(conditions);
    // The account list starts on 1001.
    EXPECT_EQ(conditions->account()->currentText(), QStringLiteral("1001-库存现金"));
    // The expansion is for the amount format only.
    conditions->foreignFormat()->setChecked(true);
    EXPECT_FALSE(conditions->expand()->isEnabled());
    conditions->findChild<QRadioButton *>(QStringLiteral("rbAmount"))->setChecked(true);
    EXPECT_TRUE(conditions->expand()->isEnabled());
    QTest::keyClick(conditions->period()->fromMonth(), Qt::Key_Home);
    conditions->expand()->setFocus();
    // Space checks the box and Return submits the dialog.
    QTest::keyClick(conditions->expand(), Qt::Key_Space);
    EXPECT_TRUE(conditions->expand()->isChecked());
    QTest::keyClick(conditions->expand(), Qt::Key_Return);

    auto *journal = qobject_cast<Trjz *>(FindForm(QStringLiteral("rjz")));
    ASSERT_TRUE(journal);
    new QAbstractItemModelTester(journal->model(),
                                 QAbstractItemModelTester::FailureReportingMode::Fatal, journal);
    EXPECT_EQ(journal->windowTitle(), QStringLiteral("日记帐"));
    EXPECT_EQ(journal->accountLabel()->text(), QStringLiteral("1001  库存现金"));
    // The March receipt shows through its two income lines; the month total counts it once.
    EXPECT_EQ(ledgerRows(journal),
              (QStringList{"期初余额||||借|1,000.00", "收款1|5001001|50.00||借|1,050.00",
                           "收款2|1002||1,050.00|平|", "本月合计||50.00|1,050.00|平|",
                           "本年累计||50.00|1,050.00||", "收款1|5001001|200.00||借|200.00",
                           "收款1|5001002|100.00||借|300.00", "本月合计||300.00||借|300.00",
                           "本年累计||350.00|1,050.00||"}));

    // The window must be exposed so that visualRect and the mouse events use real geometry.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(journal));
    QTableView *grid = journal->amountGrid();
    // Row 6 is the March line against 5001002.
    const QRect cell = grid->visualRect(grid->model()->index(6, DetailLedgerModel::Pzzy));
    VoucherKey opened;
    WhenShown<Tzw_kjpz> voucher([&opened](Tzw_kjpz *form) {
        opened = form->voucher().loadedKey;
        form->reject();
    });
    // The click makes the cell current and the double-click opens voucher 3/1 of 2008.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_TRUE(voucher.shown());
    EXPECT_EQ(opened, (VoucherKey{2008, 3, 1}));
}

TEST_F(LedgerScreensTest, ConditionsThatTheBooksRefuseShowTheirMessageAndOpenNothing)
{
    // Each case names the menu action, the kept dialog, the window that must not open, how to
    // spoil the conditions and the one message expected.
    struct Case
    {
        const char *component, *dialog, *window;
        std::function<void(QWidget *)> fill;
        const char *message;
    };
    // Returns a filler that sets the year and the month range on the dialog's PeriodFields.
    const auto period = [](int year, int from, int to) {
        return [=](QWidget *dialog) {
            auto *fields = dialog->findChild<PeriodFields *>();
            fields->year()->setValue(year);
            fields->setMonths(from, to);
        };
    };
    // Returns a filler that writes the two account-range fields; empty strings clear them.
    const auto range = [](const char *first, const char *last) {
        return [=](QWidget *dialog) {
            dialog->findChild<QLineEdit *>(QStringLiteral("edCode1"))
                ->setText(QString::fromLatin1(first));
            dialog->findChild<QLineEdit *>(QStringLiteral("edCode2"))
                ->setText(QString::fromLatin1(last));
        };
    };
    // The books open in January 2008 and the current month is March 2008. Each case falls before
    // the first, goes past the second, leaves the range or account empty, or reverses the range.
    // period(2008, 2, 4) has a valid first month, so the general ledger complains about the last
    // one.
    const Case cases[] = {
        {"N86", "mxz1", "mxz", period(2007, 12, 12), "起始月份不能小于开帐日期"},
        {"N86", "mxz1", "mxz", period(2008, 4, 4), "起始月份不能大于当前会计月份"},
        {"N86", "mxz1", "mxz", range("", ""), "请选择科目范围    "},
        {"N86", "mxz1", "mxz", range("1002", "1001"), "选择科目范围应按从小到大的次序"},
        {"N85", "rjz1", "rjz", period(2009, 1, 1), "起始月份不能大于当前会计月份"},
        {"N85", "rjz1", "rjz",
         [](QWidget *dialog) {
             dialog->findChild<QComboBox *>(QStringLiteral("cbAccount"))->setCurrentIndex(-1);
         },
         "请选择科目    "},
        {"N88", "zflz1", "zflz", period(2008, 2, 4), "终止月份不能大于当前会计月份"},
        {"N88", "zflz1", "zflz", period(2007, 1, 3), "起始月份不能小于开帐日期"},
        {"N88", "zflz1", "zflz", range("1002", "1001"), "选择科目范围应按从小到大的次序"},
        {"mnPzPingHeng", "phb1", "phb", period(2007, 12, 12), "月份不能小于开帐日期"},
        {"mnPzPingHeng", "phb1", "phb", period(2008, 4, 4), "月份不能大于当前会计月份"},
    };
    // SCOPED_TRACE tags every failure with the case's message.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        m_form.action(QString::fromLatin1(c.component))->trigger();
        auto *dialog = qobject_cast<QDialog *>(findKeptDialog(QString::fromLatin1(c.dialog)));
        ASSERT_TRUE(dialog);
        c.fill(dialog);
        m_messages.clear();
        click(dialog->findChild<QPushButton *>(QStringLiteral("btnOk")));
        EXPECT_EQ(m_messages.texts(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_TRUE(dialog->isVisible()) << "the dialog stays for a correction";
        // A refused dialog must not have created its window.
        EXPECT_FALSE(FormExists(QString::fromLatin1(c.window)));
        dialog->reject();
        // The next case starts from the current period again.
        dialog->findChild<PeriodFields *>()->year()->setValue(2008);
        dialog->findChild<PeriodFields *>()->setMonths(3, 3);
        // Only dialogs with range fields are reset. The journal dialog has none, so findChild
        // returns null and the block is skipped.
        if (auto *first = dialog->findChild<QLineEdit *>(QStringLiteral("edCode1"))) {
            first->setText(QStringLiteral("1001"));
            dialog->findChild<QLineEdit *>(QStringLiteral("edCode2"))->clear();
        }
    }
}

TEST_F(LedgerScreensTest, TheTrialBalanceShowsEachAccountUnderBandedHeadersWithShadedOddRows)
{
    // Expected for 1001 in February: opening 1000 + 200 − 50 + 300 − 100 = 1,350; month 40 and 10;
    // closing 1,350 + 40 − 10 = 1,380; year 200 + 300 + 40 = 540 and 50 + 100 + 10 = 160.
    Sql::exec(db(), QStringLiteral("update account_ye set ncye=1000,ljjf=200,ljdf=50,jf1=300,"
                                   "df1=100,jf2=40,df2=10 where itembm='1001'"));
    auto *conditions = openConditions<Tphb1>("mnPzPingHeng", "phb1");
    ASSERT_TRUE(conditions);
    EXPECT_EQ(conditions->windowTitle(), QStringLiteral("平衡表条件"));
    // The level starts at 1.
    EXPECT_EQ(conditions->level()->value(), 1);
    // Up moves the month from 3 to 2, and Return submits.
    QTest::keyClick(conditions->period()->fromMonth(), Qt::Key_Up);
    QTest::keyClick(conditions->period()->fromMonth(), Qt::Key_Return);

    auto *balance = qobject_cast<Tphb *>(FindForm(QStringLiteral("phb")));
    ASSERT_TRUE(balance);
    new QAbstractItemModelTester(balance->model(),
                                 QAbstractItemModelTester::FailureReportingMode::Fatal, balance);
    EXPECT_EQ(balance->windowTitle(), QStringLiteral("试算平衡表"));
    EXPECT_EQ(balance->label(QStringLiteral("lbYear"))->text(), QStringLiteral("2008年"));
    EXPECT_EQ(balance->label(QStringLiteral("lbPeriod"))->text(), QStringLiteral("2月"));
    QTableView *grid = balance->grid();
    // Level 1: 1001, 1002, 5001 and the total row.
    ASSERT_EQ(grid->model()->rowCount(), 4);
    QStringList row;
    for (const char *column :
         {"itembm", "kmmc", "qcjf", "qcdf", "bqjf", "bqdf", "qmjf", "qmdf", "bnjf", "bndf"})
        row << shown(grid, 0, QString::fromLatin1(column));
    EXPECT_EQ(row, (QStringList{"1001", "库存现金", "1,350.00", "", "40.00", "10.00", "1,380.00",
                                "", "540.00", "160.00"}));
    // The total row shows 合计 in the code column.
    EXPECT_EQ(shown(grid, 3, QStringLiteral("itembm")), QStringLiteral("合计"));
    const auto *header = static_cast<BandedHeader *>(grid->horizontalHeader());
    const int qcjf = columnOf(grid->model(), QStringLiteral("qcjf"));
    const int bndf = columnOf(grid->model(), QStringLiteral("bndf"));
    EXPECT_EQ(header->bandCaption(qcjf), QStringLiteral("期初余额"));
    EXPECT_EQ(header->caption(qcjf), QStringLiteral("借方"));
    EXPECT_EQ(header->bandCaption(bndf), QStringLiteral("本年累计"));
    EXPECT_EQ(header->caption(bndf), QStringLiteral("贷方"));
    // The hh column is in the model but hidden from view.
    EXPECT_TRUE(grid->isColumnHidden(columnOf(grid->model(), QStringLiteral("hh"))));
    // Rows alternate white and the tooltip base colour, starting white at row 0.
    EXPECT_EQ(background(grid, 0), QBrush(Qt::white));
    EXPECT_EQ(background(grid, 1), QToolTip::palette().toolTipBase());
    EXPECT_EQ(background(grid, 2), QBrush(Qt::white));

    // Printing sends all four rows, the total included, under family rpt16.
    WhenShown<Tprintform> preview([](Tprintform *form) {
        EXPECT_EQ(form->family(), QStringLiteral("rpt16"));
        EXPECT_EQ(form->rows()->rowCount(), 4);
        form->reject();
    });
    click(balance->findChild<QPushButton *>(QStringLiteral("btnPrint")));
    EXPECT_TRUE(preview.shown());
    EXPECT_EQ(AppContext.PrintKind, 2);
    EXPECT_EQ(AppContext.PrintText2, QStringLiteral("2月"));
}

TEST_F(LedgerScreensTest, TheGeneralLedgerShadesAlternateAccountBlocks)
{
    auto *conditions = openConditions<Tzflz1>("N88", "zflz1");
    ASSERT_TRUE(conditions);
    EXPECT_EQ(conditions->windowTitle(), QStringLiteral("总帐条件"));
    // Home sets the first month to January, and Return submits.
    QTest::keyClick(conditions->period()->fromMonth(), Qt::Key_Home);
    QTest::keyClick(conditions->period()->fromMonth(), Qt::Key_Return);

    auto *ledger = qobject_cast<Tzflz *>(FindForm(QStringLiteral("zflz")));
    ASSERT_TRUE(ledger);
    new QAbstractItemModelTester(ledger->model(),
                                 QAbstractItemModelTester::FailureReportingMode::Fatal, ledger);
    EXPECT_EQ(ledger->label(QStringLiteral("lbPeriod"))->text(), QStringLiteral("1月--3月"));
    QTableView *grid = ledger->grid();
    // Three level-1 accounts of seven rows each: the opening and two rows a month.
    ASSERT_EQ(grid->model()->rowCount(), 21);
    QStringList first;
    for (int r = 0; r < 3; ++r) {
        QStringList cells;
        for (const char *column : {"itembm", "yf", "pzzy", "jfje", "dfje", "jhdmc", "ye"})
            cells << shown(grid, r, QString::fromLatin1(column));
        first << cells.join(u'|');
    }
    // Only the opening row shows the code. January's total balances 50 against 1,050, and the year
    // row carries no direction.
    EXPECT_EQ(first,
              (QStringList{"1001|1月|期初余额|||借|1,000.00", "|1月|本月合计|50.00|1,050.00|平|",
                           "|1月|本年累计|50.00|1,050.00||"}));
    // Shading goes by account block: rows 0–6 are white, 7–13 are shaded and 14–20 are white
    // again.
    EXPECT_EQ(background(grid, 6), QBrush(Qt::white));
    EXPECT_EQ(background(grid, 7), QToolTip::palette().toolTipBase());
    EXPECT_EQ(background(grid, 14), QBrush(Qt::white));
}

TEST_F(LedgerScreensTest, TheAccountSummarySumsTheMonthPerLevelOneAccountWithItsFooters)
{
    auto *conditions = openConditions<Tkmhz1>("mnPzKmTatal", "kmhz1");
    ASSERT_TRUE(conditions);
    // The dates start at the current month, March 2008.
    EXPECT_EQ(conditions->fromDate()->date(), QDate(2008, 3, 1));
    EXPECT_EQ(conditions->toDate()->date(), QDate(2008, 3, 31));
    // Moving the start past the end pulls the end along to the same day.
    conditions->fromDate()->setDate(QDate(2008, 4, 2));
    EXPECT_EQ(conditions->toDate()->date(), QDate(2008, 4, 2)) << "the range never runs back";
    conditions->fromDate()->setDate(QDate(2008, 1, 1));
    conditions->toDate()->setDate(QDate(2008, 3, 31));
    // Only posted vouchers are summed, so the unposted March voucher drops out.
    conditions->posted()->button(1)->setChecked(true); // 登帐 是
    click(conditions->findChild<QPushButton *>(QStringLiteral("btnOk")));

    auto *summary = qobject_cast<Tkmhz *>(FindForm(QStringLiteral("kmhz")));
    ASSERT_TRUE(summary);
    QTableView *grid = summary->grid();
    // January's posted lines roll up to three level-one accounts: 1001 with 50 and 1,050, 1002
    // with 1,050 debit, and 5001 with 50 credit. Each side totals 1,100 in the footers.
    ASSERT_EQ(grid->model()->rowCount(), 3);
    EXPECT_EQ(shown(grid, 0, QStringLiteral("itembm")), QStringLiteral("1001"));
    EXPECT_EQ(shown(grid, 0, QStringLiteral("jfje")), QStringLiteral("50.00"));
    EXPECT_EQ(shown(grid, 0, QStringLiteral("dfje")), QStringLiteral("1,050.00"));
    EXPECT_EQ(summary->label(QStringLiteral("lbCount"))->text(), QStringLiteral("合计：3"));
    EXPECT_EQ(summary->label(QStringLiteral("lbDebits"))->text(), QStringLiteral("1,100.00"));
    EXPECT_EQ(summary->label(QStringLiteral("lbCredits"))->text(), QStringLiteral("1,100.00"));
    EXPECT_EQ(summary->label(QStringLiteral("lbRange"))->text(),
              QStringLiteral("日期：2008-01-01 至 2008-03-31"));
}
