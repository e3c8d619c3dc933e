/*
 * Drives the voucher entry form Tzw_kjpz and the dialogs it opens with simulated keys, triggered
 * actions and clicks, over a fresh account set. Each test then checks the form's line model,
 * labels and focus, and the rows the form wrote to the account table. The helpers send each key to
 * the widget that has the focus, and onNextDialog polls for the next modal dialog so a test can
 * act inside it while that dialog's own event loop runs. VoucherScreenTest adds an operator,
 * stores vouchers with plain SQL and builds the form. openForm sets AppContext.FormMode before
 * building the form, and the tests set the other AppContext fields (OpenVoucher*, OperatorName)
 * before calling openForm. VoucherKeyboardTest adds a helper that enters one line by keys and one
 * that reads stored lines back.
 */
#include "clirun.h"
#include "screentest.h"

#include "core/context/appcontext.h"
#include "core/context/tdm1.h"
#include "core/db/sql.h"
#include "core/masterdata/chartcache.h"
#include "report/reportexport.h"
#include "ui/widgets/amountdelegate.h"
#include "ui/widgets/messages.h"
#include "ui/app/tmainform.h"
#include "ui/ledger/tprintform.h"
#include "ui/masterdata/tbmzd2.h"
#include "ui/masterdata/tzw_kmzd.h"
#include "ui/voucher/twb2.h"
#include "ui/voucher/tzw_kjpz.h"
#include "ui/voucher/vouchergrid.h"
#include "ui/voucher/voucherlinemodel.h"
#include "ui/screens.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

// Keys go where the user's keys would go: to the widget with the focus (the grid or the editor
// laid over its cell).
QWidget *focused(QWidget *fallback)
{
    // After a modal picker the form gets the keyboard back when it is active again.
    // (The offscreen platform does not hand it back by itself.)
    if (QApplication::activeWindow() != fallback->window()) {
        // Key events only reach the focus widget of the active window, so the form is made active
        // again and the test waits for that before the focus is read.
        QApplication::setActiveWindow(fallback->window());
        EXPECT_TRUE(QTest::qWaitForWindowActive(fallback->window()));
    }
    // With nothing focused the key goes to the window itself, so a step that moved the focus away
    // still sends its key somewhere visible to the test.
    QWidget *widget = QApplication::focusWidget();
    return widget ? widget : fallback;
}

void press(QWidget *window, Qt::Key key)
{
    // processEvents lets queued work run before the next step or check, such as committing an
    // editor or moving to the next cell.
    QTest::keyClick(focused(window), key);
    QCoreApplication::processEvents();
}

// One key event a character, carrying the character as its text (as an input method does for
// Chinese).
void type(QWidget *window, const QString &text)
{
    for (const QChar c : text) {
        // The key code follows the character: '7' gives Qt::Key_0 + 7, which is Qt::Key_7, '.' and
        // '-' get their own keys, and every other character (letters, '=' and Chinese text) is
        // sent as Qt::Key_A, so the receiver has to read the event's text to see it.
        const int key = c.isDigit()             ? Qt::Key_0 + c.digitValue()
                        : c == QLatin1Char('.') ? Qt::Key_Period
                        : c == QLatin1Char('-') ? Qt::Key_Minus
                                                : Qt::Key_A;
        // Only a KeyPress is built, with no release, and the character itself is passed as the
        // event's text.
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        // The focus is looked up again for each character, because one character can move it, for
        // example when a picker opens or the grid moves to another cell.
        QApplication::sendEvent(focused(window), &event);
        QCoreApplication::processEvents();
    }
}

// Runs `act` on the modal dialog that one of the next steps opens.
template <typename Dialog>
void onNextDialog(std::function<void(Dialog *)> act)
{
    // The timer lives on the heap because it has to outlive this call. It fires every 5 ms, and
    // only inside an event loop, which includes the loop of the modal dialog it is waiting for.
    auto *poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        // Only a modal widget of the requested type counts. Any other modal dialog is ignored and
        // the polling goes on.
        if (auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget())) {
            // The timer is stopped before act runs, because act may start event loops of its own
            // (a preview, a key click on a message box) in which the timer would fire again.
            poll->stop();
            poll->deleteLater();
            act(dialog);
        }
    });
    // The timer must start before the step that opens the dialog, because that step blocks inside
    // the dialog's exec until act closes it.
    poll->start();
}

} // namespace

// The voucher form over a fresh account set in period March 2008, operator 张三 with the voucher
// right.
class VoucherScreenTest : public SetScreenTest
{
protected:
    // The string is the name given to the base fixture for this test's account set.
    VoucherScreenTest()
        : SetScreenTest(QStringLiteral("凭证测试"))
    {}

    void SetUp() override
    {
        // The base SetUp has to run first, since everything below works on its database.
        SetScreenTest::SetUp();
        // Sets the periods of the account set. The class comment gives March 2008 as the current
        // period, so February lies before it and April after it.
        setPeriods(2008, 1, 2008, 3);
        // bz1: the right to enter vouchers, and no other.
        Sql::exec(db(), QStringLiteral("insert into op_detail (id,name,password,bz1) "
                                       "values (2,'张三','',1)"));
        // The operator logs in by the name inserted above. storeVoucher writes the same name into
        // zd, so stored vouchers count as this operator's own.
        logIn(QStringLiteral("张三"));
        // Opens the chart cache on this database; the tests expect the form to show account names
        // such as 库存现金 for the codes typed in.
        CachedChart().open(db());
    }

    // A stored two-line voucher, 100 from 1002 to 1001.
    void storeVoucher(int year, int month, int number)
    {
        // Writes two rows that share year, month and number, with pzfl 1 and 2 and linecount 2.
        // Row 1 debits 100 to 1001 and row 2 credits 100 to 1002001, both dated the 10th. fjs,
        // fhbz and jzbz are 0, so the voucher is neither reviewed nor posted, which the delete
        // tests rely on.
        for (int line = 1; line <= 2; ++line) {
            Sql::exec(db(),
                      QStringLiteral("insert into account (kjnf,kjyf,pzbh,pzfl,rq,pzzy,itembm,"
                                     "jfje,dfje,zd,fjs,fhbz,jzbz,linecount) "
                                     "values (?,?,?,?,?,?,?,?,?,?,0,0,0,2)"),
                      {year, month, number, line, QDate(year, month, 10), QStringLiteral("备用金"),
                       line == 1 ? QStringLiteral("1001") : QStringLiteral("1002001"),
                       line == 1 ? QStringLiteral("100") : QStringLiteral("0"),
                       line == 1 ? QStringLiteral("0") : QStringLiteral("100"),
                       QStringLiteral("张三")});
        }
    }

