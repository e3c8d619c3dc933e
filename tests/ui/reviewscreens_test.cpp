// The review list with its month selection, the 复核 of the voucher screen, un-review and the
// renumbering window, driven through the menu and the keyboard.

#include "screentest.h"

#include "core/context/appcontext.h"
#include "core/db/sql.h"
#include "ui/app/syspublicui.h"
#include "ui/app/tmainform.h"
#include "ui/ledger/tprintform.h"
#include "ui/period/reviewlistmodel.h"
#include "ui/period/tpzsh.h"
#include "ui/period/tpzsh1.h"
#include "ui/screens.h"
#include "ui/voucher/tzw_kjpz.h"
#include "ui/widgets/messages.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace {

// Runs `act` on the modal dialog that one of the next steps opens.
template <typename Dialog>
void onNextDialog(std::function<void(Dialog *)> act)
{
    // Polls every 5 ms for the active modal widget, because a modal dialog's event loop blocks the
    // step that opened it. The action therefore has to run from inside that loop.
    auto *poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        // qobject_cast gives null for any other modal widget, so polling goes on until a dialog of
        // type Dialog is active.
        if (auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget())) {
            // The timer has no parent. It is stopped and freed the first time a match is found, so
            // `act` runs once.
            poll->stop();
            poll->deleteLater();
            act(dialog);
        }
    });
    poll->start();
}

void press(QWidget *widget, Qt::Key key)
{
    QTest::keyClick(widget, key);
    // Lets the reactions queued by the key run before the caller checks anything.
    QCoreApplication::processEvents();
}

} // namespace

// March 2008 with vouchers 1..3 made by 张三 and 4 made by 李四; 李四, who may review, is
// logged in, and the set forbids reviewing one's own vouchers.
class ReviewScreenTest : public SetScreenTest
{
protected:
    void SetUp() override
    {
        SetScreenTest::SetUp();
        setPeriods(2008, 2, 2008, 3);
        // Two operators for vouchers. ReviewScreenTest.BatchReviewLeavesOwnVouchersAndTellsSo
        // raises 张三's bz3 to 1 before logging in as him.
        Sql::exec(db(), QStringLiteral("insert into op_detail (id,name,password,bz1,bz3) values "
                                       "(2,'张三','',1,0),(3,'李四','',1,1)"));
        // Vouchers 1–3 have one maker. Voucher 4 is made by the operator logged in below.
        for (int number = 1; number <= 4; ++number)
            storeVoucher(number, number == 4 ? "李四" : "张三");
        logIn(QStringLiteral("李四"));
        m_main = std::make_unique<Tmainform>();
        registerScreens(*m_main);
    }

    // Two lines per voucher: 100 debited to 1001 and 100 credited to 1002001. Both lines start
    // unreviewed and unposted, and fall in March unless `month` says otherwise.
    void storeVoucher(int number, const char *maker, int month = 3)
    {
        for (int line = 1; line <= 2; ++line) {
            Sql::exec(db(),
                      QStringLiteral("insert into account (kjnf,kjyf,pzbh,pzfl,rq,pzzy,itembm,"
                                     "jfje,dfje,zd,fh,fjs,fhbz,jzbz,linecount) "
                                     "values (2008,?,?,?,?,?,?,?,?,?,'',0,0,0,2)"),
                      {month, number, line, QDate(2008, month, 10), QStringLiteral("备用金"),
                       line == 1 ? QStringLiteral("1001") : QStringLiteral("1002001"),
                       line == 1 ? QStringLiteral("100") : QStringLiteral("0"),
                       line == 1 ? QStringLiteral("0") : QStringLiteral("100"),
                       QString::fromUtf8(maker)});
        }
    }

