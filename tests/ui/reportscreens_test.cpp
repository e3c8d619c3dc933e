// The report screens: the list of statements, generating one for a period, the name dialog's
// checks and the workbook files that follow the list.

#include "screentest.h"

#include "screentesting.h"

#include "core/context/appcontext.h"
#include "core/context/homefolder.h"
#include "core/reports/reportlist.h"
#include "core/reports/statementbook.h"
#include "core/rowset/rowsetmodel.h"
#include "report/sheetreport.h"
#include "ui/reports/tbaobiao1.h"
#include "ui/reports/tbaobiao2.h"
#include "ui/reports/tbaobiao3.h"
#include "ui/reports/tbaobiao4.h"
#include "ui/widgets/messages.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>

namespace {

class ReportScreensTest : public SetScreenTest
{
protected:
    void SetUp() override
    {
        SetScreenTest::SetUp();
        setPeriods(2024, 1, 2024, 3);
        logIn(QStringLiteral("管理员"));
        // The list and path() both resolve workbooks under m_books.home(), so every file these
        // tests create or remove stays inside the test's folder.
        HomeFolder::setCurrent(m_books.home());
        m_list = std::make_unique<Tbaobiao1>();
        // Warning mode reports model inconsistencies as warnings instead of failing the test.
        m_tester = std::make_unique<QAbstractItemModelTester>(
            m_list->grid()->model(), QAbstractItemModelTester::FailureReportingMode::Warning);
        m_list->show();
    }
    void TearDown() override
    {
        // The tester goes first, so it never outlives the model that belongs to the list's grid.
        m_tester.reset();
        m_list.reset();
        // The static hooks are reset so that one test's hook, which may point at that test's local
        // state, cannot run in a later test.
        Tbaobiao1::openWorkbook = nullptr;
        Tbaobiao1::showPreview = nullptr;
        SetScreenTest::TearDown();
    }

    // Finds a button by its visible caption. If there is none, it records a non-fatal failure and
    // returns nullptr.
    QPushButton *button(const char *caption) const
    {
        for (auto *b : m_list->findChildren<QPushButton *>()) {
            if (b->text() == QString::fromUtf8(caption))
                return b;
        }
        ADD_FAILURE() << "no button " << caption;
        return nullptr;
    }
    // The codes in column 0, in row order.
    QStringList codes() const
    {
        QStringList list;
        const auto *model = m_list->grid()->model();
        for (int r = 0; r < model->rowCount(); ++r)
            list << model->index(r, 0).data().toString();
        return list;
    }
    void select(const QString &code) const
    {
        // When the code is not listed, the assertion returns from this helper only, and the test
        // goes on without a selection.
        const int row = int(codes().indexOf(code));
        ASSERT_GE(row, 0);
        m_list->grid()->selectRow(row);
    }
    QString path(const QString &code) const
    {
        return StatementBook::workbookPath(m_books.home(), code);
    }

