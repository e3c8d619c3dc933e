/*
 * Tests the opening-balance screens: the year dialog Tkmqc1 that opens the Tkmqc grid, entering
 * amounts in the grid, its balance check and its menu entry. The fixture initialises a set for
 * March 2008, copies each 2008 account_ye row into 2009 with ncye 0, moves ztInfo to January 2009
 * and reloads the context, so 2009 is the current year. Helpers read stored balances back from
 * account_ye, find a grid row by account code, and type through the view's own editor so that
 * commits take the user's path. m_messages records every message box for the checks.
 */
#include "screentest.h"

#include "screentesting.h"

#include "core/context/appcontext.h"
#include "core/context/tdm1.h"
#include "core/db/sql.h"
#include "core/login/accountsetsetup.h"
#include "ui/widgets/messages.h"
#include "ui/app/syspublicui.h"
#include "ui/app/tmainform.h"
#include "ui/masterdata/tkmqc.h"
#include "ui/masterdata/tkmqc1.h"
#include "ui/screens.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

// A fresh account set opened in March 2008, now in 2009, with the data module on it.
class OpeningScreensTest : public SetScreenTest
{
protected:
    void SetUp() override
    {
        SetScreenTest::SetUp();
        AccountSetSetup::Settings settings;
        settings.year = 2008;
        settings.month = 3;
        ASSERT_TRUE(AccountSetSetup::initialise(db(), settings).ok());
        // Each 2008 balance row gets a 2009 twin with ncye 0, so the 2009 balances the tests read
        // and write exist.
        Sql::exec(db(), QStringLiteral("insert into account_ye (kjnf, itembm, ncye) "
                                       "select 2009, itembm, 0 from account_ye where kjnf = 2008"));
        Sql::exec(db(), QStringLiteral("update ztInfo set kjnf = 2009, kjyf = 1"));
        // LoadContext must follow the ztInfo change so the data module sees 2009.
        m_dm.LoadContext();
    }
    Money stored(int year, const char *code, const char *column) const
    {
        // The column name is put into the SQL text, so callers pass fixed column names. Year and
        // code are bound parameters.
        return Money::fromSqlValue(
            Sql::scalar(db(),
                        QStringLiteral("select %1 from account_ye where kjnf = ? and itembm = ?")
                            .arg(QLatin1String(column)),
                        {year, QString::fromUtf8(code)}));
    }
    // Opens the grid through the year dialog.
    Tkmqc *openYear(int year)
    {
        // The dialog lives only in this call. OK opens or reuses the grid window, found by its
        // form name. Null comes back when no such window is open.
        Tkmqc1 dialog;
        dialog.show();
        dialog.yearBox()->setValue(year);
        QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
        return qobject_cast<Tkmqc *>(FindForm(QStringLiteral("kmqc")));
    }
    static int rowOf(Tkmqc *grid, const QString &code)
    {
        const QAbstractItemModel *model = grid->grid()->model();
        // A linear scan of the Code column. It returns -1 when no row carries the code, and
        // callers check for that.
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->index(row, Tkmqc::Code).data().toString() == code)
                return row;
        }
        return -1;
    }
    static QString cell(Tkmqc *grid, int row, int column)
    {
        return grid->grid()->model()->index(row, column).data().toString();
    }
    // Types an amount into a cell as the user does: start editing, type, Enter.
    static void typeAmount(Tkmqc *grid, int row, int column, const QString &text)
    {
        QTableView *view = grid->grid();
        const QModelIndex index = view->model()->index(row, column);
        // The current index is set first so the edit opens on that cell.
        view->setCurrentIndex(index);
        view->edit(index);
        auto *editor = qobject_cast<QLineEdit *>(view->indexWidget(index));
        // ASSERT in a void helper returns only from the helper. The calling test carries on.
        ASSERT_TRUE(editor);
        // selectAll makes the typed text replace the cell's amount instead of adding to it.
        editor->selectAll();
        type(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents(); // the view commits the editor's text after the key
    }

    ScriptedMessages m_messages;
};

TEST_F(OpeningScreensTest, TheYearDialogRefusesYearsOutsideTheBooks)
{
    Tkmqc1 dialog;
    dialog.show();
    EXPECT_EQ(dialog.yearBox()->value(), 2009);
    // 2010 is after the current year 2009, and 2007 is before the opening year 2008. Each is
    // refused with one message, the dialog stays open and no grid appears.
    dialog.yearBox()->setValue(2010);
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    dialog.yearBox()->setValue(2007);
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    EXPECT_EQ(m_messages.texts(), QStringList({QStringLiteral("年份不能大于当前会计年份"),
                                               QStringLiteral("年份不能小于开帐年份")}));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(FormExists(QStringLiteral("kmqc")));
}