    std::unique_ptr<Tzw_kjpz> openForm(int mode)
    {
        // FormMode is set before the form is built. The tests use 1 for a new voucher, 2 for a
        // stored one and 3 for a stored one with 复核 visible.
        AppContext.FormMode = mode;
        // The tester is parented to the form, so it is destroyed with it. In Fatal mode, any
        // breach of the model contract during the test aborts the run.
        auto form = std::make_unique<Tzw_kjpz>();
        // Every change the form makes to its lines is checked against the model contract.
        new QAbstractItemModelTester(
            form->lineModel(), QAbstractItemModelTester::FailureReportingMode::Fatal, form.get());
        // The form is shown, activated and awaited, because the key helpers deliver to the focus
        // widget of the active window.
        form->show();
        form->activateWindow();
        QApplication::setActiveWindow(form.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        return form;
    }

    // loadedKey is the year, month and number of the voucher the form has loaded, which is what
    // the navigation tests compare.
    static VoucherKey shown(Tzw_kjpz &form) { return form.voucher().loadedKey; }
    static QString cell(Tzw_kjpz &form, int row, int column)
    {
        // Reads the cell as the grid displays it, so a derived column such as AccountName can be
        // checked as text.
        return form.lineModel()->index(row, column).data(Qt::DisplayRole).toString();
    }
};

// Two stored vouchers, numbered 1 and 7, are enough to show that the next number is the month's
// highest plus one (8), not the count plus one (3).
TEST_F(VoucherScreenTest, ANewVoucherIsDatedThe26thWithTheMonthsNextNumber)
{
    storeVoucher(2008, 3, 1);
    storeVoucher(2008, 3, 7);
    auto form = openForm(1);
    EXPECT_EQ(form->dateEdit()->date(), QDate(2008, 3, 26));
    EXPECT_EQ(form->numberEdit()->value(), 8);
    EXPECT_EQ(form->attachmentsEdit()->value(), 0);
    // A new voucher starts with 10 blank lines, and the review action 复核 stays hidden in mode 1.
    EXPECT_EQ(form->lineModel()->rowCount(), 10);
    EXPECT_FALSE(form->action(QStringLiteral("复核"))->isVisible());

    // April has no vouchers, so moving the date into April proposes 1. Moving back to February
    // keeps the 1 on screen.
    form->dateEdit()->setDate(QDate(2008, 4, 2));
    EXPECT_EQ(form->numberEdit()->value(), 1) << "a later month proposes its own number";
    form->dateEdit()->setDate(QDate(2008, 2, 2));
    EXPECT_EQ(form->numberEdit()->value(), 1) << "an earlier month leaves the number";
}

// ScriptedMessages collects every message the form shows, so the test can check that saving said
// nothing.
TEST_F(VoucherScreenTest, AThreeLineVoucherIsEnteredByKeyboardAndSaved)
{
    ScriptedMessages messages;
    auto form = openForm(1);
    QWidget *w = form.get();
    VoucherGrid *grid = form->grid();
    ASSERT_EQ(grid->currentIndex(), form->lineModel()->index(0, VoucherLineModel::Summary));

    // Line 1: typed account, debit 100.
    type(w, QStringLiteral("提现"));
    // Enter after the summary moves to the account code, and Enter after the code skips the name
    // column and lands on Debit.
    press(w, Qt::Key_Return);
    type(w, QStringLiteral("1001"));
    press(w, Qt::Key_Return);
    EXPECT_EQ(grid->currentIndex().column(), int(VoucherLineModel::Debit)) << "the name is skipped";
    type(w, QStringLiteral("100"));
    // The first Enter commits the debit and moves to Credit. The second Enter leaves the empty
    // credit and goes to the next line's summary.
    press(w, Qt::Key_Return);
    press(w, Qt::Key_Return);
    EXPECT_EQ(cell(*form, 0, VoucherLineModel::AccountName), QStringLiteral("库存现金"));
    EXPECT_EQ(form->debitTotalLabel()->text(), QStringLiteral("100"));

    // Line 2: the summary is copied from above; Enter on the empty account opens the picker.
    ASSERT_EQ(grid->currentIndex(), form->lineModel()->index(1, VoucherLineModel::Summary));
    press(w, Qt::Key_Return);
    EXPECT_EQ(cell(*form, 1, VoucherLineModel::Summary), QStringLiteral("提现"));
    // The picker handler is registered before the Enter that opens it. It checks that only leaf
    // accounts can be picked, then selects 1002001.
    onNextDialog<Tzw_kmzd>([](Tzw_kmzd *picker) {
        EXPECT_EQ(picker->mode(), int(Tzw_kmzd::PickLeaf));
        ASSERT_TRUE(picker->selectCode(QStringLiteral("1002001")));
        picker->pick();
    });
    press(w, Qt::Key_Return);
    EXPECT_EQ(cell(*form, 1, VoucherLineModel::AccountCode), QStringLiteral("1002001"));
    EXPECT_EQ(cell(*form, 1, VoucherLineModel::AccountName), QStringLiteral("银行存款/基本户"));
    grid->editCell(1, VoucherLineModel::Credit);
    type(w, QStringLiteral("50"));
    press(w, Qt::Key_Tab);
    grid->setCurrentIndex(form->lineModel()->index(1, VoucherLineModel::Summary));
    form->action(QStringLiteral("对调"))->trigger();
    EXPECT_EQ(form->voucher().line(1).jfje, Money::fromCents(5000));
    EXPECT_TRUE(form->voucher().line(1).dfje.isZero());

    // Line 3: 平衡 puts the difference on the credit side.
    grid->editCell(2, VoucherLineModel::Summary);
    type(w, QStringLiteral("收回欠款"));
    press(w, Qt::Key_Tab);
    type(w, QStringLiteral("1122"));
    press(w, Qt::Key_Tab);
    form->action(QStringLiteral("平衡"))->trigger();
    EXPECT_EQ(form->voucher().line(2).dfje, Money::fromCents(15000));
    EXPECT_EQ(form->creditTotalLabel()->text(), QStringLiteral("150"));

    // Saving should show no message. The rows are then read back in line order.
    form->action(QStringLiteral("保存(&S)"))->trigger();
    EXPECT_EQ(messages.texts(), QStringList());
    QSqlQuery rows = Sql::exec(db(), QStringLiteral("select pzfl,itembm,pzzy,jfje,dfje,zd,dfkm "
                                                    "from account where kjnf=2008 and kjyf=3 and "
                                                    "pzbh=1 order by pzfl"));
    QStringList stored;
    while (rows.next())
        stored << QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                      .arg(rows.value(0).toInt())
                      .arg(rows.value(1).toString(), rows.value(2).toString(),
                           Money::fromSqlValue(rows.value(3)).toPlain(),
                           Money::fromSqlValue(rows.value(4)).toPlain(), rows.value(5).toString(),
                           rows.value(6).toString());
    // dfkm holds an account from the other side: the two debit lines get 1122, and the credit line
    // gets 1001, the first of its two debit-side accounts.
    EXPECT_EQ(stored, (QStringList{"1 1001 提现 100 0 张三 1122", "2 1002001 提现 50 0 张三 1122",
                                   "3 1122 收回欠款 0 150 张三 1001"}));
    // PickedCode is set to pz_modified on a successful save; the deletion and failure tests check
    // the same field.
    EXPECT_EQ(AppContext.PickedCode, QStringLiteral("pz_modified"));
    // No voucher after it: the form starts the next one.
    EXPECT_EQ(form->voucher().mode, Voucher::Mode::New);
    EXPECT_EQ(form->numberEdit()->value(), 2);
}

// The entry form takes 40 characters of summary, as the command line does; the column would
// hold more.
TEST_F(VoucherScreenTest, TheSummaryCellTakesFortyCharacters)
{
    ScriptedMessages messages;
    auto form = openForm(1);
    QWidget *w = form.get();
    ASSERT_EQ(form->grid()->currentIndex(), form->lineModel()->index(0, VoucherLineModel::Summary));
    // Four characters repeated ten times make exactly 40. The four extra characters typed after
    // them must be dropped.
    const QString forty = QStringLiteral("收到货款").repeated(10);
    type(w, forty + QStringLiteral("多余的字"));
    press(w, Qt::Key_Return);
    EXPECT_EQ(form->voucher().line(0).pzzy, forty);
}

// Two February vouchers, one in March and one in April give the navigation a month on each side of
// the current one.
TEST_F(VoucherScreenTest, NavigationCrossesMonthsAndDeletingShowsTheNeighbour)
{
    storeVoucher(2008, 2, 1);
    storeVoucher(2008, 2, 2);
    storeVoucher(2008, 3, 1);
    storeVoucher(2008, 4, 1);
    ScriptedMessages messages;
    auto form = openForm(1);

    // From a new voucher, 前一张 goes to the last stored voucher of that voucher's month (3/1). It
    // loads the operator's signature and the account names.
    form->action(QStringLiteral("前一张"))->trigger();
    EXPECT_EQ(shown(*form), (VoucherKey{2008, 3, 1})) << "a new voucher goes to its month's last";
    EXPECT_EQ(form->voucher().mode, Voucher::Mode::Stored);
    EXPECT_EQ(form->signature(0), QStringLiteral("张三"));
    EXPECT_EQ(cell(*form, 0, VoucherLineModel::AccountName), QStringLiteral("库存现金"));
    // 前一张 from 3/1 crosses into February's last voucher, and 最前张 goes to the very first one.
    form->action(QStringLiteral("前一张"))->trigger();
    EXPECT_EQ(shown(*form), (VoucherKey{2008, 2, 2}));
    form->action(QStringLiteral("最前张"))->trigger();
    EXPECT_EQ(shown(*form), (VoucherKey{2008, 2, 1}));
    form->action(QStringLiteral("后一张"))->trigger();
    form->action(QStringLiteral("后一张"))->trigger();
    EXPECT_EQ(shown(*form), (VoucherKey{2008, 3, 1}));
    // Navigation also reaches April, after the current period. 后一张 on the last voucher leaves it
    // shown and shows no message.
    form->action(QStringLiteral("后一张"))->trigger();
    EXPECT_EQ(shown(*form), (VoucherKey{2008, 4, 1}));
    form->action(QStringLiteral("后一张"))->trigger();
    EXPECT_EQ(shown(*form), (VoucherKey{2008, 4, 1})) << "nothing after it: the form stays";
    EXPECT_EQ(messages.texts(), QStringList());

    // The scripted No keeps the voucher. The scripted Yes deletes it, and both tries ask the same
    // question.
    messages.answer(false);
    form->action(QStringLiteral("删除"))->trigger();
    EXPECT_EQ(shown(*form), (VoucherKey{2008, 4, 1})) << "No keeps the voucher";
    messages.answer(true);
    form->action(QStringLiteral("删除"))->trigger();
    EXPECT_EQ(messages.texts(), (QStringList{"是否删除当前凭证? ", "是否删除当前凭证? "}));
    EXPECT_EQ(
        Sql::scalar(db(), QStringLiteral("select count(*) from account where kjyf=4")).toInt(), 0);
    // After the deletion the form shows the previous voucher, March's last, and marks the data as
    // modified.
    EXPECT_EQ(shown(*form), (VoucherKey{2008, 3, 1})) << "the month before's last";
    EXPECT_EQ(AppContext.PickedCode, QStringLiteral("pz_modified"));
}

TEST_F(VoucherScreenTest, RefusalsKeepTheVoucherAndFocusTheirField)
{
    ScriptedMessages messages;
    auto form = openForm(1);
    QWidget *w = form.get();
    type(w, QStringLiteral("借款"));
    press(w, Qt::Key_Tab);
    type(w, QStringLiteral("1001"));
    press(w, Qt::Key_Tab);
    type(w, QStringLiteral("10"));
    press(w, Qt::Key_Tab);
    press(w, Qt::Key_Tab);
    type(w, QStringLiteral("借款"));
    press(w, Qt::Key_Tab);
    type(w, QStringLiteral("1002001"));
    press(w, Qt::Key_Tab);
    press(w, Qt::Key_Tab);
    type(w, QStringLiteral("9.99"));
    press(w, Qt::Key_Tab);

    // Debits of 10 against credits of 9.99 are refused. The blank lines are removed but the two
    // filled lines stay, and nothing is written.
    form->action(QStringLiteral("保存(&S)"))->trigger();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("借方和贷方金额不平")});
    EXPECT_EQ(form->lineModel()->rowCount(), 2) << "blank lines are gone, the rest stays";
    EXPECT_EQ(Sql::scalar(db(), QStringLiteral("select count(*) from account")).toInt(), 0);

    messages.clear();
    // With the credit set to 10 the voucher balances. A date in February, before the current
    // month, is then refused, and the focus moves to the date field.
    form->grid()->editCell(1, VoucherLineModel::Credit);
    type(w, QStringLiteral("10"));
    press(w, Qt::Key_Tab);
    form->dateEdit()->setDate(QDate(2008, 2, 28));
    form->action(QStringLiteral("保存(&S)"))->trigger();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("不能录入当前会计月份之前的凭证")});
    EXPECT_EQ(form->focusWidget(), form->dateEdit());

    // An amount editor takes no third decimal and no eleventh integer digit.
    form->grid()->editCell(0, VoucherLineModel::Debit);
    // The text typed replaces the 10. The third decimal is refused, and so is the '5' that follows
    // it, leaving 1.23, which is 123 cents.
    type(w, QStringLiteral("1.234"));
    type(w, QStringLiteral("5"));
    press(w, Qt::Key_Tab);
    EXPECT_EQ(form->voucher().line(0).jfje, Money::fromCents(123));
}

