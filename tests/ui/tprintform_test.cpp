// The print preview window: its list of templates and what it hands the engine.

#include "screentest.h"

#include "core/context/appcontext.h"
#include "core/context/tdm1.h"
#include "core/db/sql.h"
#include "report/reportdesigncanvas.h"
#include "report/reportdesigner.h"
#include "report/reportpreview.h"
#include "report/reportstore.h"
#include "ui/widgets/messages.h"
#include "ui/app/tsjlog.h"
#include "ui/app/tsjlog1.h"
#include "ui/ledger/tprintform.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace {

// What the fake engine was asked to do.
struct EngineLog
{
    // Records each engine entry in call order: preview, print or design.
    QStringList calls;
    // Stays -1 until preview or print reports a row count, so a count of zero is distinct from no
    // call at all.
    int rows = -1;
    ReportVariables variables;
    QStringList texts; // of the first page
    // The title that the window passed to design.
    QString designTitle;
    // Runs inside the fake preview, so a test can look at the caller's state while the engine
    // holds the renderer.
    std::function<void()> duringPreview;
};

} // namespace

// A set screen test with six data rows and an engine that records its calls instead of drawing or
// printing.
class PrintFormTest : public SetScreenTest
{
protected:
    void SetUp() override
    {
        SetScreenTest::SetUp();
        // The set name contains quotes, so the variable checks can see that the name survives
        // quoting.
        AppContext.SetName = QStringLiteral("澜序 'A' 公司");
        AppContext.PrintKind = 0;

        const QStringList names = {"rq", "pzbh", "pzzy", "jfje", "dfje", "itembm"};
        m_rows.setColumnCount(int(names.size()));
        m_rows.setHorizontalHeaderLabels(names);
        // Row i gets date 2024-03-(i+1), voucher number i+1, summary 摘要(i+1), debit 100.00, credit
        // 0, and itembm 1002 for even i or 1001 for odd i. Rows 1, 3 and 5 (摘要2, 摘要4, 摘要6)
        // therefore carry 1001.
        for (int i = 0; i < 6; ++i) {
            QList<QStandardItem *> row;
            for (const QVariant &value :
                 QVariantList{QDate(2024, 3, i + 1), i + 1, QStringLiteral("摘要%1").arg(i + 1),
                              QStringLiteral("100.00"), QStringLiteral("0"),
                              i % 2 ? QStringLiteral("1001") : QStringLiteral("1002")}) {
                auto *item = new QStandardItem;
                // QStandardItem returns EditRole data for DisplayRole too, so the dates and
                // numbers keep their types.
                item->setData(value, Qt::EditRole);
                row << item;
            }
            m_rows.appendRow(row);
        }
    }
    // The callbacks capture the fixture through this, so every window using this engine must be
    // gone before the fixture is.
    Tprintform::Engine fakeEngine()
    {
        Tprintform::Engine engine;
        engine.preview = [this](ReportRenderer &renderer, QWidget *) {
            m_log.calls << QStringLiteral("preview");
            // Takes the row count, variables and first-page texts before the hook runs, so a hook
            // that moves a view cannot change what was logged.
            m_log.rows = renderer.data().rowCount();
            m_log.variables = renderer.variables();
            m_log.texts = renderer.pageTexts(0);
            if (m_log.duringPreview)
                m_log.duringPreview();
        };
        engine.print = [this](ReportRenderer &renderer, QWidget *) {
            m_log.calls << QStringLiteral("print");
            m_log.rows = renderer.data().rowCount();
        };
        engine.design = [this](const ReportTemplate &report, QAbstractItemModel *,
                               const ReportVariables &, const QString &title, QWidget *) {
            m_log.calls << QStringLiteral("design");
            m_log.designTitle = title;
            // Returns a copy with a marked text element added to the first band, so a stored
            // template shows whether it came back from design. The template must have at least one
            // band.
            ReportTemplate designed = report;
            ReportElement mark;
            mark.text = QStringLiteral("设计过的");
            designed.bands.first().elements << mark;
            return designed;
        };
        return engine;
    }