TEST_F(OpeningScreensTest, EditableColumnsFollowTheYear)
{
    Tkmqc *grid = openYear(2008);
    ASSERT_TRUE(grid);
    EXPECT_FALSE(FormExists(QStringLiteral("kmqc1"))) << "the year dialog closes";
    EXPECT_EQ(grid->year(), 2008);
    const QAbstractItemModel *model = grid->grid()->model();
    // 2008 is a past year, so no amount column is editable.
    for (int column : {Tkmqc::Ncye, Tkmqc::Ljjf, Tkmqc::Ljdf})
        EXPECT_FALSE(model->flags(model->index(0, column)) & Qt::ItemIsEditable) << column;

    // The same window shows the current year, where all three may change.
    EXPECT_EQ(openYear(2009), grid);
    EXPECT_EQ(grid->year(), 2009);
    for (int column : {Tkmqc::Ncye, Tkmqc::Ljjf, Tkmqc::Ljdf})
        EXPECT_TRUE(model->flags(model->index(0, column)) & Qt::ItemIsEditable) << column;
    for (int column :
         {Tkmqc::Code, Tkmqc::Name, Tkmqc::Direction, Tkmqc::Opening, Tkmqc::Auxiliary})
        EXPECT_FALSE(model->flags(model->index(0, column)) & Qt::ItemIsEditable) << column;
    QStringList headers;
    for (int column = 0; column < model->columnCount(); ++column)
        headers << model->headerData(column, Qt::Horizontal).toString();
    EXPECT_EQ(headers, QStringList({"科目编码", "科目名称", "方向", "年初余额", "累计借方金额",
                                    "累计贷方金额", "期初余额", "辅助核算"}));

    // Books opened in January have nothing accumulated in their first year.
    Sql::exec(db(), QStringLiteral("update ztInfo set qykjnf = 2009, qykjyf = 1"));
    // After the opening moves to January 2009, the reopened grid keeps ncye editable but locks
    // both accumulated columns.
    m_dm.LoadContext();
    openYear(2009);
    EXPECT_TRUE(model->flags(model->index(0, Tkmqc::Ncye)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model->flags(model->index(0, Tkmqc::Ljjf)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model->flags(model->index(0, Tkmqc::Ljdf)) & Qt::ItemIsEditable);
}

TEST_F(OpeningScreensTest, RowsAreWrittenWhenTheCursorLeavesThemOrTheWindowCloses)
{
    // Marking 2202 for department and foreign-currency accounting gives its Auxiliary cell the two
    // labels checked below.
    Sql::exec(db(), QStringLiteral("update iteminfo set bmhs = 1, wbhs = 1 where itembm = '2202'"));
    Tkmqc *grid = openYear(2009);
    ASSERT_TRUE(grid);
    QAbstractItemModel *model = grid->grid()->model();
    // The tester is parented to the model and aborts the test on any breach of the model's rules
    // during the edits.
    new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::Fatal,
                                 model);
    const int payable = rowOf(grid, QStringLiteral("2202"));
    ASSERT_GE(payable, 0);
    EXPECT_EQ(cell(grid, payable, Tkmqc::Name), QStringLiteral("应付账款"));
    EXPECT_EQ(cell(grid, payable, Tkmqc::Direction), QStringLiteral("贷"));
    EXPECT_EQ(cell(grid, payable, Tkmqc::Auxiliary), QStringLiteral("外币核算,部门核算"));
    EXPECT_EQ(cell(grid, payable, Tkmqc::Ncye), QString()) << "zero shows blank";

    typeAmount(grid, payable, Tkmqc::Ncye, QStringLiteral("12345.6"));
    typeAmount(grid, payable, Tkmqc::Ljjf, QStringLiteral("345.6"));
    EXPECT_EQ(cell(grid, payable, Tkmqc::Ncye), QStringLiteral("12,345.60"));
    // For credit account 2202 with no ljdf: 12,345.60 less the 345.60 debit gives the 12,000.00
    // opening.
    EXPECT_EQ(cell(grid, payable, Tkmqc::Opening), QStringLiteral("12,000.00"));
    EXPECT_EQ(stored(2009, "2202", "ncye"), Money()) << "written only when the row is left";
    // Text that is no amount is refused with a word, and the cell keeps its amount.
    const std::pair<const char *, QString> refusals[] = {
        {"abc", QStringLiteral("“abc”不是有效的金额：请输入数字，最多两位小数")},
        {"1.234", QStringLiteral("“1.234”不是有效的金额：请输入数字，最多两位小数")},
        {"1234567890123", Money::outOfRangeMessage()},
    };
    for (const auto &[wrong, said] : refusals) {
        m_messages.clear();
        typeAmount(grid, payable, Tkmqc::Ljjf, QString::fromUtf8(wrong));
        QApplication::processEvents(); // the refusal is said once the editor has closed
        EXPECT_EQ(cell(grid, payable, Tkmqc::Ljjf), QStringLiteral("345.60")) << wrong;
        ASSERT_EQ(m_messages.messages().size(), 1) << wrong;
        EXPECT_EQ(m_messages.messages().first().caption, QStringLiteral("提示"));
        EXPECT_EQ(m_messages.messages().first().text, said);
    }
    m_messages.clear();

    // Moving down leaves the row, and that writes both typed amounts.
    QTest::keyClick(grid->grid(), Qt::Key_Down);
    EXPECT_EQ(stored(2009, "2202", "ncye"), *Money::parse(u"12345.60"));
    EXPECT_EQ(stored(2009, "2202", "ljjf"), *Money::parse(u"345.60"));

    // An amount still being typed when the window closes is written too.
    const int bank = rowOf(grid, QStringLiteral("1002"));
    QTableView *view = grid->grid();
    const QModelIndex index = view->model()->index(bank, Tkmqc::Ncye);
    view->setCurrentIndex(index);
    view->edit(index);
    auto *editor = qobject_cast<QLineEdit *>(view->indexWidget(index));
    ASSERT_TRUE(editor);
    type(editor, QStringLiteral("-7.5"));
    // Closing with the editor still open must commit its -7.5 and write it.
    QTest::mouseClick(grid->closeButton(), Qt::LeftButton);
    EXPECT_FALSE(FormExists(QStringLiteral("kmqc")));
    EXPECT_EQ(stored(2009, "1002", "ncye"), *Money::parse(u"-7.50"));
    // Only the 2009 row changes. The 2008 balance of 1002 stays zero.
    EXPECT_EQ(stored(2008, "1002", "ncye"), Money());
}

TEST_F(OpeningScreensTest, TheBalanceCheckStopsAtTheFirstParentThatDiffers)
{
    // Parent 1002 holds 140, but its children hold 100 and 50, a sum of 150. The check warns of
    // -10 and puts the cursor on 1002.
    const std::pair<const char *, const char *> figures[] = {
        {"1002", "140"}, {"1002001", "100"}, {"1002002", "50"}};
    for (const auto &[code, amount] : figures)
        Sql::exec(db(),
                  QStringLiteral("update account_ye set ncye = ? where kjnf = 2009 and itembm = ?"),
                  {Money::parse(QString::fromUtf8(amount))->toSqlValue(), QString::fromUtf8(code)});
    Tkmqc *grid = openYear(2009);
    ASSERT_TRUE(grid);
    QTest::mouseClick(grid->checkButton(), Qt::LeftButton);
    ASSERT_EQ(m_messages.messages().size(), 1);
    EXPECT_EQ(m_messages.messages().at(0).kind, QStringLiteral("warning"));
    EXPECT_EQ(m_messages.messages().at(0).text,
              QStringLiteral("1002科目期初余额与下一级科目期初余额汇总不符,相差-10"));
    EXPECT_EQ(grid->grid()->currentIndex().row(), rowOf(grid, QStringLiteral("1002")));

    // Corrected in the grid (not yet written: the check writes it first), then the equity.
    typeAmount(grid, rowOf(grid, QStringLiteral("1002")), Tkmqc::Ncye, QStringLiteral("150"));
    m_messages.clear();
    QTest::mouseClick(grid->checkButton(), Qt::LeftButton);
    // With 1002 at 150 the parent matches its children. The whole set is out by 150, and the
    // cursor returns to row 0.
    EXPECT_EQ(m_messages.texts(), QStringList{QStringLiteral("期初余额不平,相差150")});
    EXPECT_EQ(stored(2009, "1002", "ncye"), *Money::parse(u"150"));
    EXPECT_EQ(grid->grid()->currentIndex().row(), 0);

    // 150.00 on 3001 offsets the 150 in 1002, so the next check reports balance.
    typeAmount(grid, rowOf(grid, QStringLiteral("3001")), Tkmqc::Ncye, QStringLiteral("150.00"));
    m_messages.clear();
    QTest::mouseClick(grid->checkButton(), Qt::LeftButton);
    ASSERT_EQ(m_messages.messages().size(), 1);
    EXPECT_EQ(m_messages.messages().at(0).caption, QStringLiteral("提示"));
    EXPECT_EQ(m_messages.messages().at(0).text, QStringLiteral("期初余额已经平衡"));
    EXPECT_EQ(grid->grid()->currentIndex().row(), 0);
}

TEST_F(OpeningScreensTest, TheMenuEntryOpensTheYearDialogOnce)
{
    Tmainform main;
    registerScreens(main);
    // Two triggers must leave just one visible kmqc1 window.
    main.action(QStringLiteral("MenuItem20"))->trigger();
    main.action(QStringLiteral("MenuItem20"))->trigger();
    int open = 0;
    for (QWidget *window : QApplication::topLevelWidgets())
        open += window->objectName() == QLatin1String("kmqc1") && window->isVisible();
    EXPECT_EQ(open, 1);
    auto *dialog = qobject_cast<Tkmqc1 *>(FindForm(QStringLiteral("kmqc1")));
    ASSERT_TRUE(dialog);
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    auto *grid = qobject_cast<Tkmqc *>(FindForm(QStringLiteral("kmqc")));
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->year(), 2009);
    // The title is expected twice after the two menu triggers and the one OK.
    EXPECT_EQ(Sql::scalar(db(), QStringLiteral("select count(*) from Oplog where title = ?"),
                          {QStringLiteral("进入年期初数据")})
                  .toInt(),
              2);
}
