// The fixed-asset screens: the card editor's live rate and amount and its checks, the menu's
// guards around the monthly run and its reversal, and pictures of the card list, the editor and
// a query.

#include "screentest.h"
#include "screentesting.h"

#include "core/assets/assetcards.h"
#include "core/assets/assetdictionaries.h"
#include "core/assets/depreciationrun.h"
#include "core/context/appcontext.h"
#include "core/db/sql.h"
#include "core/masterdata/departments.h"
#include "core/rowset/rowsetmodel.h"
#include "ui/app/syspublicui.h"
#include "ui/app/tmainform.h"
#include "ui/assets/assetdictionaryscreens.h"
#include "ui/assets/assetqueryscreens.h"
#include "ui/assets/tgdzc_gzl.h"
#include "ui/assets/tgdzc_fjtzj.h"
#include "ui/assets/tgdzc_jtzj.h"
#include "ui/assets/tgdzc_kp.h"
#include "ui/assets/tgdzc_kp1.h"
#include "ui/screens.h"
#include "ui/widgets/messages.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>

namespace {

namespace Dict = AssetDictionaries;

// March 2024 opened in January; two departments, the dictionaries and the administrator.
class AssetsScreenTest : public SetScreenTest
{
protected:
    // The opening period is January and the current one March 2024. Each dictionary kind gets one
    // entry. Screens are registered on a new main form after login, since ScreenTest::SetUp
    // cleared the hook they install.
    void SetUp() override
    {
        SetScreenTest::SetUp();
        setPeriods(2024, 1, 2024, 3);
        ASSERT_TRUE(Departments::add(db(), QStringLiteral("01"), QStringLiteral("行政部")));
        ASSERT_TRUE(Departments::add(db(), QStringLiteral("02"), QStringLiteral("生产部")));
        ASSERT_TRUE(Dict::save(db(), Dict::Kind::Categories, {{}, QStringLiteral("机器设备"), {}}));
        ASSERT_TRUE(
            Dict::save(db(), Dict::Kind::Methods, {{}, QStringLiteral("购入"), Dict::Increase}));
        ASSERT_TRUE(
            Dict::save(db(), Dict::Kind::States, {{}, QStringLiteral("在用"), Dict::Depreciate}));
        logIn(QStringLiteral("管理员"));
        m_form.reset(new Tmainform);
        registerScreens(*m_form);
    }

    void addCard(const QString &code, const char *name, const char *value, int life)
    {
        // Cards dated 5 January 2024; the department follows the last character of the code:
        // "0001" goes to 01, "0002" and "0003" to 02.
        AssetCard c = AssetCards::newCard(QDate(2024, 1, 5));
        c.gzbh = code;
        c.gzmc = QString::fromUtf8(name);
        c.ggxh = QStringLiteral("X-") + code;
        c.lbbm = c.zjbm = c.zkbm = QStringLiteral("1");
        c.bmbm = code.endsWith(u'1') ? QStringLiteral("01") : QStringLiteral("02");
        // The literal must parse, since the result is dereferenced unchecked.
        c.gzyz = *Money::parse(QString::fromLatin1(value));
        c.yjczl = 5 * 1'000'000;
        c.zjff = DepreciationMethod::StraightLine;
        c.yjyf = life;
        c.dykm = QStringLiteral("5602005");
        // The derived amounts are computed before the save, as the editor would compute them.
        AssetCards::recompute(c, c.zjff);
        ASSERT_TRUE(AssetCards::save(db(), c));
    }

    static void leave(QLineEdit *box, const QString &text)
    {
        retype(box, text);
        // Emitting editingFinished, as leaving the field does, runs the handlers tied to that
        // signal.
        emit box->editingFinished();
    }

    ScriptedMessages m_messages;
    std::unique_ptr<Tmainform> m_form;
};

TEST_F(AssetsScreenTest, CardEditorFollowsTheValuesAndChecksInOrder)
{
    AssetCard card = AssetCards::newCard(QDate(2024, 3, 1));
    card.gzbh = AssetCards::proposeCode(db());
    // On a set with no cards, the first proposed code is "0001".
    EXPECT_EQ(card.gzbh, QStringLiteral("0001"));
    Tgdzc_kp1 editor(card, Tgdzc_kp1::Mode::Add);
    editor.show();
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("固定资产编辑"));
    // Only one method was saved in SetUp, and the editor starts with none chosen.
    EXPECT_EQ(editor.methodBox()->count(), 1);
    EXPECT_EQ(editor.methodBox()->currentIndex(), -1);