TEST_F(VoucherScreenTest, ADatabaseFailureKeepsTheVoucherOnScreenAndSaysWhatFailed)
{
    // Another workstation's change that the database refuses: a trigger stands in for it.
    if (TestBooks::provider() == Provider::SQLite) {
        Sql::exec(db(), QStringLiteral("create trigger refuse_lines before insert on account "
                                       "begin select raise(abort, 'lines refused'); end"));
    } else {
        Sql::exec(db(), QStringLiteral("create function refuse_lines() returns trigger as $$ "
                                       "begin raise exception 'lines refused'; end $$ "
                                       "language plpgsql"));
        Sql::exec(db(), QStringLiteral("create trigger refuse_lines before insert on account "
                                       "for each row execute function refuse_lines()"));
    }
    ScriptedMessages messages;
    auto form = openForm(1);
    QWidget *w = form.get();
    // Each pass enters one line. 1001 takes 20 in the debit right after the code. 1122 passes the
    // debit with Tab and takes 20 in the credit.
    for (const char *account : {"1001", "1122"}) {
        type(w, QStringLiteral("收回欠款"));
        press(w, Qt::Key_Tab);
        type(w, QString::fromLatin1(account));
        press(w, Qt::Key_Tab);
        if (QLatin1String(account) == QLatin1String("1001"))
            type(w, QStringLiteral("20"));
        press(w, Qt::Key_Tab);
        if (QLatin1String(account) == QLatin1String("1122"))
            type(w, QStringLiteral("20"));
        press(w, Qt::Key_Tab);
    }
    // The failed save returns false and shows a single one-line message that starts with 凭证未保存：
    // and carries the database's own text.
    EXPECT_FALSE(form->saveVoucher());
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_TRUE(messages.texts().first().startsWith(QStringLiteral("凭证未保存：")));
    EXPECT_TRUE(messages.texts().first().contains(QStringLiteral("lines refused")));
    EXPECT_FALSE(messages.texts().first().contains(QLatin1Char('\n')));
    // After the failure the voucher is still new, its two lines are intact, and PickedCode stays
    // empty because nothing was saved.
    EXPECT_EQ(form->voucher().mode, Voucher::Mode::New);
    ASSERT_EQ(form->lineModel()->rowCount(), 2);
    EXPECT_EQ(cell(*form, 1, VoucherLineModel::AccountCode), QStringLiteral("1122"));
    EXPECT_EQ(form->voucher().line(1).dfje, Money::fromCents(2000));
    EXPECT_TRUE(AppContext.PickedCode.isEmpty());

    // Once the database takes lines again the same voucher goes in.
    Sql::exec(db(),
              QStringLiteral("drop trigger refuse_lines")
                  + (TestBooks::provider() == Provider::SQLite ? QString()
                                                               : QStringLiteral(" on account")));
    messages.clear();
    // The same voucher, left on screen after the failure, now saves and writes its 2 rows.
    EXPECT_TRUE(form->saveVoucher());
    EXPECT_EQ(messages.texts(), QStringList());
    EXPECT_EQ(Sql::scalar(db(), QStringLiteral("select count(*) from account")).toInt(), 2);
}

