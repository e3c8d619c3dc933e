// The usage-log viewer and its condition dialog.

#include "screentest.h"

#include "core/context/appcontext.h"
#include "core/context/tdm1.h"
#include "core/db/sql.h"
#include "ui/widgets/messages.h"
#include "ui/app/syspublicui.h"
#include "ui/app/tmainform.h"
#include "ui/app/tsjlog.h"
#include "ui/app/tsjlog1.h"
#include "ui/ledger/tprintform.h"
#include "ui/screens.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTest>
#include <QTimer>

// A fresh account set in March 2008 with a second operator, 李四, and a few log entries of
// both; the administrator is logged in.
class UsageLogTest : public SetScreenTest
{
protected:
    // The base setup runs first so that db() exists. The periods of January to March 2008 give the
    // March dates that the condition dialog is later expected to offer as its defaults.
    void SetUp() override
    {
        SetScreenTest::SetUp();
        setPeriods(2008, 1, 2008, 3);
        // The second operator row gives the condition dialog a name besides the administrator's to
        // list and to filter by.
        Sql::exec(db(),
                  QStringLiteral("insert into op_detail (id,name,password) values (2,'李四','')"));
        logIn(QStringLiteral("管理员"));
        // The entry times test the edges of the month. Two fall on 31 March, one at 00:00 and one
        // at 09:15, and one falls on 28 February, before the default range.
        struct Entry
        {
            const char *who;
            QDateTime when;
            const char *title;
        };
        const Entry entries[] = {
            {"管理员", QDateTime(QDate(2008, 3, 1), QTime(8, 0)), "进入录入凭证"},
            {"李四", QDateTime(QDate(2008, 3, 15), QTime(10, 30)), "进入复核凭证"},
            {"李四", QDateTime(QDate(2008, 3, 31), QTime(0, 0)), "进入凭证登帐"},
            {"管理员", QDateTime(QDate(2008, 3, 31), QTime(9, 15)), "进入月末结转"},
            {"管理员", QDateTime(QDate(2008, 2, 28), QTime(12, 0)), "进入反结帐"},
        };
        // Ids run from 1 to 5 in the array's order. The delete test can therefore name the
        // survivors by id: 4 is the 09:15 entry of 31 March and 5 is the February one.
        int id = 0;
        for (const Entry &entry : entries)
            Sql::exec(
                db(), QStringLiteral("insert into Oplog (id,czy,title,rq) values (?,?,?,?)"),
                {++id, QString::fromUtf8(entry.who), QString::fromUtf8(entry.title), entry.when});
    }
    // Reads column 2 of the log's model row by row, so the list follows the model's own ordering;
    // the tests compare it against the expected newest-first orders.
    static QStringList titles(const Tsjlog &log)
    {
        QStringList result;
        for (int row = 0; row < log.model()->rowCount(); ++row)
            result << log.model()->index(row, 2).data().toString();
        return result;
    }

    // Opens the condition dialog with the button and lets `fill` set it before 确定.
    static void runConditionDialog(Tsjlog &log, const char *button,
                                   std::function<void(Tsjlog1 &)> fill)
    {
        // The click on the button must open the dialog in a nested modal loop. The zero-delay
        // timer fires only inside that loop, and its click on btnOk ends the loop, so seen is
        // already set when mouseClick returns. If the timer finds no Tsjlog1 active, seen stays
        // false and the expectation fails.
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<Tsjlog1 *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            seen = true;
            fill(*dialog);
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btnOk")),
                              Qt::LeftButton);
        });
        QTest::mouseClick(log.findChild<QPushButton *>(QString::fromLatin1(button)),
                          Qt::LeftButton);
        EXPECT_TRUE(seen);
    }
};

