// The voucher query: the condition window and the list, driven from the keyboard.

#include "screentest.h"
#include "screentesting.h"

#include "core/context/appcontext.h"
#include "core/db/sql.h"
#include "core/rowset/rowsetmodel.h"
#include "ui/app/syspublicui.h"
#include "ui/app/tmainform.h"
#include "ui/ledger/tprintform.h"
#include "ui/masterdata/tzw_kmzd.h"
#include "ui/screens.h"
#include "ui/voucher/tpzcx.h"
#include "ui/voucher/tpzcx1.h"
#include "ui/voucher/tzw_kjpz.h"
#include "ui/voucher/voucherlinemodel.h"
#include "ui/widgets/messages.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QAction>
#include <QDateEdit>
#include <QHeaderView>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>

// March 2008 with vouchers 1, 2 and 3, number 3 of April and number 1 of February, each of two
// lines of 张三, who may enter and query vouchers and is logged in.
class VoucherQueryScreenTest : public SetScreenTest
{
protected:
    VoucherQueryScreenTest()
        : SetScreenTest(QStringLiteral("凭证查询"))
    {}

    void SetUp() override
    {
        SetScreenTest::SetUp();
        // Tpzcx1 keeps confirmed conditions between showings, as the tests below rely on. They are
        // forgotten before and after each test so that no test sees another test's conditions.
        Tpzcx1::forgetConditions();
        setPeriods(2008, 1, 2008, 3);
        Sql::exec(db(), QStringLiteral("insert into op_detail (id,name,password,bz1,bz2) "
                                       "values (2,'张三','',1,1)"));
        logIn(QStringLiteral("张三"));
        // February's number 1 and April's number 3 lie outside March, so the default month range
        // must leave them out. April's voucher shares its number with March's number 3, which the
        // shading test uses.
        for (const auto &[month, number] : {std::pair{2, 1}, {3, 1}, {3, 2}, {3, 3}, {4, 3}})
            storeVoucher(month, number, 2);
    }

    void TearDown() override
    {
        SetScreenTest::TearDown();
        Tpzcx1::forgetConditions();
    }

    // A voucher of 2008 dated the 10th: 100 from 1002001 to 1001 on each pair of lines.
    void storeVoucher(int month, int number, int lines)
    {
        for (int line = 1; line <= lines; ++line) {
            const bool debit = line % 2 == 1;
            Sql::exec(db(),
                      QStringLiteral("insert into account (kjnf,kjyf,pzbh,pzfl,rq,pzzy,itembm,"
                                     "jfje,dfje,zd,fjs,fhbz,jzbz,linecount) "
                                     "values (2008,?,?,?,?,?,?,?,?,'张三',0,0,0,?)"),
                      {month, number, line, Sql::dateValue(QDate(2008, month, 10)),
                       QStringLiteral("备用金%1").arg(number),
                       debit ? QStringLiteral("1001") : QStringLiteral("1002001"),
                       debit ? QStringLiteral("100") : QStringLiteral("0"),
                       debit ? QStringLiteral("0") : QStringLiteral("100"), lines});
        }
    }

    // The condition window of the menu entry, with the keyboard in it.
    Tpzcx1 *openConditions(Tmainform &form)
    {
        // The window is activated and waited for because press() sends keys to
        // QApplication::focusWidget(). The helper returns null if the action left no pzcx1 form.
        form.action(QStringLiteral("N71"))->trigger();
        auto *window = qobject_cast<Tpzcx1 *>(FindForm(QStringLiteral("pzcx1")));
        if (window) {
            QApplication::setActiveWindow(window);
            EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        }
        return window;
    }