    // A shown window over the rows for the family.
    std::unique_ptr<Tprintform> open(const QString &family, QAbstractItemModel *rows = nullptr)
    {
        // The family is read from the context, so it must be set before the window is built.
        AppContext.PrintTemplate = family;
        // Without a model of its own, the window shows the fixture's six rows.
        auto window = std::make_unique<Tprintform>(rows ? rows : &m_rows);
        window->setEngine(fakeEngine());
        window->show();
        return window;
    }

    void click(Tprintform &window, const char *button)
    {
        // Looks for a push button with that name first and falls back to a tool button;
        // SpeedButton1 is a tool button.
        if (auto *push = window.findChild<QPushButton *>(QString::fromLatin1(button)))
            QTest::mouseClick(push, Qt::LeftButton);
        else
            QTest::mouseClick(window.findChild<QToolButton *>(QString::fromLatin1(button)),
                              Qt::LeftButton);
    }

    QStringList listed(const Tprintform &window)
    {
        QStringList titles;
        // Column 0 of the window's list holds the template titles in display order.
        const QAbstractItemModel *model = window.list()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            titles << model->index(row, 0).data().toString();
        return titles;
    }

    QStandardItemModel m_rows;
    EngineLog m_log;
};

TEST_F(PrintFormTest, ListsTheFamilyInOrderAndRenumbersAfterADeletion)
{
    ScriptedMessages messages;
    auto window = open(QStringLiteral("rpt68"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("打印预览"));
    EXPECT_EQ(listed(*window),
              (QStringList{QStringLiteral("记帐凭证"), QStringLiteral("凭证审核清单")}));
    EXPECT_EQ(window->findChild<QToolButton *>(QStringLiteral("SpeedButton1"))->toolTip(),
              QStringLiteral("存为新报表模版"));
    // Captions are compared exactly, leading spaces included.
    for (const char *caption : {"  预览", "  打印", "设计报表", "删除", "返回"}) {
        bool found = false;
        for (QPushButton *button : window->findChildren<QPushButton *>())
            found = found || button->text() == QString::fromUtf8(caption);
        EXPECT_TRUE(found) << caption;
    }

    // Selects the first template. The No answer keeps it, and the Yes answer then removes it from
    // the list.
    window->setCurrentRow(0);
    messages.answer(false);
    click(*window, "btnDelete");
    EXPECT_EQ(listed(*window).size(), 2) << "No keeps the template";
    messages.answer(true);
    click(*window, "btnDelete");
    EXPECT_EQ(listed(*window), QStringList{QStringLiteral("凭证审核清单")});
    ASSERT_EQ(messages.messages().size(), 2);
    EXPECT_EQ(messages.messages().at(0).kind, QStringLiteral("confirmNo"));
    EXPECT_EQ(messages.messages().at(0).text, QStringLiteral("确定要删除所选择的报表吗?    "));
    EXPECT_EQ(ReportStore::load(db(), QStringLiteral("rpt68")).size(), 2)
        << "only in memory until closed";

    // Return hides the window and writes the list back. The remaining template moves from second
    // to typeId 1.
    click(*window, "btnReturn");
    EXPECT_FALSE(window->isVisible());
    const QList<ReportRecord> stored = ReportStore::load(db(), QStringLiteral("rpt68"));
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first().comment, QStringLiteral("凭证审核清单"));
    EXPECT_EQ(stored.first().typeId, 1);
}