// The menu action is triggered twice to check that the second use reuses the open window instead
// of creating another.
TEST_F(UsageLogTest, TheMenuEntryOpensTheWholeLogNewestFirstOnce)
{
    Tmainform form;
    registerScreens(form);
    form.action(QStringLiteral("MenuItem67"))->trigger();
    form.action(QStringLiteral("MenuItem67"))->trigger();
    auto *log = qobject_cast<Tsjlog *>(FindForm(QStringLiteral("sjlog")));
    ASSERT_TRUE(log);
    int open = 0;
    // Counts only visible top-level windows named sjlog, so a hidden or closed leftover does not
    // count.
    for (QWidget *window : QApplication::topLevelWidgets())
        open += window->objectName() == QLatin1String("sjlog") && window->isVisible();
    EXPECT_EQ(open, 1);
    EXPECT_EQ(log->windowTitle(), QStringLiteral("上机日志"));
    EXPECT_TRUE(log->windowFlags() & Qt::WindowStaysOnTopHint);
    // A tolerance of 2 pixels allows for rounding when the frame is centred on the available
    // screen area.
    const QPoint centre = log->frameGeometry().center();
    const QPoint screen = log->screen()->availableGeometry().center();
    EXPECT_LE((centre - screen).manhattanLength(), 2) << "centred on the screen";
    // The entry of today written before the window opened, then those of 2008, newest first.
    // The second use of the entry logs again but finds the window open and leaves it as it is.
    EXPECT_EQ(titles(*log), (QStringList{"查看上机日志", "进入月末结转", "进入凭证登帐",
                                         "进入复核凭证", "进入录入凭证", "进入反结帐"}));
    // One 查看上机日志 row is written per trigger, so there are two rows in the table although the list
    // shows one.
    EXPECT_EQ(
        Sql::scalar(db(), QStringLiteral("select count(*) from Oplog where title='查看上机日志'"))
            .toInt(),
        2);
    // The header is walked in visual order and hidden sections are skipped, so the check covers
    // only the captions the user actually sees.
    const QHeaderView *header = log->grid()->horizontalHeader();
    QStringList captions;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical))
            captions << log->model()->headerData(logical, Qt::Horizontal).toString();
    }
    EXPECT_EQ(captions, (QStringList{"操作员", "时间", "内容"}));
    // Row 1 holds the 09:15 entry of 31 March because row 0 is today's entry, newest first.
    EXPECT_EQ(log->grid()->model()->index(1, 3).data().toDateTime(),
              QDateTime(QDate(2008, 3, 31), QTime(9, 15)));
    // The delegate on the time column formats the QDateTime to minutes. For example, 9:15 on 31
    // March 2008 shows as 2008-03-31 09:15, with no seconds.
    auto *time = qobject_cast<QStyledItemDelegate *>(log->grid()->itemDelegateForColumn(3));
    ASSERT_TRUE(time);
    EXPECT_EQ(time->displayText(log->grid()->model()->index(1, 3).data(), QLocale()),
              QStringLiteral("2008-03-31 09:15"));
}

TEST_F(UsageLogTest, TheConditionDialogOffersTheOperatorsAndTheCurrentMonth)
{
    Tsjlog log;
    log.show();
    AppContext.FormMode = 1;
    // The dialog is built directly from the log's operator names rather than through a button,
    // with FormMode set to 1 beforehand.
    Tsjlog1 dialog(log.operatorNames(), &log);
    QStringList items;
    for (int i = 0; i < dialog.operatorBox()->count(); ++i)
        items << dialog.operatorBox()->itemText(i);
    // Index 0 is the 全体人员 item, which the filter and delete tests choose with setCurrentIndex(0).
    EXPECT_EQ(items, (QStringList{"全体人员", "管理员", "李四"}));
    EXPECT_EQ(dialog.operatorBox()->currentIndex(), -1) << "nothing preselected";
    EXPECT_EQ(dialog.fromBox()->date(), QDate(2008, 3, 1));
    EXPECT_EQ(dialog.toBox()->date(), QDate(2008, 3, 31));
}