    // A key for the widget with the focus, or for `target` (the list's grid, which gets the
    // keyboard back when the voucher form closes).
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                      QWidget *target = nullptr)
    {
        // An ASSERT here leaves only this helper, not the calling test, though the failure is
        // still recorded. processEvents lets the work queued by the key run before the caller
        // checks results.
        target = target ? target : QApplication::focusWidget();
        ASSERT_TRUE(target);
        QTest::keyClick(target, key, modifiers);
        QCoreApplication::processEvents();
    }

    // Types into a field that is given the focus as a Tab would give it.
    static void typeInto(QWidget *field, const QString &text)
    {
        // A Tab focus reason plus selectAll makes the typed text replace the field's content. For
        // example, typing 0 into a number box holding 3 gives 0, not 30.
        field->setFocus(Qt::TabFocusReason);
        if (auto *line = qobject_cast<QLineEdit *>(field))
            line->selectAll();
        if (auto *spin = qobject_cast<QAbstractSpinBox *>(field))
            spin->selectAll();
        type(field, text);
    }

    // The list's rows as "month-number/line".
    static QStringList listed(const Tpzcx &list)
    {
        QStringList rows;
        const RowSet &set = list.model()->rowSet();
        for (int r = 0; r < set.rowCount(); ++r)
            rows << QStringLiteral("%1-%2/%3")
                        .arg(set.value(r, QStringLiteral("kjyf")).toInt())
                        .arg(set.value(r, QStringLiteral("pzbh")).toInt())
                        .arg(set.value(r, QStringLiteral("pzfl")).toInt());
        return rows;
    }

    // Returns null when no pzcx form is open, which the test of refused conditions relies on.
    static Tpzcx *list() { return qobject_cast<Tpzcx *>(FindForm(QStringLiteral("pzcx"))); }
};