TEST_F(PrintFormTest, SavingAsNewStoresASecondRowWithTheSameTitleAndFamily)
{
    ScriptedMessages messages;
    auto window = open(QStringLiteral("rpt11"));
    messages.answer(true); // 保存为新的报表
    messages.answer(true); // 保存修改
    // SpeedButton1 runs the designer on the current template, then asks two questions; both
    // answers queued above are yes.
    click(*window, "SpeedButton1");
    EXPECT_EQ(m_log.calls, QStringList{QStringLiteral("design")});
    EXPECT_EQ(m_log.designTitle, QStringLiteral("记帐凭证"));
    EXPECT_EQ(messages.texts(), (QStringList{QStringLiteral("请您确认，是否保存为新的报表?"),
                                             QStringLiteral("请您确认，是否保存修改?    ")}));
    EXPECT_EQ(messages.messages().at(0).kind, QStringLiteral("confirmNo"));
    EXPECT_EQ(messages.messages().at(1).kind, QStringLiteral("confirmYes"));
    EXPECT_EQ(listed(*window),
              (QStringList{QStringLiteral("记帐凭证"), QStringLiteral("记帐凭证")}));
    window->close();

    const QList<ReportRecord> stored = ReportStore::load(db(), QStringLiteral("rpt11"));
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored.at(1).rptname, QStringLiteral("rpt11"));
    EXPECT_EQ(stored.at(1).comment, QStringLiteral("记帐凭证"));
    // The new row gets typeId 2, one past the existing row. Only the new row carries the design
    // mark.
    EXPECT_EQ(stored.at(1).typeId, 2);
    EXPECT_FALSE(stored.at(0).report.contains(QStringLiteral("设计过的")));
    EXPECT_TRUE(stored.at(1).report.contains(QStringLiteral("设计过的")));
}

TEST_F(PrintFormTest, DesigningStoresTheTemplateOnlyWhenConfirmed)
{
    ScriptedMessages messages;
    auto window = open(QStringLiteral("rpt61"));
    // Answering No leaves the in-memory record unchanged, even though the designer ran.
    messages.answer(false);
    click(*window, "btnDesign");
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("请您确认，是否保存修改?    ")});
    EXPECT_FALSE(window->records().first().report.contains(QStringLiteral("设计过的")));
    messages.answer(true);
    click(*window, "btnDesign");
    EXPECT_TRUE(window->records().first().report.contains(QStringLiteral("设计过的")));
    // Closing the window writes the confirmed design to the report table.
    window->close();
    EXPECT_TRUE(ReportStore::load(db(), QStringLiteral("rpt61"))
                    .first()
                    .report.contains(QStringLiteral("设计过的")));
}

TEST_F(PrintFormTest, AnEmptyFamilyOffersNothing)
{
    ScriptedMessages messages;
    auto window = open(QStringLiteral("rpt99"));
    EXPECT_TRUE(listed(*window).isEmpty());
    // With nothing listed, these buttons neither show a message nor call the engine.
    for (const char *button : {"btnPreview", "btnPrint", "btnDelete"})
        click(*window, button);
    EXPECT_TRUE(messages.messages().isEmpty());
    EXPECT_TRUE(m_log.calls.isEmpty());
    // Design and save-as-new instead show one message each, in this order.
    click(*window, "btnDesign");
    click(*window, "SpeedButton1");
    EXPECT_EQ(messages.texts(),
              (QStringList{QStringLiteral("没有预设模版，若有需要请与软件开发商联系"),
                           QStringLiteral("请先选择一个报表")}));
    window->close();
    EXPECT_TRUE(ReportStore::load(db(), QStringLiteral("rpt99")).isEmpty());
}