    ScriptedMessages m_messages;
    std::unique_ptr<Tbaobiao1> m_list;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

TEST_F(ReportScreensTest, ThePeriodDialogProposesTheCurrentMonthAndHandsBackTheChoice)
{
    Tbaobiao4 dialog;
    EXPECT_EQ(dialog.yearBox()->value(), 2024);
    // The period box is built without showing the dialog.
    EXPECT_EQ(dialog.periodBox()->count(), 19);
    // With periods January to March 2024, the proposed period is " 3月", including its leading
    // space.
    EXPECT_EQ(dialog.periodBox()->currentText(), QStringLiteral(" 3月"));
    dialog.periodBox()->setCurrentText(QStringLiteral("上半年"));
    // confirm() hands the choice back through AppContext: the year in DialogValue and the period
    // text in PickedCode.
    dialog.confirm();
    EXPECT_EQ(AppContext.DialogValue, 2024);
    EXPECT_EQ(AppContext.PickedCode, QStringLiteral("上半年"));

    // A new dialog proposes the last confirmed period rather than the month. cancel() then resets
    // DialogValue to 0 and PickedCode to empty.
    Tbaobiao4 again;
    EXPECT_EQ(again.periodBox()->currentText(), QStringLiteral("上半年")); // the last choice
    again.cancel();
    EXPECT_EQ(AppContext.DialogValue, 0);
    EXPECT_TRUE(AppContext.PickedCode.isEmpty());
}

TEST_F(ReportScreensTest, GeneratesTheSelectedStatementForTheChosenPeriod)
{
    EXPECT_EQ(codes(), (QStringList{"101", "102", "103"}));
    select(QStringLiteral("102"));
    // Arms a handler for the next period dialog, which the button opens modally.
    WhenShown<Tbaobiao4> choose([](Tbaobiao4 *dialog) {
        dialog->periodBox()->setCurrentText(QStringLiteral("一季度"));
        dialog->confirm();
    });
    click(button("报表生成"));
    EXPECT_TRUE(choose.shown());
    EXPECT_EQ(m_messages.texts(), QStringList{StatementBook::Generated});
    // The result converts to false on failure and carries a message, which is printed when the
    // assertion fails.
    const auto sheet = StatementBook::generatedSheet(m_books.home(), QStringLiteral("102"),
                                                     QStringLiteral("一季度"));
    ASSERT_TRUE(sheet) << sheet.message().toStdString();
    EXPECT_EQ(sheet->sheet.cell(2, 3)->text(), QStringLiteral("2024年一季度"));

    // 查看报表 shows the generated sheet through the print engine.
    static QStringList printed;
    Tbaobiao1::showPreview = [](SheetReport &report, QWidget *) {
        // Only page 0's texts are collected. The checks below look for the statement name, the
        // period title and a zero amount on it.
        printed = report.renderer().pageTexts(0);
    };
    WhenShown<Tbaobiao4> view([](Tbaobiao4 *dialog) {
        dialog->periodBox()->setCurrentText(QStringLiteral("一季度"));
        dialog->confirm();
    });
    click(button("查看报表"));
    EXPECT_TRUE(printed.contains(QStringLiteral("利润表")));
    EXPECT_TRUE(printed.contains(QStringLiteral("2024年一季度")));
    EXPECT_TRUE(printed.contains(QStringLiteral("0.00")));

    // Cancelling the period generates nothing.
    m_messages.clear();
    // Cancelling the period dialog must produce no message at all, so nothing is generated.
    WhenShown<Tbaobiao4> cancel([](Tbaobiao4 *dialog) { dialog->cancel(); });
    click(button("报表生成"));
    EXPECT_TRUE(m_messages.texts().isEmpty());
}

TEST_F(ReportScreensTest, TheNameDialogChecksInOrderAndTheWorkbookFollowsTheList)
{
    // Arms the name dialog to retype both fields and confirm, then presses 新建报表, which opens it.
    const auto add = [this](const QString &code, const QString &name) {
        WhenShown<Tbaobiao2> fill([&](Tbaobiao2 *dialog) {
            retype(dialog->codeEdit(), code);
            retype(dialog->nameEdit(), name);
            dialog->confirm();
        });
        click(button("新建报表"));
    };
    // Three refusals, in order: an empty code, a code already in the list, and a code with a
    // slash. All three messages are checked by count, and the first two by text, and the list
    // stays as it was.
    add(QString(), QStringLiteral("空"));
    add(QStringLiteral("101"), QStringLiteral("重复"));
    add(QStringLiteral("a/b"), QStringLiteral("斜杠"));
    ASSERT_EQ(m_messages.messages().size(), 3);
    EXPECT_EQ(m_messages.messages().at(0).caption, ReportList::Messages::Caption);
    EXPECT_EQ(m_messages.messages().at(0).text, ReportList::Messages::CodeEmpty);
    EXPECT_EQ(m_messages.messages().at(1).text, ReportList::Messages::FileUsed);
    EXPECT_EQ(codes(), (QStringList{"101", "102", "103"}));

    m_messages.clear();
    // A valid code adds a row with no message and creates its workbook, which holds only the
    // formula sheet.
    add(QStringLiteral("201"), QStringLiteral("费用明细表"));
    EXPECT_TRUE(m_messages.texts().isEmpty()) << m_messages.texts().join(u'|').toStdString();
    EXPECT_EQ(codes(), (QStringList{"101", "102", "103", "201"}));
    const auto created = StatementBook::read(path(QStringLiteral("201")));
    ASSERT_TRUE(created);
    EXPECT_EQ(created->sheetNames(), QStringList{StatementBook::FormulaSheet});

    // Renaming keeps the code, or moves the workbook along with a new one.
    select(QStringLiteral("201"));
    // Only the code is retyped, so the name is kept. The workbook file moves from 201's path to
    // 202's.
    WhenShown<Tbaobiao2> rename([](Tbaobiao2 *dialog) {
        retype(dialog->codeEdit(), QStringLiteral("202"));
        dialog->confirm();
    });
    click(button("修改名称"));
    EXPECT_EQ(codes(), (QStringList{"101", "102", "103", "202"}));
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("202"))));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("201"))));

    // Deleting asks, and leaves the workbook on disk.
    select(QStringLiteral("202"));
    // Pre-answers the delete question with yes.
    m_messages.answer(true);
    click(button("删除"));
    EXPECT_EQ(m_messages.messages().last().text, ReportList::Messages::DeleteQuestion);
    EXPECT_EQ(codes(), (QStringList{"101", "102", "103"}));
    // Deleting removes the list row but not the file.
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("202"))));
}

TEST_F(ReportScreensTest, EditingATemplateNeedsTheWorkbookAndAProgramForIt)
{
    QString opened;
    // The hook captures nothing, so it writes into the test's local string through this static
    // pointer.
    static QString *seen = nullptr;
    seen = &opened;
    Tbaobiao1::openWorkbook = [](const QString &file) {
        *seen = file;
        // Returning false stands for no program opening the file. The list then reports one
        // message that mentions .xlsx.
        return false;
    };
    select(QStringLiteral("101"));
    click(button("编辑模版"));
    EXPECT_EQ(opened, path(QStringLiteral("101")));
    ASSERT_EQ(m_messages.texts().size(), 1);
    EXPECT_TRUE(m_messages.texts().first().contains(QStringLiteral(".xlsx")));

    m_messages.clear();
    // With 103's workbook removed, the list reports the missing file's path followed by
    // StatementBook::Missing.
    QFile::remove(path(QStringLiteral("103")));
    select(QStringLiteral("103"));
    click(button("编辑模版"));
    EXPECT_EQ(m_messages.texts(),
              QStringList{path(QStringLiteral("103")) + StatementBook::Missing});

    click(button("公式说明"));
    // The formula help opens as a child of the list, so findChild reaches it.
    auto *help = m_list->findChild<Tbaobiao3 *>();
    ASSERT_TRUE(help);
    EXPECT_TRUE(help->text().contains(QStringLiteral("ASK(\"LR,01,净利润\")")));
    EXPECT_TRUE(help->text().contains(QStringLiteral("本期数")));
    help->close();
}

} // namespace