// A database error that leaves a slot is shown as a message on its way out through the event
// loop, and the screen goes on working.
TEST_F(VoucherScreenTest, ADatabaseErrorLeavingASlotIsShownAndTheScreenGoesOn)
{
    storeVoucher(2008, 3, 1);
    ScriptedMessages messages;
    auto form = openForm(1);
    auto *toolBar = form->findChild<QToolBar *>(QStringLiteral("ToolBar1"));
    ASSERT_TRUE(toolBar);
    // The click goes to the tool bar's real button, so the error leaves the slot through the event
    // loop, as it would for a user's click.
    QWidget *previous = toolBar->widgetForAction(form->action(QStringLiteral("前一张")));
    ASSERT_TRUE(previous);

    // Renaming the table makes the navigation query fail. The form must show one message starting
    // with 数据库操作失败 and stay open.
    Sql::exec(db(), QStringLiteral("alter table account rename to account_away"));
    QTest::mouseClick(previous, Qt::LeftButton);
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_TRUE(messages.texts().first().startsWith(QStringLiteral("数据库操作失败")))
        << messages.texts().first().toStdString();
    EXPECT_TRUE(form->isVisible());

    // With the table back under its name, the same button loads 3/1, which shows the screen kept
    // working.
    Sql::exec(db(), QStringLiteral("alter table account_away rename to account"));
    QTest::mouseClick(previous, Qt::LeftButton);
    EXPECT_EQ(shown(*form), (VoucherKey{2008, 3, 1}));
}

TEST_F(VoucherScreenTest, ListsOpenAStoredVoucherAndTheReviewListShowsReview)
{
    storeVoucher(2008, 3, 4);
    AppContext.OpenVoucherYear = 2008;
    AppContext.OpenVoucherMonth = 3;
    AppContext.OpenVoucherNo = 4;
    // Modes 2 and 3 both open the voucher named by OpenVoucher*. Only mode 3 shows 复核. Each form
    // is closed before the next one is built.
    for (int mode : {2, 3}) {
        auto form = openForm(mode);
        EXPECT_EQ(form->voucher().mode, Voucher::Mode::Stored);
        EXPECT_EQ(form->numberEdit()->value(), 4);
        EXPECT_EQ(form->dateEdit()->date(), QDate(2008, 3, 10));
        EXPECT_EQ(cell(*form, 1, VoucherLineModel::AccountName), QStringLiteral("银行存款/基本户"));
        EXPECT_EQ(form->debitTotalLabel()->text(), QStringLiteral("100"));
        EXPECT_EQ(form->action(QStringLiteral("复核"))->isVisible(), mode == 3);
        form->close();
    }
}