    // Opens 凭证复核 from the menu, sets the selection and presses Enter on it.
    Tpzsh *openList(int year, int month, bool onlyUnreviewed)
    {
        // The selection must propose 2008 and month "3" before it is changed.
        m_main->action(QStringLiteral("mnPzFuhe"))->trigger();
        auto *selection = qobject_cast<Tpzsh1 *>(FindForm(QStringLiteral("pzsh1")));
        EXPECT_NE(selection, nullptr);
        if (!selection)
            return nullptr;
        EXPECT_EQ(selection->yearEdit()->value(), 2008);
        EXPECT_EQ(selection->monthEdit()->currentText(), QStringLiteral("3"));
        selection->yearEdit()->setValue(year);
        // Months map to indexes from 0, so month 1 selects index 0.
        selection->monthEdit()->setCurrentIndex(month - 1);
        selection->onlyUnreviewedBox()->setChecked(onlyUnreviewed);
        press(selection->findChild<QPushButton *>(QStringLiteral("btnOk")), Qt::Key_Space);
        // No list exists when the selection refused the month, and nullptr is returned.
        auto *list = qobject_cast<Tpzsh *>(FindForm(QStringLiteral("pzsh")));
        if (list)
            new QAbstractItemModelTester(
                list->model(), QAbstractItemModelTester::FailureReportingMode::Fatal, list);
        return list;
    }

    QStringList reviewers() const
    {
        // One entry per voucher, taken from its first line (pzfl=1): "number:reviewer", or
        // "number:-" while fhbz is not 1, e.g. "3:李四".
        QSqlQuery query = Sql::exec(db(), QStringLiteral("select pzbh,fhbz,fh from account where "
                                                         "kjnf=2008 and kjyf=3 and pzfl=1 order "
                                                         "by pzbh"));
        QStringList result;
        while (query.next())
            result.append(QStringLiteral("%1:%2").arg(
                query.value(0).toString(),
                query.value(1).toInt() == 1 ? query.value(2).toString() : QStringLiteral("-")));
        return result;
    }

    std::unique_ptr<Tmainform> m_main;
};

TEST_F(ReviewScreenTest, TheSelectionRefusesAMonthBeforeTheOpeningPeriod)
{
    ScriptedMessages messages;
    // January lies before the opening period of February, so the list is refused. Entering review
    // is still logged once.
    EXPECT_EQ(openList(2008, 1, false), nullptr);
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("月份不能小于开帐日期")});
    EXPECT_TRUE(FormExists(QStringLiteral("pzsh1"))) << "the selection stays open";
    EXPECT_EQ(Sql::scalar(db(), QStringLiteral("select count(*) from Oplog where title=?"),
                          {QStringLiteral("进入复核凭证")})
                  .toInt(),
              1);
}