TEST_F(PrintFormTest, PreviewAndPrintGetTheVisibleRowsAndTheVariables)
{
    // With kind 2, the names PrintText6 and PrintText7 pair with the values PrintText1 and
    // PrintText2. PrintText8 stays out of the variables.
    AppContext.PrintKind = 2;
    AppContext.PrintText6 = QStringLiteral("会计年度");
    AppContext.PrintText7 = QStringLiteral("期间");
    AppContext.PrintText8 = QStringLiteral("不用的");
    AppContext.PrintText1 = QStringLiteral("2024年");
    AppContext.PrintText2 = QStringLiteral("1月--3月 'Q1'");
    AppContext.PrintText3 = QStringLiteral("x");
    // The caller's account filter: only the rows of 1001 are visible.
    QSortFilterProxyModel visible;
    visible.setSourceModel(&m_rows);
    visible.setFilterKeyColumn(5);
    visible.setFilterFixedString(QStringLiteral("1001"));
    auto window = open(QStringLiteral("rpt08"), &visible);
    click(*window, "btnPreview");
    EXPECT_EQ(m_log.rows, 3);
    EXPECT_EQ(m_log.variables.value(QStringLiteral("帐套名称")), QStringLiteral("澜序 'A' 公司"));
    EXPECT_EQ(m_log.variables.value(QStringLiteral("公司名称")), QStringLiteral("澜序 'A' 公司"));
    // raw wraps the value in single quotes and leaves its inner quotes as they are, so 1月--3月 'Q1'
    // becomes '1月--3月 'Q1''. value returns the text unquoted.
    EXPECT_EQ(m_log.variables.raw(QStringLiteral("期间")), QStringLiteral("'1月--3月 'Q1''"));
    EXPECT_EQ(m_log.variables.value(QStringLiteral("期间")), QStringLiteral("1月--3月 'Q1'"));
    EXPECT_FALSE(m_log.variables.contains(QStringLiteral("不用的")));
    // Page one shows the label joined to its value by "：". It has 摘要2 from row 1 but not 摘要1 from
    // row 0, which the filter hides.
    EXPECT_TRUE(m_log.texts.contains(QStringLiteral("期间：1月--3月 'Q1'")));
    EXPECT_TRUE(m_log.texts.contains(QStringLiteral("摘要2")));
    EXPECT_FALSE(m_log.texts.contains(QStringLiteral("摘要1")));
    click(*window, "btnPrint");
    // Print receives the same filtered rows as preview.
    EXPECT_EQ(m_log.calls, (QStringList{QStringLiteral("preview"), QStringLiteral("print")}));
    EXPECT_EQ(m_log.rows, 3);
}

TEST_F(PrintFormTest, TheCallersRowPositionComesBackWhenTheWindowCloses)
{
    QTableView caller;
    caller.setModel(&m_rows);
    caller.show();
    caller.setCurrentIndex(m_rows.index(3, 0));
    bool frozen = false;
    // Notes whether the caller's view has updates off, then moves its current row the way an
    // engine walking the rows would.
    m_log.duringPreview = [&] {
        frozen = !caller.updatesEnabled();
        caller.setCurrentIndex(m_rows.index(0, 0)); // the engine walked the rows
    };
    AppContext.PrintTemplate = QStringLiteral("rpt66");
    auto window = std::make_unique<Tprintform>(&m_rows);
    window->setEngine(fakeEngine());
    // The caller view is set before showing, so the window can suspend it while open and restore
    // it when closed.
    window->setCallerView(&caller);
    window->show();
    click(*window, "btnPreview");
    EXPECT_TRUE(frozen) << "the caller's view is suspended while the window is open";
    window->close();
    // Row 3 comes back even though the hook moved the view to row 0.
    EXPECT_EQ(caller.currentIndex().row(), 3);
    EXPECT_TRUE(caller.updatesEnabled());
}

TEST_F(PrintFormTest, TitlesEditedInTheListAreStoredAndABrokenTemplateIsReported)
{
    ScriptedMessages messages;
    // Makes rpt18's stored template unreadable while leaving its title as it is.
    Sql::exec(db(), QStringLiteral("update report set report='{broken' where rptname='rpt18'"));
    auto window = open(QStringLiteral("rpt18"));
    // Renames the title through the list model, as an edit in the list would.
    window->list()->model()->setData(window->list()->model()->index(0, 0),
                                     QStringLiteral("总帐（新）"));
    click(*window, "btnPreview");
    ASSERT_EQ(messages.messages().size(), 1);
    // The broken template is reported and the engine is never called.
    EXPECT_TRUE(messages.texts().first().startsWith(QStringLiteral("报表模版已损坏")));
    EXPECT_TRUE(m_log.calls.isEmpty());
    window->close();
    const QList<ReportRecord> stored = ReportStore::load(db(), QStringLiteral("rpt18"));
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first().comment, QStringLiteral("总帐（新）"));
    EXPECT_EQ(stored.first().report, QStringLiteral("{broken")) << "the list stays unchanged";
}