TEST_F(VoucherScreenTest, TheForeignAmountTimesTheRateGoesToTheLinesSide)
{
    struct Case
    {
        Money debit, credit;
        QString rate, foreign;
        Money expectDebit, expectCredit;
    };
    // The first case's 0.01 credit sends the result to the credit: 6.5 × 100 = 650.00, which is
    // 65000 cents. With both sides empty the result goes to the debit: 6.8 × 10 = 68.00. 7.123456
    // × 3.33 = 23.72110848, which rounds to 2372 cents.
    const Case cases[] = {
        {Money(), Money::fromCents(1), "6.5", "100", Money(), Money::fromCents(65000)},
        {Money(), Money(), "6.8", "10", Money::fromCents(6800), Money()},
        {Money(), Money(), "7.123456", "3.33", Money::fromCents(2372), Money()},
    };
    for (const Case &c : cases) {
        VoucherLine line;
        line.jfje = c.debit;
        line.dfje = c.credit;
        // The dialog is given the line and the checks read the same local line afterwards, so the
        // result has to be written into it.
        Twb2 dialog(line, nullptr, QStringLiteral("美元"));
        dialog.show();
        EXPECT_EQ(dialog.currencyLabel()->text(), QStringLiteral("美元"));
        dialog.rateEdit()->setText(c.rate);
        dialog.foreignEdit()->setText(c.foreign);
        // Enter in the rate only moves on. Enter in the foreign amount closes the dialog and
        // writes the amounts.
        QTest::keyClick(dialog.rateEdit(), Qt::Key_Return);
        EXPECT_TRUE(dialog.isVisible()) << "Enter in the rate goes on to the foreign amount";
        QTest::keyClick(dialog.foreignEdit(), Qt::Key_Return);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(line.jfje, c.expectDebit) << c.rate.toStdString();
        EXPECT_EQ(line.dfje, c.expectCredit) << c.rate.toStdString();
        // The foreign amount is checked in wbjf with wbdf zero in every case, including the one
        // whose amount goes to the credit.
        EXPECT_EQ(line.wbjf, Money::parse(c.foreign).value());
        EXPECT_TRUE(line.wbdf.isZero());
    }
}

TEST_F(VoucherScreenTest, TheMenuEntryOpensANewVoucher)
{
    Tmainform main;
    // registerScreens connects the main form's menu entries. The handler records the title and
    // line count, then closes the modal form so trigger returns.
    registerScreens(main);
    QString shown;
    onNextDialog<Tzw_kjpz>([&shown](Tzw_kjpz *form) {
        shown = form->windowTitle() + QString::number(form->lineModel()->rowCount());
        form->close();
    });
    main.action(QStringLiteral("mnPzNew"))->trigger();
    EXPECT_EQ(shown, QStringLiteral("会计凭证10"));
}

TEST_F(VoucherScreenTest, ArrowKeysLeaveTheAmountEditorInTheirDirection)
{
    auto form = openForm(1);
    QWidget *w = form.get();
    VoucherGrid *grid = form->grid();
    grid->editCell(1, VoucherLineModel::Debit);
    type(w, QStringLiteral("12.5"));
    press(w, Qt::Key_Up);
    EXPECT_EQ(form->voucher().line(1).jfje, Money::fromCents(1250)) << "what was typed stays";
    EXPECT_EQ(grid->currentIndex(), form->lineModel()->index(0, VoucherLineModel::Debit));
    EXPECT_TRUE(grid->isEditing()) << "the amount cell above opens its editor";
    // Right, Down and Left move between amount cells with an editor open. One more Left skips the
    // name, lands on the code and closes the editor.
    press(w, Qt::Key_Right);
    EXPECT_EQ(grid->currentIndex(), form->lineModel()->index(0, VoucherLineModel::Credit));
    press(w, Qt::Key_Down);
    press(w, Qt::Key_Left);
    EXPECT_EQ(grid->currentIndex(), form->lineModel()->index(1, VoucherLineModel::Debit));
    press(w, Qt::Key_Left);
    EXPECT_EQ(grid->currentIndex(), form->lineModel()->index(1, VoucherLineModel::AccountCode))
        << "the name column is skipped";
    EXPECT_FALSE(grid->isEditing());
    EXPECT_EQ(form->debitTotalLabel()->text(), QStringLiteral("12.5"));
}

TEST_F(VoucherScreenTest, AnotherOperatorsVoucherKeepsItsLinesAndItsDeletionRefused)
{
    storeVoucher(2008, 3, 1);
    // A different operator name makes the stored voucher, which 张三 made, someone else's.
    AppContext.OperatorName = QStringLiteral("李四");
    AppContext.OpenVoucherYear = 2008;
    AppContext.OpenVoucherMonth = 3;
    AppContext.OpenVoucherNo = 1;
    ScriptedMessages messages;
    auto form = openForm(2);
    // Adding a line, deleting a line and deleting the voucher are each refused with the same
    // message, so 3 refusals are expected and both the lines and the stored rows stay.
    form->action(QStringLiteral("增行"))->trigger();
    form->grid()->setCurrentIndex(form->lineModel()->index(0, VoucherLineModel::Summary));
    form->action(QStringLiteral("删行"))->trigger();
    form->action(QStringLiteral("删除"))->trigger();
    const QString refusal = QStringLiteral("不能修改他人制的凭证！     ");
    EXPECT_EQ(messages.texts(), (QStringList{refusal, refusal, refusal}));
    EXPECT_EQ(form->lineModel()->rowCount(), 2);
    EXPECT_EQ(Sql::scalar(db(), QStringLiteral("select count(*) from account")).toInt(), 2);
}

TEST_F(VoucherScreenTest, AReviewedOrPostedVoucherIsRefusedBeforeTheDeleteQuestion)
{
    storeVoucher(2008, 3, 1);
    AppContext.OpenVoucherYear = 2008;
    AppContext.OpenVoucherMonth = 3;
    AppContext.OpenVoucherNo = 1;
    // Each flag is tried alone. Both are cleared first so that the previous pass's flag does not
    // carry over.
    for (const char *flag : {"fhbz", "jzbz"}) {
        SCOPED_TRACE(flag);
        Sql::exec(db(), QStringLiteral("update account set fhbz=0, jzbz=0"));
        Sql::exec(db(), QStringLiteral("update account set %1=1").arg(QLatin1String(flag)));
        ScriptedMessages messages;
        // The Yes is ready so that a delete question, if the form asked it, would really delete.
        // The count of 2 rows then shows the refusal came before any question.
        messages.answer(true); // a question asked would delete the voucher
        auto form = openForm(2);
        form->action(QStringLiteral("删除"))->trigger();
        EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("已复核或登帐的凭证不能删除 ")});
        EXPECT_EQ(Sql::scalar(db(), QStringLiteral("select count(*) from account")).toInt(), 2);
    }
}