    editor.methodBox()->setCurrentIndex(0);
    leave(editor.box(QStringLiteral("gzyz")), QStringLiteral("120000"));
    leave(editor.box(QStringLiteral("yjyf")), QStringLiteral("120"));
    // 120 months give 1/120 = 0.8333 %, and 120000 × 0.008333 = 999.96 is taken with the rounded
    // rate.
    EXPECT_EQ(editor.box(QStringLiteral("yzjl"))->text(), QStringLiteral("0.8333"));
    EXPECT_EQ(editor.box(QStringLiteral("yzje"))->text(), QStringLiteral("999.96")); // r = 0.008333
    leave(editor.box(QStringLiteral("yjczl")), QStringLiteral("5"));
    // A residual of 5 gives (1 − 0.05) / 120 = 0.7917 %, so 120000 × 0.007917 = 950.04; 6,000.00
    // is 5 % of 120000.
    EXPECT_EQ(editor.box(QStringLiteral("yzjl"))->text(), QStringLiteral("0.7917"));
    EXPECT_EQ(editor.box(QStringLiteral("yzje"))->text(), QStringLiteral("950.04"));
    EXPECT_EQ(editor.box(QStringLiteral("yjcz"))->text(), QStringLiteral("6,000.00"));
    leave(editor.box(QStringLiteral("ljzj")), QStringLiteral("20000"));
    // 120000 value less 20000 accumulated.
    EXPECT_EQ(editor.box(QStringLiteral("zcjz"))->text(), QStringLiteral("100,000.00"));
    EXPECT_EQ(editor.lifeLabel()->text(), QStringLiteral("预计使用月份："));

    // The checks in their order, each with the focus on its field.
    click(editor.okButton());
    // The trailing spaces are part of the message text the screen shows.
    EXPECT_EQ(m_messages.texts(), QStringList{"请输入固定资产名称。   "});
    EXPECT_EQ(editor.focusWidget(), editor.box(QStringLiteral("gzmc")));
    retype(editor.box(QStringLiteral("gzmc")), QStringLiteral("数控车床"));
    m_messages.clear();
    click(editor.okButton());
    EXPECT_EQ(m_messages.texts(), QStringList{"请输入固定资产类别所属部门。   "});
    // The first entry is chosen in every combo except the method, which fills the department
    // check.
    for (QComboBox *box : editor.findChildren<QComboBox *>()) {
        if (box != editor.methodBox())
            box->setCurrentIndex(0);
    }
    m_messages.clear();
    click(editor.okButton());
    EXPECT_EQ(m_messages.texts(), QStringList{"请输入对应折旧科目。   "});
    retype(editor.box(QStringLiteral("dykm")), QStringLiteral("5602005"));
    click(editor.okButton());
    EXPECT_EQ(editor.result(), QDialog::Accepted);
    const AssetCard stored = *AssetCards::find(db(), QStringLiteral("0001"));
    EXPECT_EQ(stored.yzje.toPlain(), QStringLiteral("950.04"));
    EXPECT_EQ(stored.ljzj.toPlain(), QStringLiteral("20000"));
    // The entry month is stored as year × 12 + month of the card date, here March 2024.
    EXPECT_EQ(stored.rzyf, 2024 * 12 + 3);
}