// With LANX_SCREENSHOTS=DIR, saves pictures of the print window, the designer and the preview
// of a voucher, the usage-log viewer and its condition dialog, for a look by eye.
TEST_F(PrintFormTest, SavesScreenshotsWhenAsked)
{
    // Skips unless the variable names a folder.
    const QString folder = qEnvironmentVariable("LANX_SCREENSHOTS");
    if (folder.isEmpty())
        GTEST_SKIP() << "set LANX_SCREENSHOTS to a folder to get the pictures";
    auto window = open(QStringLiteral("rpt68"));
    // A fixed size keeps the pictures comparable from run to run; the waits let layout and
    // painting finish before each grab.
    window->resize(420, 300);
    QTest::qWait(50);
    window->grab().save(folder + QStringLiteral("/tprintform.png"));

    QStandardItemModel lines;
    const QStringList names = {"kjnf", "kjyf", "pzbh", "rq", "fjs", "pzzy", "itembm",
                               "kmmc", "jfje", "dfje", "zd", "fh",  "jz"};
    lines.setHorizontalHeaderLabels(names);
    const QList<ReportRecord> vouchers = ReportStore::load(db(), QStringLiteral("rpt11"));
    const ReportTemplate report =
        *ReportTemplate::fromJsonText(vouchers.first().report.toUtf8(), nullptr);
    // The designer opens over an empty model, with the print window's variables and the template's
    // title.
    ReportDesigner designer(report, &lines, window->variables(), vouchers.first().comment);
    designer.resize(1200, 760);
    designer.show();
    QTest::qWait(50);
    designer.canvas()->select(3, 2);
    QTest::qWait(20);
    designer.grab().save(folder + QStringLiteral("/designer.png"));
    designer.close();

    // Three voucher lines: two debit 5000 to 1002001 and one credits 10000 to 6001, so the voucher
    // balances.
    for (int i = 0; i < 3; ++i) {
        QList<QStandardItem *> row;
        for (const QVariant &value : QVariantList{
                 2024, 3, 7, QDate(2024, 3, 26), 1, QStringLiteral("收到货款"),
                 i == 2 ? QStringLiteral("6001") : QStringLiteral("1002001"),
                 i == 2 ? QStringLiteral("主营业务收入") : QStringLiteral("银行存款/工商银行"),
                 i == 2 ? QStringLiteral("0") : QStringLiteral("5000"),
                 i == 2 ? QStringLiteral("10000") : QStringLiteral("0"), QStringLiteral("张三"),
                 QStringLiteral("李四"), QStringLiteral("王五")}) {
            auto *item = new QStandardItem;
            item->setData(value, Qt::EditRole);
            row << item;
        }
        lines.appendRow(row);
    }
    // The renderer is built after the rows are added, so the preview shows all three lines.
    ReportRenderer renderer(report, &lines, window->variables());
    ReportPreview preview(renderer);
    preview.resize(900, 640);
    preview.show();
    QTest::qWait(100);
    preview.grab().save(folder + QStringLiteral("/preview.png"));
    preview.close();
    window->close();

    // A second operator gives the log two names. Rows 3, 6, 9 and 12 belong to that operator; odd
    // and even rows get different titles, and row i is dated day i at 9:i.
    Sql::exec(db(),
              QStringLiteral("insert into op_detail (id,name,password) values (2,'李四','')"));
    for (int i = 1; i <= 12; ++i)
        Sql::exec(db(), QStringLiteral("insert into Oplog (id,czy,title,rq) values (?,?,?,?)"),
                  {i, i % 3 ? QStringLiteral("管理员") : QStringLiteral("李四"),
                   i % 2 ? QStringLiteral("进入录入凭证") : QStringLiteral("进入凭证登帐"),
                   QDateTime(QDate(2024, 3, i), QTime(9, i))});
    // The current year and month match the dates of the log rows.
    AppContext.CurYear = 2024;
    AppContext.CurMonth = 3;
    Tsjlog log;
    log.show();
    QTest::qWait(50);
    log.grab().save(folder + QStringLiteral("/tsjlog.png"));
    AppContext.FormMode = 1;
    // The condition dialog offers the operator names taken from the log viewer.
    Tsjlog1 condition(log.operatorNames(), &log);
    condition.show();
    QTest::qWait(50);
    condition.grab().save(folder + QStringLiteral("/tsjlog1.png"));
}