TEST_F(VoucherScreenTest, PrintingWantsASavedVoucherAndOpensThePreviewOnRpt11)
{
    storeVoucher(2008, 3, 1);
    AppContext.OpenVoucherYear = 2008;
    AppContext.OpenVoucherMonth = 3;
    AppContext.OpenVoucherNo = 1;
    ScriptedMessages messages;
    auto form = openForm(2);
    // A number that differs from the loaded voucher counts as unsaved, so printing is refused
    // until the number is set back to 1.
    form->numberEdit()->setValue(5);
    form->action(QStringLiteral("打印(&P)"))->trigger();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("修改保存后再打印")});

    form->numberEdit()->setValue(1);
    QString family;
    QTemporaryDir dir;
    const QString screenCsv = dir.filePath(QStringLiteral("screen.csv"));
    onNextDialog<Tprintform>([&](Tprintform *preview) {
        family = preview->family();
        // The preview keeps the default engine except for its preview step, which exports what is
        // rendered to CSV instead of showing it.
        Tprintform::Engine engine = Tprintform::defaultEngine();
        engine.preview = [&](ReportRenderer &renderer, QWidget *) {
            EXPECT_TRUE(ReportExport::toCsv(renderer, screenCsv));
        };
        preview->setEngine(engine);
        preview->previewReport();
        preview->close();
    });
    form->action(QStringLiteral("打印(&P)"))->trigger();
    // The voucher prints through the rpt11 family, and the form sets AppContext.PrintKind to 0.
    EXPECT_EQ(family, QStringLiteral("rpt11"));
    EXPECT_EQ(AppContext.PrintKind, 0);

    // lanx-cli prints the same rows.
    const QString cliCsv = dir.filePath(QStringLiteral("cli.csv"));
    const CliRun run =
        runCli(m_books.cliConnectionOptions()
               + QStringList{"print", "rpt11", "--year", "2008", "--month", "3", "--number", "1",
                             "--out", cliCsv, "--set", m_set.code, "--operator", "管理员"});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    // A file that cannot be opened reads as an empty string, so a missing CSV fails the comparison
    // instead of crashing the test.
    const auto text = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    EXPECT_EQ(text(cliCsv), text(screenCsv));
    EXPECT_TRUE(
        text(screenCsv).endsWith(QStringLiteral("备用金,1002001,银行存款/基本户,,100.00\r\n")));
}

TEST_F(VoucherScreenTest, AnAccountKeptByDepartmentAsksForTheDepartment)
{
    // bmhs=1 marks 1122 as kept by department, and the bmbm row adds the one department to choose.
    Sql::exec(db(), QStringLiteral("update iteminfo set bmhs=1 where itembm='1122'"));
    Sql::exec(db(), QStringLiteral("insert into bmbm (bmbm,bmmc,parent) values ('01','财务部',0)"));
    auto form = openForm(1);
    QWidget *w = form.get();
    type(w, QStringLiteral("收回欠款"));
    press(w, Qt::Key_Tab);
    // The department picker is awaited before the Tab that leaves the code cell. It selects 财务部 by
    // its text and confirms.
    onNextDialog<Tbmzd2>([](Tbmzd2 *picker) {
        picker->list()->setCurrentIndex(picker->list()->findText(QStringLiteral("财务部")));
        picker->okButton()->click();
    });
    type(w, QStringLiteral("1122"));
    press(w, Qt::Key_Tab);
    QCoreApplication::processEvents();
    // The line takes the department code 01. The editor returns to the debit, and the department
    // button shows the department's name.
    EXPECT_EQ(form->voucher().line(0).bmbm, QStringLiteral("01"));
    EXPECT_EQ(form->grid()->currentIndex(), form->lineModel()->index(0, VoucherLineModel::Debit));
    EXPECT_TRUE(form->grid()->isEditing()) << "the editor is back over the amount cell";
    auto *department = form->findChild<QPushButton *>(QStringLiteral("bmButton"));
    EXPECT_TRUE(department->isEnabled());
    EXPECT_EQ(department->text(), QStringLiteral("财务部"));

    // Another account drops the department.
    form->grid()->editCell(0, VoucherLineModel::AccountCode);
    type(w, QStringLiteral("1001"));
    press(w, Qt::Key_Tab);
    EXPECT_TRUE(form->voucher().line(0).bmbm.isEmpty());
    EXPECT_FALSE(department->isEnabled());
}

namespace {

// A key with modifiers as the keyboard sends it, to whatever has the focus: it goes through the
// shortcut map first, as the user's keys do.
void chord(QWidget *window, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    // processEvents runs whatever the shortcut triggered before the test checks its effect.
    QTest::keyClick(focused(window), key, modifiers);
    QCoreApplication::processEvents();
}

// The accounts the picker shows, by code.
QStringList shownCodes(QTreeWidget *tree)
{
    QStringList codes;
    // The iterator walks every item, children included, in tree order. Hidden items are left out,
    // so the list shows what the picker's filter kept.
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if (!(*it)->isHidden())
            codes << (*it)->text(0);
    }
    return codes;
}

} // namespace

// Keys only: summary, code, debit, credit, each followed by Enter; the last cell of the last line
// stays in edit with its amount typed.
class VoucherKeyboardTest : public VoucherScreenTest
{
protected:
    void enterLine(QWidget *w, const QString &summary, const QString &code, const QString &debit,
                   const QString &credit, bool last = false)
    {
        // An empty string types nothing. Enter on an empty summary copies the one above, and Enter
        // on an empty amount moves on.
        type(w, summary);
        press(w, Qt::Key_Return);
        type(w, code);
        press(w, Qt::Key_Return);
        type(w, debit);
        press(w, Qt::Key_Return);
        type(w, credit);
        // With last set, the final Enter is left out, so the credit editor stays open with its
        // amount not yet committed.
        if (!last)
            press(w, Qt::Key_Return);
    }

    QStringList storedLines(int number)
    {
        // Year and month are fixed to 2008/3, and only the number is bound, to pzbh.
        QSqlQuery rows = Sql::exec(db(),
                                   QStringLiteral("select itembm,pzzy,jfje,dfje from account "
                                                  "where kjnf=2008 and kjyf=3 and pzbh=? "
                                                  "order by pzfl"),
                                   {number});
        QStringList stored;
        while (rows.next())
            stored << QStringLiteral("%1 %2 %3 %4")
                          .arg(rows.value(0).toString(), rows.value(1).toString(),
                               Money::fromSqlValue(rows.value(2)).toPlain(),
                               Money::fromSqlValue(rows.value(3)).toPlain());
        return stored;
    }
};