TEST_F(UsageLogTest, FilteringComparesTheEndDateWithMidnight)
{
    Tsjlog log;
    // The tester watches every reload the dialog triggers and aborts the test on any inconsistent
    // model signal.
    QAbstractItemModelTester tester(log.model(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    log.show();
    // All five rows show before any condition is chosen, so the window opens unfiltered.
    EXPECT_EQ(log.model()->rowCount(), 5);

    // 全体人员 and the current month: the entry of 31 March 09:15 is after midnight of the end
    // day and stays out; the one at 00:00 is in.
    runConditionDialog(log, "btnFilter",
                       [](Tsjlog1 &dialog) { dialog.operatorBox()->setCurrentIndex(0); });
    // The February entry is also excluded here, because it falls before the default start of 1
    // March.
    EXPECT_EQ(titles(log), (QStringList{"进入凭证登帐", "进入复核凭证", "进入录入凭证"}));

    runConditionDialog(log, "btnFilter", [](Tsjlog1 &dialog) {
        dialog.operatorBox()->setCurrentText(QStringLiteral("李四"));
    });
    // Both of 李四's entries fall on or before 31 March 00:00, so both remain.
    EXPECT_EQ(titles(log), (QStringList{"进入凭证登帐", "进入复核凭证"}));

    runConditionDialog(log, "btnFilter", [](Tsjlog1 &dialog) {
        dialog.operatorBox()->setCurrentText(QStringLiteral("管理员"));
        // clearDate empties the box, which the filter treats as no bound.
        Tsjlog1::clearDate(dialog.toBox());
    });
    EXPECT_EQ(titles(log), (QStringList{"进入月末结转", "进入录入凭证"}))
        << "an empty end date: no bound";

    runConditionDialog(log, "btnFilter", [](Tsjlog1 &dialog) {
        Tsjlog1::clearDate(dialog.fromBox());
        Tsjlog1::clearDate(dialog.toBox());
    });
    EXPECT_EQ(log.model()->rowCount(), 5) << "nothing chosen: every operator, every date";
    // The table still holds five rows, so filtering only reads the log and writes no entry of its
    // own.
    EXPECT_EQ(Sql::scalar(db(), QStringLiteral("select count(*) from Oplog")).toInt(), 5);
}

TEST_F(UsageLogTest, DeletingRemovesWhatTheConditionSelectsWithoutAsking)
{
    // ScriptedMessages records every message box. An empty record afterwards shows that the delete
    // asked for no confirmation.
    ScriptedMessages messages;
    Tsjlog log;
    log.show();
    // 全体人员 and the default dates: the month's entries up to the start of its last day.
    runConditionDialog(log, "btnDelete",
                       [](Tsjlog1 &dialog) { dialog.operatorBox()->setCurrentIndex(0); });
    EXPECT_TRUE(messages.messages().isEmpty());
    // Ids 1 to 3 are deleted. The list then shows both survivors, so the delete's condition did
    // not become the list's own filter.
    EXPECT_EQ(titles(log), (QStringList{"进入月末结转", "进入反结帐"}));
    QSqlQuery left = Sql::exec(db(), QStringLiteral("select id from Oplog order by id"));
    QList<int> ids;
    while (left.next())
        ids << left.value(0).toInt();
    EXPECT_EQ(ids, (QList<int>{4, 5}));

    // A delete keeps the list's own condition.
    runConditionDialog(log, "btnFilter", [](Tsjlog1 &dialog) {
        dialog.operatorBox()->setCurrentText(QStringLiteral("管理员"));
        Tsjlog1::clearDate(dialog.fromBox());
        Tsjlog1::clearDate(dialog.toBox());
    });
    // The February range for 管理员 removes only 进入反结帐, because 28 February 12:00 is before the bound
    // of 29 February 00:00 (2008 is a leap year). The list, still filtered to 管理员 with no dates,
    // then shows the one entry left.
    runConditionDialog(log, "btnDelete", [](Tsjlog1 &dialog) {
        dialog.operatorBox()->setCurrentText(QStringLiteral("管理员"));
        dialog.fromBox()->setDate(QDate(2008, 2, 1));
        dialog.toBox()->setDate(QDate(2008, 2, 29));
    });
    EXPECT_EQ(titles(log), QStringList{"进入月末结转"});
    EXPECT_EQ(log.condition().operatorName, QStringLiteral("管理员"));
}

TEST_F(UsageLogTest, PrintingHandsTheListToThePrintPreviewWithRpt66)
{
    Tsjlog log;
    log.show();
    QString family;
    int templates = -1;
    // The timer catches the modal print preview, records its family and template count, and closes
    // it so that the click can return.
    QTimer::singleShot(0, [&] {
        if (auto *window = qobject_cast<Tprintform *>(QApplication::activeModalWidget())) {
            family = window->family();
            templates = int(window->records().size());
            window->close();
        }
    });
    QTest::mouseClick(log.findChild<QPushButton *>(QStringLiteral("btnPrint")), Qt::LeftButton);
    EXPECT_EQ(family, QStringLiteral("rpt66"));
    EXPECT_EQ(templates, 1);
    EXPECT_EQ(AppContext.PrintKind, 0);

    // With the table emptied and the list reloaded, no modal loop starts. The zero-delay timer
    // then fires only during qWait, finds no modal widget, and leaves opened false.
    Sql::exec(db(), QStringLiteral("delete from Oplog"));
    log.reload();
    bool opened = false;
    QTimer::singleShot(0, [&] {
        if (auto *window = QApplication::activeModalWidget()) {
            opened = true;
            window->close();
        }
    });
    QTest::mouseClick(log.findChild<QPushButton *>(QStringLiteral("btnPrint")), Qt::LeftButton);
    QTest::qWait(5);
    EXPECT_FALSE(opened) << "an empty list prints nothing";
}