TEST_F(AssetsScreenTest, MonthlyRunAndReversalFromTheMenu)
{
    addCard(QStringLiteral("0001"), "数控车床", "120000", 120);
    addCard(QStringLiteral("0002"), "货车", "60000", 60);
    // Before any run, both actions only show their refusals.
    m_form->action(QStringLiteral("MenuItem50"))->trigger();
    m_form->action(QStringLiteral("MenuItem49"))->trigger();
    EXPECT_EQ(m_messages.texts(), (QStringList{"本月尚未做过折旧。 ", "本月还没有折旧。   "}));

    m_messages.clear();
    // The handler answers the dialog when it appears; leftOpen false shows that the click closed
    // it.
    WhenShown<Tgdzc_jtzj> run([](Tgdzc_jtzj *d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("本月计提折旧"));
        EXPECT_TRUE(d->findChild<QLabel *>()->text().startsWith(
            QStringLiteral("执行此步工作以后，系统将根据固定资产卡片的有关数据，")));
        click(d->findChild<QPushButton *>(QStringLiteral("btnOk")));
    });
    m_form->action(QStringLiteral("MenuItem48"))->trigger();
    EXPECT_TRUE(run.shown());
    EXPECT_FALSE(run.leftOpen());
    EXPECT_EQ(m_messages.texts(), QStringList{"折旧计算完毕！     "});
    // One month of card 0001 equals the editor's 950.04, since value, life and residual are the
    // same.
    EXPECT_EQ(AssetCards::find(db(), QStringLiteral("0001"))->ljzj.toPlain(),
              QStringLiteral("950.04"));

    m_messages.clear();
    // A second run in the same month is refused, and so is MenuItem52 once the month is
    // depreciated.
    m_form->action(QStringLiteral("MenuItem48"))->trigger();
    m_form->action(QStringLiteral("MenuItem52"))->trigger();
    EXPECT_EQ(m_messages.texts(), (QStringList{"本月已经做过折旧。 ", "本月已经折旧不能修改。 "}));

    m_messages.clear();
    WhenShown<Tgdzc_fjtzj> reverse(
        [](Tgdzc_fjtzj *d) { click(d->findChild<QPushButton *>(QStringLiteral("btnOk"))); });
    m_form->action(QStringLiteral("MenuItem50"))->trigger();
    EXPECT_TRUE(reverse.shown());
    EXPECT_EQ(m_messages.texts(), QStringList{"反折旧计算完毕！     "});
    // The reversal brings the accumulated amount back to zero.
    EXPECT_EQ(AssetCards::find(db(), QStringLiteral("0001"))->ljzj, Money());
}

TEST_F(AssetsScreenTest, PicturesOfTheCardListTheEditorAndAQuery)
{
    addCard(QStringLiteral("0001"), "数控车床", "120000", 120);
    addCard(QStringLiteral("0002"), "厢式货车", "86500.50", 60);
    addCard(QStringLiteral("0003"), "办公电脑", "6999", 36);
    // After this run every card counts as depreciated, which locks the editor's values below.
    ASSERT_TRUE(DepreciationRun::run(db(), 2024, 3));
    // The pictures go to a folder under the system temporary folder, which is kept after the test.
    const QDir out(QDir::temp().filePath(QStringLiteral("lanx-assets")));
    QDir().mkpath(out.path());

    Tgdzc_kp list;
    list.show();
    ASSERT_EQ(list.model()->rowCount(), 3);
    EXPECT_TRUE(list.grab().save(out.filePath(QStringLiteral("card-list.png"))));
    list.grid()->selectRow(1);
    WhenShown<Tgdzc_kp1> editor([&out](Tgdzc_kp1 *e) {
        EXPECT_EQ(e->box(QStringLiteral("gzbh"))->text(), QStringLiteral("0002"));
        // Depreciated: the values are locked.
        EXPECT_TRUE(e->box(QStringLiteral("gzyz"))->isReadOnly());
        EXPECT_TRUE(e->grab().save(out.filePath(QStringLiteral("card-editor.png"))));
        e->reject();
    });
    m_messages.clear();
    list.edit();
    EXPECT_TRUE(editor.shown());
    // The warning comes from list.edit() and is expected alongside the editor.
    EXPECT_EQ(m_messages.texts(), QStringList{"该资产已做过折旧，部分数据修改受限。   "});

    AssetQueryWindow query(AssetQuery::DepreciationByDepartment);
    query.setPeriod(2024, 3, 3);
    query.show();
    ASSERT_EQ(query.model()->rowCount(), 4);
    EXPECT_EQ(query.panel()->text(), QStringLiteral("折旧月份：2024年3月"));
    // Index 1 is department 01, which holds only card 0001.
    query.filterBox()->setCurrentIndex(1); // 01-行政部
    EXPECT_EQ(query.model()->rowCount(), 2);
    query.filterBox()->setCurrentIndex(0);
    EXPECT_TRUE(query.grab().save(out.filePath(QStringLiteral("depreciation-query.png"))));
}