TEST_F(VoucherKeyboardTest, TheSaveKeysSaveWhileTheLastCellIsInEdit)
{
    ScriptedMessages messages;
    auto form = openForm(1);
    QWidget *w = form.get();
    // Both save chords are tried in turn, and each saves a new voucher, so the expected number
    // goes 1, then 2, then 3 for the form.
    const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {{Qt::Key_S, Qt::AltModifier},
                                                              {Qt::Key_S, Qt::ControlModifier}};
    int number = 1;
    for (const auto &[key, modifiers] : keys) {
        SCOPED_TRACE(QKeySequence(key | modifiers).toString().toStdString());
        enterLine(w, QStringLiteral("提现"), QStringLiteral("1001"), QStringLiteral("100"), {});
        // The summary comes down from the line above.
        enterLine(w, {}, QStringLiteral("1002001"), QStringLiteral("50"), {});
        enterLine(w, QStringLiteral("收回欠款"), QStringLiteral("1122"), {}, QStringLiteral("150"),
                  true);
        ASSERT_TRUE(form->grid()->isEditing());
        // The chord is pressed while the last credit is still in edit. The stored 150 shows the
        // open edit was committed before saving.
        chord(w, key, modifiers);
        EXPECT_EQ(messages.texts(), QStringList());
        EXPECT_EQ(storedLines(number),
                  (QStringList{"1001 提现 100 0", "1002001 提现 50 0", "1122 收回欠款 0 150"}));
        EXPECT_EQ(form->voucher().mode, Voucher::Mode::New) << "the next voucher is started";
        EXPECT_EQ(form->numberEdit()->value(), number + 1);
        EXPECT_EQ(form->grid()->currentIndex(),
                  form->lineModel()->index(0, VoucherLineModel::Summary));
        ++number;
    }

    // PageUp and PageDown move between them, the new voucher asking first.
    messages.answer(false);
    chord(w, Qt::Key_PageUp, Qt::NoModifier);
    EXPECT_EQ(shown(*form), (VoucherKey{2008, 3, 2}));
    chord(w, Qt::Key_PageUp, Qt::NoModifier);
    EXPECT_EQ(shown(*form), (VoucherKey{2008, 3, 1}));
    chord(w, Qt::Key_PageDown, Qt::NoModifier);
    EXPECT_EQ(shown(*form), (VoucherKey{2008, 3, 2}));
    // The shortcuts also appear in the tooltips of their actions.
    EXPECT_TRUE(
        form->action(QStringLiteral("保存(&S)"))->toolTip().contains(QStringLiteral("Ctrl+S")));
    EXPECT_TRUE(
        form->action(QStringLiteral("后一张"))->toolTip().contains(QStringLiteral("PgDown")));
}

TEST_F(VoucherKeyboardTest, EscapeThreeTimesKeepsAModifiedVoucherOnScreen)
{
    auto form = openForm(1);
    QWidget *w = form.get();
    enterLine(w, QStringLiteral("提现"), QStringLiteral("1001"), QStringLiteral("100"), {});
    enterLine(w, {}, QStringLiteral("1002001"), {}, QStringLiteral("100"));
    form->grid()->editCell(0, VoucherLineModel::Debit);
    type(w, QStringLiteral("7"));

    QString asked;
    QStringList buttons;
    // No ScriptedMessages is active yet, so the form shows a real message box. The handler records
    // its text and whether it has a No button, then presses Escape on it.
    onNextDialog<QMessageBox>([&](QMessageBox *box) {
        asked = box->text();
        for (QAbstractButton *button : box->buttons()) {
            if (box->standardButton(button) == QMessageBox::No)
                buttons << QStringLiteral("No");
        }
        QTest::keyClick(box, Qt::Key_Escape);
    });
    press(w, Qt::Key_Escape); // cancels the cell's edit
    EXPECT_FALSE(form->grid()->isEditing());
    // The second Escape asks to save the modified voucher. Escape on that question keeps the form
    // open on the cell it was on, with nothing stored.
    press(w, Qt::Key_Escape); // leaves the form: the question
    QCoreApplication::processEvents();
    EXPECT_EQ(asked, QStringLiteral("凭证已修改是否保存  "));
    EXPECT_TRUE(buttons.contains(QStringLiteral("No")));
    EXPECT_TRUE(form->isVisible()) << "Escape on the question stays";
    EXPECT_EQ(form->grid()->currentIndex(), form->lineModel()->index(0, VoucherLineModel::Debit))
        << "on the cell it left";
    EXPECT_EQ(form->voucher().mode, Voucher::Mode::New);
    ASSERT_EQ(form->lineModel()->rowCount(), 2);
    EXPECT_EQ(form->voucher().line(0).jfje, Money::fromCents(10000));
    EXPECT_EQ(form->voucher().line(1).dfje, Money::fromCents(10000));
    EXPECT_EQ(Sql::scalar(db(), QStringLiteral("select count(*) from account")).toInt(), 0);

    // Only No drops it.
    ScriptedMessages messages;
    messages.cancel();
    form->close();
    EXPECT_TRUE(form->isVisible());
    messages.answer(false);
    form->close();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(Sql::scalar(db(), QStringLiteral("select count(*) from account")).toInt(), 0);
}