TEST_F(ReviewScreenTest, TheListShowsTheMonthShadedAndFormatted)
{
    // Voucher 2 is reviewed by someone else, and voucher 3 is reviewed and posted.
    Sql::exec(db(), QStringLiteral("update account set fhbz=1, fh='王五' where pzbh=2"));
    Sql::exec(db(), QStringLiteral("update account set fhbz=1, jzbz=1 where pzbh=3"));
    Tpzsh *list = openList(2008, 3, false);
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(FormExists(QStringLiteral("pzsh1"))) << "the selection closes";
    EXPECT_EQ(list->windowTitle(), QStringLiteral("凭证审核"));
    ReviewListModel *model = list->model();
    // Vouchers 1, 2 and 4, two lines each.
    ASSERT_EQ(model->rowCount(), 6) << "the posted voucher 3 is not listed";
    QStringList headers;
    for (int column = 0; column < model->columnCount(); ++column) {
        if (!list->grid()->isColumnHidden(column))
            headers.append(model->headerData(column, Qt::Horizontal).toString());
    }
    EXPECT_EQ(headers, (QStringList{"日期", "凭证号", "科目编码", "科目名称", "摘要", "审核",
                                    "借方金额", "贷方金额", "制单"}));
    const auto cell = [model](int row, int column, int role = Qt::DisplayRole) {
        return model->index(row, column).data(role);
    };
    // Row 2 is voucher 2's first line, hence its checked 审核 box.
    EXPECT_EQ(cell(0, 0).toString(), QStringLiteral("2008-03-10"));
    EXPECT_EQ(cell(1, 3).toString(), QStringLiteral("银行存款/基本户"));
    EXPECT_EQ(cell(0, 6).toString(), QStringLiteral("100.00"));
    EXPECT_EQ(cell(0, 7).toString(), QString()) << "a zero amount shows empty";
    EXPECT_EQ(cell(0, 5, Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    EXPECT_EQ(cell(2, 5, Qt::CheckStateRole).toInt(), int(Qt::Checked));
    const QColor odd = QApplication::palette().color(QPalette::ToolTipBase);
    // This model returns a QColor for BackgroundRole, where the posting grid returns a QBrush.
    EXPECT_EQ(cell(0, 2, Qt::BackgroundRole).value<QColor>(), odd);
    EXPECT_EQ(cell(2, 2, Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));
    EXPECT_EQ(cell(4, 2, Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));

    // 查询条件 asks again; with the tick only unreviewed lines are listed.
    onNextDialog<Tpzsh1>([](Tpzsh1 *selection) {
        selection->onlyUnreviewedBox()->setChecked(true);
        selection->confirm();
    });
    list->findChild<QPushButton *>(QStringLiteral("btnCondition"))->click();
    EXPECT_EQ(FindForm(QStringLiteral("pzsh")), list) << "one review list";
    EXPECT_EQ(model->rowCount(), 4);
}

// The reviewer walks the list with the keyboard, opens voucher 3 with Enter and reviews it with
// 复核; back in the list, the cursor stands on that voucher, now reviewed.
TEST_F(ReviewScreenTest, EnterOpensTheVoucherAndItsReviewIsShownOnReturn)
{
    ScriptedMessages messages;
    Tpzsh *list = openList(2008, 3, false);
    ASSERT_NE(list, nullptr);
    QTableView *grid = list->grid();
    grid->setFocus();
    // Rows 0–3 hold vouchers 1 and 2, so four Downs reach row 4, voucher 3's first line.
    for (int i = 0; i < 4; ++i)
        press(grid, Qt::Key_Down);
    ASSERT_EQ(grid->currentIndex().row(), 4);
    bool opened = false;
    onNextDialog<Tzw_kjpz>([&](Tzw_kjpz *form) {
        opened = true;
        EXPECT_EQ(form->voucher().loadedKey, (VoucherKey{2008, 3, 3}));
        QAction *review = form->action(QStringLiteral("复核"));
        EXPECT_TRUE(review->isVisible());
        // The first 复核 signs the voucher for the logged-in reviewer. The second only produces the
        // 已经复核过 message.
        review->trigger();
        EXPECT_EQ(form->signature(1), QStringLiteral("李四"));
        review->trigger(); // a second time: already reviewed
        form->close();
    });
    press(grid, Qt::Key_Return);
    EXPECT_TRUE(opened);
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("该凭证已经复核过   ")});
    EXPECT_EQ(reviewers(), (QStringList{"1:-", "2:-", "3:李四", "4:-"}));
    // After the voucher closes, the cursor stays on voucher 3's first line, now shown checked.
    EXPECT_EQ(grid->currentIndex().row(), 4);
    EXPECT_EQ(list->model()->index(4, 5).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));

    // His own voucher 4 he may not review.
    messages.clear();
    // Ctrl+End goes to row 7, voucher 4's second line. That voucher has the logged-in reviewer as
    // its maker, so 复核 is refused and nothing changes.
    QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
    ASSERT_EQ(grid->currentIndex().row(), 7);
    onNextDialog<Tzw_kjpz>([](Tzw_kjpz *form) {
        form->action(QStringLiteral("复核"))->trigger();
        form->close();
    });
    press(grid, Qt::Key_Return);
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("复核、制单不能是同一个人   ")});
    EXPECT_EQ(reviewers(), (QStringList{"1:-", "2:-", "3:李四", "4:-"}));
}