TEST_F(AssetsScreenTest, DictionaryListAddsWithTheNextCodeAndRefusesDuplicates)
{
    AssetDictionaryList list(Dict::Kind::States);
    list.show();
    EXPECT_EQ(list.windowTitle(), QStringLiteral("使用状况"));
    const auto addState = [&list](const QString &name, int kind) {
        WhenShown<AssetDictionaryEditor> editor([&](AssetDictionaryEditor *e) {
            EXPECT_EQ(e->windowTitle(), QStringLiteral("使用状况编辑"));
            retype(e->nameBox(), name);
            e->kindBox()->setCurrentIndex(kind);
            e->confirm();
        });
        list.add();
        return editor.leftOpen();
    };
    // This name was saved in SetUp, so the duplicate is refused and the editor stays open.
    EXPECT_TRUE(addState(QStringLiteral("在用"), 0));
    EXPECT_EQ(m_messages.texts(), QStringList{"使用方式名称重复,请重新输入。"});
    m_messages.clear();
    // Index −1 leaves the kind unchosen, which the editor refuses next.
    EXPECT_TRUE(addState(QStringLiteral("封存"), -1));
    EXPECT_EQ(m_messages.texts(), QStringList{"请输入是否折旧。     "});
    EXPECT_FALSE(addState(QStringLiteral("封存"), 1));
    // "2" follows the state saved in SetUp; kind 1 is stored as NoDepreciation.
    EXPECT_EQ(list.currentCode(), QStringLiteral("2"));
    EXPECT_EQ(Dict::list(db(), Dict::Kind::States).last().kind, Dict::NoDepreciation);

    // A state in use stays; an unused one goes after the question.
    addCard(QStringLiteral("0001"), "数控车床", "120000", 120);
    m_messages.clear();
    list.grid()->setCurrentCell(0, 0);
    list.remove();
    EXPECT_EQ(m_messages.texts(), QStringList{"已使用不能删除。  "});
    m_messages.clear();
    // Answering yes confirms the deletion question that follows.
    m_messages.answer(true);
    list.grid()->setCurrentCell(1, 0);
    list.remove();
    EXPECT_EQ(m_messages.texts(), QStringList{"确实要删除吗?   "});
    EXPECT_EQ(Dict::list(db(), Dict::Kind::States).size(), 1);
}

TEST_F(AssetsScreenTest, WorkloadEntryRefusesTooMuchByRowAndWritesTheRest)
{
    AssetCard card = AssetCards::newCard(QDate(2024, 1, 5));
    card.gzbh = QStringLiteral("W1");
    card.gzmc = QStringLiteral("起重机");
    card.lbbm = card.zjbm = card.zkbm = QStringLiteral("1");
    card.bmbm = QStringLiteral("02");
    card.gzyz = *Money::parse(u"50000");
    card.zjff = DepreciationMethod::Workload;
    // For this card, 1000 is the limit that the workload entry checks against.
    card.yjyf = 1000;
    card.dykm = QStringLiteral("4101002");
    ASSERT_TRUE(AssetCards::save(db(), card));
    // Before any run this action opens the workload window, found below by its form name.
    m_form->action(QStringLiteral("MenuItem52"))->trigger();
    auto *window = qobject_cast<Tgdzc_gzl *>(FindForm(QStringLiteral("gdzc_gzl")));
    ASSERT_TRUE(window);
    ASSERT_EQ(window->grid()->rowCount(), 1);
    // Column 4 holds this period's workload.
    window->grid()->item(0, 4)->setText(QStringLiteral("1001"));
    window->confirm();
    // 1001 exceeds the 1000 of the card; the refusal names the row, counted from 1.
    EXPECT_EQ(m_messages.texts(), QStringList{"第1行期初加本期工作量不应大于预计工作量。"});
    window->grid()->item(0, 4)->setText(QStringLiteral("400"));
    window->confirm();
    EXPECT_EQ(Sql::scalar(db(), QStringLiteral("select gzl from gdzc_gzl where gzbh='W1'")).toInt(),
              400);
    ASSERT_TRUE(DepreciationRun::run(db(), 2024, 3));
    // 50000 × 400 / 1000 = 20000.
    EXPECT_EQ(AssetCards::find(db(), QStringLiteral("W1"))->ljzj.toPlain(),
              QStringLiteral("20000"));
}

} // namespace