TEST_F(VoucherQueryScreenTest, TheMenuEntryShowsOneConditionWindowForTheCurrentMonth)
{
    Tmainform form;
    registerScreens(form);
    Tpzcx1 *conditions = openConditions(form);
    ASSERT_TRUE(conditions);
    // The second trigger must not open another window; the count below expects exactly one visible
    // pzcx1.
    openConditions(form);
    int open = 0;
    for (QWidget *window : QApplication::topLevelWidgets())
        open += window->objectName() == QLatin1String("pzcx1") && window->isVisible();
    EXPECT_EQ(open, 1);
    EXPECT_EQ(conditions->windowTitle(), QStringLiteral("选择凭证查询条件"));
    EXPECT_FALSE(conditions->isModal());
    EXPECT_TRUE(conditions->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(conditions->fromDate()->date(), QDate(2008, 3, 1));
    EXPECT_EQ(conditions->toDate()->date(), QDate(2008, 3, 31));
    EXPECT_EQ(conditions->reviewedChoice(), 0);
    EXPECT_EQ(conditions->postedChoice(), 0);

    // The date boxes keep from <= to.
    conditions->fromDate()->setDate(QDate(2008, 4, 5));
    // Setting the start to 5 April pushes the end up from 31 March to the same day.
    EXPECT_EQ(conditions->toDate()->date(), QDate(2008, 4, 5));
    conditions->toDate()->setDate(QDate(2008, 2, 1));
    // Setting the end to 1 February then pulls the start down from 5 April.
    EXPECT_EQ(conditions->fromDate()->date(), QDate(2008, 2, 1));

    // 取消 closes it; the next showing starts from the month again, nothing having been confirmed.
    click(conditions->findChild<QPushButton *>(QStringLiteral("btnCancel")));
    EXPECT_FALSE(FindForm(QStringLiteral("pzcx1")));
    EXPECT_EQ(openConditions(form)->fromDate()->date(), QDate(2008, 3, 1));
}

TEST_F(VoucherQueryScreenTest, EnterListsTheLinesAndEveryOtherVoucherIsShaded)
{
    Tmainform form;
    registerScreens(form);
    Tpzcx1 *conditions = openConditions(form);
    ASSERT_TRUE(conditions);
    // Number 3 of March and April: the month changes, so does the shading.
    conditions->toDate()->setDate(QDate(2008, 4, 30));
    typeInto(conditions->fromNumber(), QStringLiteral("3"));
    typeInto(conditions->toNumber(), QStringLiteral("3"));
    // Return pressed in the number box confirms the window just as 确定 would.
    press(Qt::Key_Return);

    EXPECT_FALSE(FindForm(QStringLiteral("pzcx1"))) << "确定 closes the condition window";
    Tpzcx *query = list();
    ASSERT_TRUE(query);
    QAbstractItemModelTester tester(query->model(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(query->windowTitle(), QStringLiteral("凭证查询"));
    EXPECT_TRUE(query->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(listed(*query), (QStringList{"3-3/1", "3-3/2", "4-3/1", "4-3/2"}));
    EXPECT_EQ(query->grid()->currentIndex().row(), 0);
    QList<bool> shaded;
    for (int row = 0; row < 4; ++row)
        shaded << query->isShaded(row);
    // Rows 0 and 1 are March's voucher 3 and rows 2 and 3 are April's. The shading starts on and
    // flips only when the voucher changes, not on every row.
    EXPECT_EQ(shaded, (QList<bool>{true, true, false, false}));

    // What the grid paints: the shading colour behind the first voucher, white behind the second.
    query->grid()->clearSelection();
    query->grid()->setCurrentIndex({});
    const QImage picture = query->grid()->viewport()->grab().toImage();
    const QHeaderView *header = query->grid()->horizontalHeader();
    const int summary = query->model()->rowSet().column(QStringLiteral("pzzy"));
    // x lies 4 pixels inside the right edge of the summary column and y lies 4 pixels below each
    // row's top, so both points fall inside the cell.
    const int x = header->sectionViewportPosition(summary) + header->sectionSize(summary) - 4;
    const auto colourAt = [&](int row) {
        return picture.pixelColor(x, query->grid()->rowViewportPosition(row) + 4);
    };
    EXPECT_EQ(colourAt(0), QApplication::palette().toolTipBase().color());
    EXPECT_EQ(colourAt(2), QColor(Qt::white));

    QStringList captions;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical))
            captions << query->model()->headerData(logical, Qt::Horizontal).toString();
    }
    EXPECT_EQ(captions, (QStringList{"日期", "凭证号", "审核", "登帐", "科目编码", "科目名称",
                                     "摘要", "借方金额", "贷方金额"}));

    // The next showing keeps the conditions confirmed.
    conditions = openConditions(form);
    EXPECT_EQ(conditions->toDate()->date(), QDate(2008, 4, 30));
    EXPECT_EQ(conditions->fromNumber()->value(), 3);
    // A summary typed there lists only its lines in the same window.
    typeInto(conditions->summary(), QStringLiteral("备用金3"));
    // The from-number goes back to 0 while the to-number keeps 3, so the typed summary 备用金3 is
    // what picks voucher 3 in both months.
    typeInto(conditions->fromNumber(), QStringLiteral("0"));
    press(Qt::Key_Return);
    // Getting the same pointer back shows that confirming reused the open list window instead of
    // creating a new one.
    EXPECT_EQ(list(), query);
    EXPECT_EQ(listed(*query), (QStringList{"3-3/1", "3-3/2", "4-3/1", "4-3/2"}));
}

TEST_F(VoucherQueryScreenTest, F4PutsWhateverTheChartReturnsIntoTheAccountField)
{
    Tmainform form;
    registerScreens(form);
    Tpzcx1 *conditions = openConditions(form);
    ASSERT_TRUE(conditions);
    typeInto(conditions->toAccount(), QStringLiteral("1001"));
    // F4 opens the chart in PickAny mode for the field with the focus, and the code picked there
    // replaces 1001.
    WhenShown<Tzw_kmzd> picking([](Tzw_kmzd *chart) {
        EXPECT_EQ(chart->mode(), Tzw_kmzd::PickAny);
        ASSERT_TRUE(chart->selectCode(QStringLiteral("1002")));
        chart->pick();
    });
    press(Qt::Key_F4);
    EXPECT_TRUE(picking.shown());
    EXPECT_EQ(conditions->toAccount()->text(), QStringLiteral("1002"));

    // The keyboard is back in the field (the offscreen platform does not hand the window back
    // by itself).
    QApplication::setActiveWindow(conditions);
    ASSERT_TRUE(QTest::qWaitForWindowActive(conditions));
    EXPECT_EQ(QApplication::focusWidget(), conditions->toAccount());
    // A rejected chart clears the field, even though it held 1002 before.
    WhenShown<Tzw_kmzd> leaving([](Tzw_kmzd *chart) { chart->reject(); });
    press(Qt::Key_F4);
    EXPECT_TRUE(leaving.shown());
    EXPECT_EQ(conditions->toAccount()->text(), QString()) << "nothing picked: an empty field";
}

TEST_F(VoucherQueryScreenTest, AnAmountThatIsNoAmountIsShownAndTheWindowStays)
{
    ScriptedMessages messages;
    Tmainform form;
    registerScreens(form);
    Tpzcx1 *conditions = openConditions(form);
    ASSERT_TRUE(conditions);
    typeInto(conditions->fromAmount(), QStringLiteral("100"));
    typeInto(conditions->toAmount(), QStringLiteral("1.005"));
    press(Qt::Key_Return);
    // Only the upper amount 1.005 is named in the message, and the focus is returned to that
    // field.
    EXPECT_EQ(messages.texts(), QStringList{VoucherQuery::Messages::BadAmount.arg("1.005")});
    EXPECT_EQ(FindForm(QStringLiteral("pzcx1")), conditions);
    EXPECT_EQ(QApplication::focusWidget(), conditions->toAmount());
    EXPECT_FALSE(list()) << "no list for conditions that are refused";

    // With both bounds at 100, every line of March's vouchers matches, debit or credit: 3 vouchers
    // × 2 lines = 6.
    typeInto(conditions->toAmount(), QStringLiteral("100"));
    press(Qt::Key_Return);
    ASSERT_TRUE(list());
    EXPECT_EQ(list()->model()->rowCount(), 6) << "both sides of the month's three vouchers";
}

TEST_F(VoucherQueryScreenTest, EnterOpensTheVoucherAndAChangeReadsTheListAgain)
{
    ScriptedMessages messages;
    Tpzcx *query = Tpzcx::showOnce();
    // The list is shown and filled directly, without the condition window.
    ASSERT_TRUE(query->runQuery(VoucherQuery::Conditions::ofMonth(2008, 3)));
    QTableView *grid = query->grid();

    // Down to voucher 2 and Enter: the form shows it; 删除 (answered yes) removes it.
    press(Qt::Key_Down, Qt::NoModifier, grid);
    press(Qt::Key_Down, Qt::NoModifier, grid);
    int shownNumber = 0;
    WhenShown<Tzw_kjpz> deleting([&](Tzw_kjpz *voucher) {
        shownNumber = voucher->numberEdit()->value();
        // The answer true scripts a yes for the confirmation that deleteVoucher asks.
        messages.answer(true);
        voucher->deleteVoucher();
        voucher->quit();
    });
    press(Qt::Key_Return, Qt::NoModifier, grid);
    EXPECT_TRUE(deleting.shown());
    EXPECT_EQ(shownNumber, 2);
    EXPECT_EQ(listed(*query), (QStringList{"3-1/1", "3-1/2", "3-3/1", "3-3/2"}));
    EXPECT_EQ(query->grid()->currentIndex().row(), 0) << "the voucher is gone: the first row";

    // Voucher 3, its second line, changed and saved: the list stands on its first line.
    query->grid()->setCurrentIndex(query->model()->index(3, 4));
    WhenShown<Tzw_kjpz> saving([](Tzw_kjpz *voucher) {
        VoucherLineModel *lines = voucher->lineModel();
        // Row 0 of the voucher's line model is its first line, whose summary the list's row 2 then
        // shows.
        lines->setData(lines->index(0, VoucherLineModel::Summary), QStringLiteral("改过的摘要"),
                       Qt::EditRole);
        EXPECT_TRUE(voucher->saveVoucher());
        voucher->quit();
    });
    // Key_Enter opens the voucher just as Key_Return does.
    press(Qt::Key_Enter, Qt::NoModifier, grid);
    EXPECT_TRUE(saving.shown());
    EXPECT_EQ(query->grid()->currentIndex().row(), 2);
    EXPECT_EQ(query->model()->rowSet().value(2, QStringLiteral("pzzy")),
              QStringLiteral("改过的摘要"));

    // Closed without a change: the list is not read again (the cursor stays).
    query->grid()->setCurrentIndex(query->model()->index(1, 4));
    WhenShown<Tzw_kjpz> looking([](Tzw_kjpz *voucher) { voucher->quit(); });
    press(Qt::Key_Return, Qt::NoModifier, grid);
    EXPECT_TRUE(looking.shown());
    EXPECT_EQ(query->grid()->currentIndex().row(), 1);
}

TEST_F(VoucherQueryScreenTest, ALongListIsReadAsTheGridScrollsAndPrintedWhole)
{
    // Voucher 9's 300 lines bring March to 306 lines: 6 from vouchers 1 to 3 plus 300.
    storeVoucher(3, 9, 300);
    Tpzcx *query = Tpzcx::showOnce();
    ASSERT_TRUE(query->runQuery(VoucherQuery::Conditions::ofMonth(2008, 3)));
    // Only one page of rows is read at first.
    EXPECT_EQ(query->model()->rowCount(), RowSetModel::PageRows);
    QAbstractItemModelTester tester(query->model(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    // (The model tester has read a page of its own meanwhile.)
    for (int i = 0; i < 5 && query->model()->rowCount() < 306; ++i)
        press(Qt::Key_End, Qt::ControlModifier, query->grid());
    EXPECT_EQ(query->model()->rowCount(), 306);
    EXPECT_EQ(query->model()->rowSet().value(305, QStringLiteral("hh")).toInt(), 4);

    // Printing takes every line, read or not yet.
    ASSERT_TRUE(query->runQuery(VoucherQuery::Conditions::ofMonth(2008, 3)));
    int printed = 0;
    QString family;
    WhenShown<Tprintform> preview([&](Tprintform *window) {
        printed = window->rows()->rowCount();
        family = window->family();
        window->close();
    });
    click(query->findChild<QPushButton *>(QStringLiteral("btnPrint")));
    EXPECT_TRUE(preview.shown());
    EXPECT_EQ(family, QStringLiteral("rpt02"));
    EXPECT_EQ(printed, 306);

    // An empty list prints nothing.
    VoucherQuery::Conditions none = VoucherQuery::Conditions::ofMonth(2008, 5);
    ASSERT_TRUE(query->runQuery(none));
    query->print();
    EXPECT_FALSE(QApplication::activeModalWidget());
}

TEST_F(VoucherQueryScreenTest, TheConditionButtonChangesTheListItShows)
{
    Tpzcx *query = Tpzcx::showOnce();
    ASSERT_TRUE(query->runQuery(VoucherQuery::Conditions::ofMonth(2008, 3)));
    WhenShown<Tpzcx1> changing([](Tpzcx1 *conditions) {
        // Opened from the list, the condition window is modal, unlike when it is opened from the
        // menu.
        EXPECT_TRUE(conditions->isModal());
        conditions->setReviewedChoice(2);
        conditions->fromAccount()->setText(QStringLiteral("1002"));
        conditions->toAccount()->setText(QStringLiteral("1002zz"));
        conditions->confirm();
    });
    click(query->findChild<QPushButton *>(QStringLiteral("btnCondition")));
    EXPECT_TRUE(changing.shown());
    // Confirming closes the window, so it is not left open after the list changes.
    EXPECT_FALSE(changing.leftOpen());
    EXPECT_EQ(listed(*query), (QStringList{"3-1/2", "3-2/2", "3-3/2"}));
    EXPECT_EQ(query->conditions().reviewed, VoucherQuery::Flag::No);
}