TEST_F(VoucherKeyboardTest, ShiftTabFromTheFirstLineReachesTheHeaderFields)
{
    auto form = openForm(1);
    QWidget *w = form.get();
    // The new form opens with the editor on the first summary. Shift+Tab then goes back through
    // the attachments, the number and the date.
    ASSERT_TRUE(form->grid()->isEditing());
    chord(w, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(form->attachmentsEdit()->hasFocus());
    chord(w, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(form->numberEdit()->hasFocus());
    chord(w, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(form->dateEdit()->hasFocus());

    // Enter goes the other way, through the header into the first line.
    press(w, Qt::Key_Return);
    EXPECT_TRUE(form->numberEdit()->hasFocus());
    type(w, QStringLiteral("5"));
    press(w, Qt::Key_Return);
    EXPECT_TRUE(form->attachmentsEdit()->hasFocus());
    type(w, QStringLiteral("3"));
    press(w, Qt::Key_Tab);
    EXPECT_EQ(form->numberEdit()->value(), 5);
    EXPECT_EQ(form->attachmentsEdit()->value(), 3);
    EXPECT_TRUE(form->grid()->isEditing());
    EXPECT_EQ(form->grid()->currentIndex(), form->lineModel()->index(0, VoucherLineModel::Summary));
}

TEST_F(VoucherKeyboardTest, EqualsFillsTheBalancingAmountAndTheLineToolsHaveKeys)
{
    auto form = openForm(1);
    QWidget *w = form.get();
    enterLine(w, QStringLiteral("提现"), QStringLiteral("1001"), QStringLiteral("100"), {});
    enterLine(w, {}, QStringLiteral("1002001"), {}, QStringLiteral("30"));
    type(w, QStringLiteral("收回欠款"));
    press(w, Qt::Key_Return);
    type(w, QStringLiteral("1122"));
    press(w, Qt::Key_Return);
    press(w, Qt::Key_Return);
    type(w, QStringLiteral("="));
    EXPECT_EQ(form->voucher().line(2).dfje, Money::fromCents(7000));
    EXPECT_EQ(form->creditTotalLabel()->text(), QStringLiteral("100"));
    EXPECT_EQ(form->grid()->currentIndex(), form->lineModel()->index(2, VoucherLineModel::Credit));
    EXPECT_TRUE(form->grid()->isEditing()) << "the editor stays over the cell";

    chord(w, Qt::Key_T, Qt::ControlModifier); // 对调
    EXPECT_EQ(form->voucher().line(2).jfje, Money::fromCents(7000));
    EXPECT_TRUE(form->grid()->isEditing());
    chord(w, Qt::Key_B, Qt::ControlModifier); // 平衡
    EXPECT_EQ(form->voucher().line(2).dfje, Money::fromCents(7000));
    EXPECT_TRUE(form->voucher().line(2).jfje.isZero());
    EXPECT_TRUE(form->grid()->isEditing());

    // The line keys work from an open editor too, though a line edit has its own use for them.
    const int lines = form->lineModel()->rowCount();
    chord(w, Qt::Key_Insert, Qt::ControlModifier); // 增行
    EXPECT_EQ(form->lineModel()->rowCount(), lines + 1);
    form->grid()->editCell(2, VoucherLineModel::Credit);
    ScriptedMessages messages;
    messages.answer(true);
    chord(w, Qt::Key_Delete, Qt::ControlModifier); // 删行, asked first
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("是否删除当前分录？  ")});
    EXPECT_EQ(form->lineModel()->rowCount(), lines);
    EXPECT_EQ(form->voucher().line(2).itembm, QString()) << "the 1122 line is gone";
}

TEST_F(VoucherKeyboardTest, ATypedCodeOrTypedInitialsOpenThePickerOnWhatTheyFind)
{
    ScriptedMessages messages;
    struct Case
    {
        const char *typed;
        int category;
        QStringList shown;
        const char *picked; // Enter in the tree, or nothing (Escape)
    };
    // A code opens the picker on its category with the account and its children. Initials find
    // 1001. A string that matches nothing picks nothing, and the test then leaves with Escape.
    const Case cases[] = {
        {"5001", 5, {"5001", "5001001", "5001002"}, "5001001"},
        {"kcxj", 1, {"1001"}, "1001"},
        {"xssrsr", 0, {}, nullptr},
    };
    auto form = openForm(1);
    QWidget *w = form.get();
    int row = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        // Each case uses its own line, so an earlier case's account cannot show in a later check.
        form->grid()->editCell(row, VoucherLineModel::AccountCode);
        int category = -1;
        QStringList shown;
        QString filter;
        onNextDialog<Tzw_kmzd>([&](Tzw_kmzd *picker) {
            category = picker->category();
            shown = shownCodes(picker->tree());
            filter = picker->filterEdit()->text();
            // Enter where nothing was found picks nothing; Escape leaves.
            QTest::keyClick(picker->tree(), Qt::Key_Return);
            if (!c.picked)
                QTest::keyClick(picker->tree(), Qt::Key_Escape);
        });
        type(w, QString::fromLatin1(c.typed));
        press(w, Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_EQ(filter, QString::fromLatin1(c.typed));
        // A category of 0 skips that check. An empty expected list only requires that 1001 is not
        // shown.
        if (c.category > 0) {
            EXPECT_EQ(category, c.category);
        }
        if (!c.shown.isEmpty()) {
            EXPECT_EQ(shown, c.shown);
        } else {
            EXPECT_TRUE(shown.isEmpty() || !shown.contains(QStringLiteral("1001")));
        }
        // A pick fills itembm and moves to the debit. No pick leaves itembm empty and stays on the
        // code, and the editor is open in both cases.
        if (c.picked) {
            EXPECT_EQ(form->voucher().line(row).itembm, QString::fromLatin1(c.picked));
            EXPECT_EQ(form->grid()->currentIndex(),
                      form->lineModel()->index(row, VoucherLineModel::Debit));
        } else {
            EXPECT_TRUE(form->voucher().line(row).itembm.isEmpty()) << "no stray text in the line";
            EXPECT_EQ(form->grid()->currentIndex(),
                      form->lineModel()->index(row, VoucherLineModel::AccountCode));
        }
        EXPECT_TRUE(form->grid()->isEditing());
        ++row;
    }
    EXPECT_EQ(messages.texts(), QStringList());
}

TEST_F(VoucherKeyboardTest, AnEleventhDigitIsRefusedVisiblyAndTheAmountColumnsGrow)
{
    auto form = openForm(1);
    QWidget *w = form.get();
    form->grid()->editCell(0, VoucherLineModel::Debit);
    // Ten integer digits are taken. The eleventh is refused visibly and leaves the text unchanged.
    type(w, QStringLiteral("1234567890"));
    auto *editor = qobject_cast<AmountEdit *>(QApplication::focusWidget());
    ASSERT_TRUE(editor);
    EXPECT_FALSE(editor->isRefusing());
    type(w, QStringLiteral("1"));
    EXPECT_TRUE(editor->isRefusing());
    EXPECT_EQ(editor->text(), QStringLiteral("1234567890"));
    // A key the editor takes clears the refusal signal.
    type(w, QStringLiteral(".5"));
    EXPECT_FALSE(editor->isRefusing()) << "a key it takes clears the signal";

    const int narrow = form->grid()->columnWidth(VoucherLineModel::Debit);
    // Widening the form by 400 pixels must make both amount columns wider than the debit column
    // was before.
    form->resize(form->width() + 400, form->height());
    QCoreApplication::processEvents();
    EXPECT_GT(form->grid()->columnWidth(VoucherLineModel::Debit), narrow);
    EXPECT_GT(form->grid()->columnWidth(VoucherLineModel::Credit), narrow);
}