TEST_F(ReviewScreenTest, BatchReviewLeavesOwnVouchersAndTellsSo)
{
    // The first maker is allowed to review, then logs in. The batch skips his vouchers 1–3,
    // reviews only voucher 4 and reports why.
    Sql::exec(db(), QStringLiteral("update op_detail set bz3=1 where name='张三'"));
    logIn(QStringLiteral("张三"));
    ScriptedMessages messages;
    Tpzsh *list = openList(2008, 3, true);
    ASSERT_NE(list, nullptr);
    list->findChild<QPushButton *>(QStringLiteral("btnBatch"))->click();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("制证、审核不能为同一个人！  ")});
    EXPECT_EQ(reviewers(), (QStringList{"1:-", "2:-", "3:-", "4:张三"}));
    // The unreviewed-only list is read again: vouchers 1–3, six lines, with the cursor at the top.
    EXPECT_EQ(list->model()->rowCount(), 6) << "the list was read again";
    EXPECT_EQ(list->grid()->currentIndex().row(), 0);

    // A line without summary: nothing is reviewed, and the line is numbered across the list.
    messages.clear();
    // Voucher 3's first line loses its summary. Reopened without the tick, that line is the fifth
    // row, so the message says 第5行, and the batch reviews nothing at all.
    Sql::exec(db(), QStringLiteral("update account set pzzy='' where pzbh=3 and pzfl=1"));
    logIn(QStringLiteral("李四"));
    Tpzsh *again = openList(2008, 3, false);
    ASSERT_EQ(again, list);
    list->findChild<QPushButton *>(QStringLiteral("btnBatch"))->click();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("第5行 必须填写摘要")});
    EXPECT_EQ(reviewers(), (QStringList{"1:-", "2:-", "3:-", "4:张三"}));
}

// A long list shows its first lines at once and fills in while the window waits; a batch review
// works on all of it.
TEST_F(ReviewScreenTest, ALongListFillsInAndIsReviewedWhole)
{
    // With vouchers 5–160 added there are 160 vouchers, or 320 lines.
    for (int number = 5; number <= 160; ++number)
        storeVoucher(number, "张三");
    Tpzsh *list = openList(2008, 3, false);
    ASSERT_NE(list, nullptr);
    // Reading again means the count is checked right after a read: the first 200 rows arrive at
    // once and the rest fill in while the test waits.
    list->readList(2008, 3, false);
    EXPECT_EQ(list->model()->rowCount(), 200);
    EXPECT_TRUE(QTest::qWaitFor([list] { return list->model()->rowCount() == 320; }));
    ScriptedMessages messages;
    list->findChild<QPushButton *>(QStringLiteral("btnBatch"))->click();
    // 320 lines minus voucher 4's two, which are the reviewer's own.
    EXPECT_EQ(
        Sql::scalar(db(), QStringLiteral("select count(*) from account where fh='李四'")).toInt(),
        318); // all but 李四's own voucher 4
}

TEST_F(ReviewScreenTest, UnreviewAndRenumberFromTheMenu)
{
    ScriptedMessages messages;
    messages.answer(true);
    // With nothing reviewed, the confirmation is followed by the 如果凭证已登帐 message and no change.
    m_main->action(QStringLiteral("N4"))->trigger();
    EXPECT_EQ(messages.texts(),
              (QStringList{"确认进行反复核吗？  ", "如果凭证已登帐，请先进行反登帐操作！"}));

    // With every voucher reviewed, un-review clears them all.
    Sql::exec(db(), QStringLiteral("update account set fhbz=1, fh='王五'"));
    messages.clear();
    messages.answer(true);
    m_main->action(QStringLiteral("N4"))->trigger();
    EXPECT_EQ(messages.texts(), (QStringList{"确认进行反复核吗？  ", "反复核完成！   "}));
    EXPECT_EQ(reviewers(), (QStringList{"1:-", "2:-", "3:-", "4:-"}));

    // Deleting voucher 2 leaves a gap after 1. Renumbering asks about it, runs from its dialog's
    // OK, and leaves vouchers 1–3.
    Sql::exec(db(), QStringLiteral("delete from account where pzbh=2"));
    messages.clear();
    messages.answer(true);
    onNextDialog<QDialog>([](QDialog *dialog) {
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("重排凭证号"));
        dialog->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    });
    m_main->action(QStringLiteral("N6"))->trigger();
    EXPECT_EQ(messages.texts(),
              (QStringList{"第1号凭证后出现断号，确认重排凭证吗？", "重排凭证号完成。"}));
    EXPECT_EQ(reviewers(), (QStringList{"1:-", "2:-", "3:-"}));
    // One log entry from the completed un-review and one from the renumbering.
    EXPECT_EQ(Sql::scalar(db(), QStringLiteral("select count(*) from Oplog where title in (?,?)"),
                          {QStringLiteral("完成反复核"), QStringLiteral("重排凭证号")})
                  .toInt(),
              2);
}
