// Fixed assets on a real account set: the dictionaries, the cards, the monthly run and its
// reversal, the depreciation voucher, reductions, workload and the queries.

#include "testbooks.h"

#include "core/assets/assetcards.h"
#include "core/assets/assetdictionaries.h"
#include "core/assets/assetqueries.h"
#include "core/assets/depreciationrun.h"
#include "core/assets/rate.h"
#include "core/assets/reductions.h"
#include "core/db/sql.h"
#include "core/masterdata/departments.h"
#include "core/voucher/voucherservice.h"

#include <gtest/gtest.h>

#include <latch>
#include <thread>

namespace {

namespace Dict = AssetDictionaries;
namespace Cards = AssetCards;
namespace Run = DepreciationRun;
namespace Method = DepreciationMethod;

constexpr int Year = 2024;
constexpr int March = 3;
constexpr int April = 4;
// The month number form used to compare the zxyf, yue and rzyf columns.
const int MarchN = monthNumber(Year, March);

// Dereferences the parse result unchecked, so the text must be a valid amount.
Money m(const char *text)
{
    return *Money::parse(QString::fromLatin1(text));
}

class AssetsTest : public ::testing::Test
{
protected:
    // Each test gets a fresh account set. Saving with an empty code assigns codes in order:
    // categories 1 and 2, method 1 for increase and 2 for decrease, state 1 depreciating and 2
    // not. card() uses code "1" of each, so tests switch to "2" to get a decrease method or an
    // idle state.
    void SetUp() override
    {
        m_set = m_books.createSet();
        m_conn = m_books.open(m_set.code);
        ASSERT_TRUE(Departments::add(db(), QStringLiteral("01"), QStringLiteral("行政部")));
        ASSERT_TRUE(Departments::add(db(), QStringLiteral("0101"), QStringLiteral("办公室")));
        ASSERT_TRUE(Departments::add(db(), QStringLiteral("02"), QStringLiteral("生产部")));
        ASSERT_TRUE(Dict::save(db(), Dict::Kind::Categories, {{}, QStringLiteral("房屋"), {}}));
        ASSERT_TRUE(Dict::save(db(), Dict::Kind::Categories, {{}, QStringLiteral("设备"), {}}));
        ASSERT_TRUE(
            Dict::save(db(), Dict::Kind::Methods, {{}, QStringLiteral("购入"), Dict::Increase}));
        ASSERT_TRUE(
            Dict::save(db(), Dict::Kind::Methods, {{}, QStringLiteral("出售"), Dict::Decrease}));
        ASSERT_TRUE(
            Dict::save(db(), Dict::Kind::States, {{}, QStringLiteral("在用"), Dict::Depreciate}));
        ASSERT_TRUE(Dict::save(db(), Dict::Kind::States,
                               {{}, QStringLiteral("停用"), Dict::NoDepreciation}));
    }

    QSqlDatabase db() const { return m_conn->db(); }

    // A straight-line card in use, entered in January 2024, ready to save.
    static AssetCard card(const QString &code, const char *gzyz = "1000", int yjyf = 3,
                          const QString &method = Method::StraightLine)
    {
        AssetCard c = Cards::newCard(QDate(2024, 1, 15));
        c.gzbh = code;
        c.gzmc = QStringLiteral("资产") + code;
        c.lbbm = QStringLiteral("1");
        c.bmbm = QStringLiteral("0101");
        c.zjbm = QStringLiteral("1");
        c.zkbm = QStringLiteral("1");
        c.gzyz = m(gzyz);
        c.zjff = method;
        c.yjyf = yjyf;
        c.dykm = QStringLiteral("5602005");
        // Fills the derived fields from value, life and method. With 1000 over 3 months this gives
        // a monthly rate of 33.3333 and a monthly amount of 333.33. It must run again after any of
        // those inputs change, as the queries test does after setting a salvage rate.
        Cards::recompute(c, method);
        return c;
    }

    AssetCard add(const AssetCard &c)
    {
        const Result<AssetCard> saved = Cards::save(db(), c);
        EXPECT_TRUE(saved) << qPrintable(saved.message());
        // On failure the unsaved card is returned, so the test goes on and reports the failed
        // expectation.
        return saved ? saved.value() : c;
    }

    AssetCard stored(const QString &code) const { return *Cards::find(db(), code); }

    void run(int month = March)
    {
        const Result<Run::RunSummary> done = Run::run(db(), Year, month);
        ASSERT_TRUE(done) << qPrintable(done.message());
    }

    int count(const QString &statement, const QVariantList &values = {}) const
    {
        return Sql::scalar(db(), statement, values).toInt();
    }

    TestBooks m_books;
    AccountSet m_set;
    std::unique_ptr<DbConnection> m_conn;
};

// --- dictionaries ---

TEST_F(AssetsTest, DictionaryCodesChecksAndDeletion)
{
    // Categories 1 and 2 exist, so 3 comes next. After code 9 is saved the next code is 10, which
    // shows the next code follows the numeric maximum rather than the first gap.
    EXPECT_EQ(Dict::nextCode(db(), Dict::Kind::Categories), QStringLiteral("3"));
    ASSERT_TRUE(Dict::save(db(), Dict::Kind::Categories,
                           {QStringLiteral("9"), QStringLiteral("车辆"), {}}));
    EXPECT_EQ(Dict::nextCode(db(), Dict::Kind::Categories), QStringLiteral("10"));

    struct Case
    {
        Dict::Kind kind;
        Dict::Entry entry;
        QString oldName;
        const char *message;
    };
    // Messages are compared exactly, trailing spaces included. Renaming code 2 from 设备 to 房屋
    // collides with code 1. "是" is not one of the accepted depreciation flags.
    const Case cases[] = {
        {Dict::Kind::Categories, {{}, QStringLiteral("  "), {}}, {}, "请输入类别名称。  "},
        {Dict::Kind::Categories, {{}, QStringLiteral("房屋"), {}}, {}, "类别名称重复,请重新输入。"},
        {Dict::Kind::Categories,
         {QStringLiteral("2"), QStringLiteral("房屋"), {}},
         QStringLiteral("设备"),
         "类别名称重复,请重新输入。"},
        {Dict::Kind::Methods, {{}, QString(), Dict::Increase}, {}, "请输入增减方式名称。  "},
        {Dict::Kind::Methods,
         {{}, QStringLiteral("捐赠"), QString()},
         {},
         "请输入增加减少方式。  "},
        {Dict::Kind::Methods,
         {{}, QStringLiteral("购入"), Dict::Decrease},
         {},
         "增减方式名称重复,请重新输入。"},
        {Dict::Kind::States, {{}, QString(), Dict::Depreciate}, {}, "请输入使用方式名称。  "},
        {Dict::Kind::States,
         {{}, QStringLiteral("封存"), QStringLiteral("是")},
         {},
         "请输入是否折旧。     "},
        {Dict::Kind::States,
         {{}, QStringLiteral("在用"), Dict::Depreciate},
         {},
         "使用方式名称重复,请重新输入。"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        const Result<QString> saved = Dict::save(db(), c.kind, c.entry, c.oldName);
        ASSERT_FALSE(saved);
        EXPECT_EQ(saved.message(), QString::fromUtf8(c.message));
    }
    // Renaming to its own name is no duplicate.
    EXPECT_TRUE(Dict::save(db(), Dict::Kind::Categories,
                           {QStringLiteral("1"), QStringLiteral("房屋"), {}},
                           QStringLiteral("房屋")));

    add(card(QStringLiteral("0001")));
    // checkRemove names the card as the blocker; methods and states give a shorter message.
    EXPECT_EQ(Dict::checkRemove(db(), Dict::Kind::Categories, QStringLiteral("1")).message(),
              QStringLiteral("固资卡片已使用不能删除。  "));
    EXPECT_EQ(Dict::remove(db(), Dict::Kind::Methods, QStringLiteral("1")).message(),
              QStringLiteral("已使用不能删除。  "));
    EXPECT_EQ(Dict::remove(db(), Dict::Kind::States, QStringLiteral("1")).message(),
              QStringLiteral("已使用不能删除。  "));
    // A category used only by old depreciation rows stays.
    run();
    AssetCard moved = stored(QStringLiteral("0001"));
    // Moving the card to category 2 leaves category 1 referenced only by the March depreciation
    // row.
    moved.lbbm = QStringLiteral("2");
    ASSERT_TRUE(Cards::save(db(), moved, moved.gzbh));
    EXPECT_EQ(Dict::remove(db(), Dict::Kind::Categories, QStringLiteral("1")).message(),
              QStringLiteral("折旧已使用不能删除。  "));
    // A method of decrease used by a reduction only may go.
    ASSERT_TRUE(AssetReductions::save(
        db(), {QStringLiteral("0001"), QDate(2024, 3, 5), QStringLiteral("2"), {}, {}, {}}));
    // Method 2 is used only by the reduction, so removing it succeeds and one method is left.
    EXPECT_TRUE(Dict::remove(db(), Dict::Kind::Methods, QStringLiteral("2")));
    EXPECT_EQ(Dict::list(db(), Dict::Kind::Methods).size(), 1);
}

// --- cards ---

TEST_F(AssetsTest, CodeProposal)
{
    EXPECT_EQ(Cards::proposeCode(db()), QStringLiteral("0001"));
    for (int i = 1; i <= 9; ++i)
        add(card(QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'))));
    // With cards 0001 to 0009 saved, the proposal is the code after them.
    EXPECT_EQ(Cards::proposeCode(db()), QStringLiteral("0010"));
    ASSERT_TRUE(Cards::remove(db(), QStringLiteral("0003")));
    EXPECT_EQ(Cards::proposeCode(db()), QString()); // 0009 is taken
}

TEST_F(AssetsTest, CardChecksInTheirOrder)
{
    // Card 0001 must already exist for the duplicate-code case to be refused.
    add(card(QStringLiteral("0001")));
    struct Case
    {
        const char *message;
        std::function<void(AssetCard &)> change;
        Cards::Field field;
    };
    using F = Cards::Field;
    const Case cases[] = {
        {"请输入固定资产编号。    ", [](AssetCard &c) { c.gzbh = QStringLiteral("  "); }, F::Code},
        {"固定资产编号重复,请重新输入。  ", [](AssetCard &c) { c.gzbh = QStringLiteral("0001"); },
         F::Code},
        {"固资编号不能超过10个字符", [](AssetCard &c) { c.gzbh = QStringLiteral("12345678901"); },
         F::Code},
        {"请输入固定资产名称。   ", [](AssetCard &c) { c.gzmc.clear(); }, F::Name},
        {"请输入固定资产类别所属部门。   ", [](AssetCard &c) { c.lbbm = QStringLiteral("7"); },
         F::Category},
        {"请输入固定资产所属部门。   ", [](AssetCard &c) { c.bmbm = QStringLiteral("01"); },
         F::Department},
        {"请输入固定资产增减方式。   ", [](AssetCard &c) { c.zjbm = QStringLiteral("2"); },
         F::IncreaseMethod},
        {"请输入固定资产使用状况。   ", [](AssetCard &c) { c.zkbm.clear(); }, F::UsageState},
        {"请输入固定资产入帐原值。   ", [](AssetCard &c) { c.gzyz = Money(); }, F::Value},
        {"固定资产净值不能小于0。   ", [](AssetCard &c) { c.ljzj = m("1000.01"); }, F::Value},
        {"请输入固定资产入帐日期。   ", [](AssetCard &c) { c.rq = QDate(); }, F::Date},
        {"请输入折旧方法。   ", [](AssetCard &c) { c.zjff.clear(); }, F::Method},
        {"折旧方法不正确。   ", [](AssetCard &c) { c.zjff = QStringLiteral("直线法"); }, F::Method},
        {"预计残值率应在0到100之间。   ", [](AssetCard &c) { c.yjczl = 101 * Rate::One; },
         F::SalvageRate},
        {"请输入固定资产预计使用月份。   ", [](AssetCard &c) { c.yjyf = 0; }, F::Life},
        {"请输入固定资产预计使用月份。   ", [](AssetCard &c) { c.yjyf = -5; }, F::Life},
        {"已计提月份不能大于预计使用月份。   ", [](AssetCard &c) { c.ytyf = 4; }, F::Done},
        {"请输入对应折旧科目。   ", [](AssetCard &c) { c.dykm = QStringLiteral(" "); }, F::Account},
        {"已达到计提使用月份,但净值不等于预计净残值。   ",
         [](AssetCard &c) {
             c.ytyf = 3;
             c.ljzj = m("999.99");
         },
         F::Done},
    };
    // Each case breaks one field of an otherwise valid card 0002. check reports only the first
    // failing rule, so the order of these cases is the order of the checks. startsWith allows text
    // after the expected message.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        AssetCard changed = card(QStringLiteral("0002"));
        c.change(changed);
        const std::optional<Cards::Refused> refused = Cards::check(db(), changed);
        ASSERT_TRUE(refused);
        EXPECT_TRUE(refused->message.startsWith(QString::fromUtf8(c.message)))
            << qPrintable(refused->message);
        EXPECT_EQ(refused->field, c.field);
    }
    // Used up with the net value exactly at the salvage value is accepted.
    AssetCard done = card(QStringLiteral("0002"));
    done.ytyf = 3;
    done.ljzj = m("1000");
    EXPECT_FALSE(Cards::check(db(), done));
}

TEST_F(AssetsTest, RenamingACardMovesItsRowsInOneTransaction)
{
    add(card(QStringLiteral("0001")));
    run();
    ASSERT_TRUE(AssetReductions::save(
        db(), {QStringLiteral("0001"), QDate(2024, 4, 5), QStringLiteral("2"), {}, {}, {}}));
    // After the March run and an April reduction, the card counts as depreciated and can no longer
    // be removed.
    EXPECT_TRUE(Cards::depreciated(db(), QStringLiteral("0001")));
    EXPECT_EQ(Cards::remove(db(), QStringLiteral("0001")).message(),
              QStringLiteral("已使用不能删除。  "));

    AssetCard renamed = stored(QStringLiteral("0001"));
    renamed.gzbh = QStringLiteral("ABCDEFGHIJ"); // the full width of a code
    // The old code is passed as the third argument, and the card's depreciation rows and its
    // reduction follow it to the new code.
    ASSERT_TRUE(Cards::save(db(), renamed, QStringLiteral("0001")));
    EXPECT_FALSE(Cards::find(db(), QStringLiteral("0001")));
    EXPECT_EQ(stored(QStringLiteral("ABCDEFGHIJ")).ljzj, m("333.33"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from gdzc_zjlist where gzbh=?"),
                    {QStringLiteral("ABCDEFGHIJ")}),
              1);
    EXPECT_TRUE(AssetReductions::find(db(), QStringLiteral("ABCDEFGHIJ")));
    // The new code reverses and depreciates like the old one.
    ASSERT_TRUE(Run::reverse(db(), Year, March));
    EXPECT_EQ(stored(QStringLiteral("ABCDEFGHIJ")).ljzj, Money());
}

TEST_F(AssetsTest, ListingShowsTheCardsInUse)
{
    add(card(QStringLiteral("0001")));
    add(card(QStringLiteral("0002")));
    add(card(QStringLiteral("0003")));
    // 0002 is disposed this month and still listed; 0003 was disposed the month before and is left
    // out.
    Sql::exec(db(), QStringLiteral("update gdzc_kp set zxyf=? where gzbh='0002'"), {MarchN});
    Sql::exec(db(), QStringLiteral("update gdzc_kp set zxyf=? where gzbh='0003'"), {MarchN - 1});
    const RowSet rows = Cards::listing(db(), MarchN);
    ASSERT_EQ(rows.rowCount(), 2);
    EXPECT_EQ(rows.value(1, QStringLiteral("gzbh")).toString(), QStringLiteral("0002"));
    EXPECT_EQ(rows.value(0, QStringLiteral("gzyz")).toString(), QStringLiteral("1000.00"));
    const AssetCard c = stored(QStringLiteral("0001"));
    // The mid-January entry date gives January as the entry month.
    EXPECT_EQ(c.rzyf, monthNumber(2024, 1));
    EXPECT_EQ(Rate::toText(c.yzjl), QStringLiteral("33.3333"));
    EXPECT_EQ(c.yzje, m("333.33"));
}

// --- the run and its reversal ---

TEST_F(AssetsTest, StraightLineRunsDownToTheSalvageValueAndReverses)
{
    add(card(QStringLiteral("0001")));
    AssetCard newThisMonth = card(QStringLiteral("0002"));
    newThisMonth.rq = QDate(2024, 3, 2);
    add(newThisMonth);
    AssetCard idle = card(QStringLiteral("0003"));
    idle.zkbm = QStringLiteral("2");
    add(idle);
    AssetCard later = card(QStringLiteral("0004"));
    later.rq = QDate(2024, 4, 1);
    add(later);

    // Two months of 333.33 give 666.66. The third month reaches the full 1000, which is the
    // salvage value with no salvage rate.
    const char *expected[] = {"333.33", "666.66", "1000"};
    for (int i = 0; i < 3; ++i) {
        run(March + i);
        EXPECT_EQ(stored(QStringLiteral("0001")).ljzj, m(expected[i]));
        EXPECT_EQ(stored(QStringLiteral("0001")).ytyf, i + 1);
    }
    // The month of entry and a state that does not depreciate give zero rows.
    EXPECT_EQ(count(QStringLiteral("select count(*) from gdzc_zjlist where yue=?"), {MarchN}), 3);
    const AssetCard zero = stored(QStringLiteral("0003"));
    EXPECT_EQ(zero.ljzj, Money());
    EXPECT_EQ(zero.ytyf, 0);
    EXPECT_EQ(zero.yzje, m("333.33"));
    // 0002 was entered in March, which gives a zero row, so after the three runs only April and
    // May count: 2.
    EXPECT_EQ(stored(QStringLiteral("0002")).ytyf, 2);

    // Reversing restores the cards exactly; running again gives the same rows.
    const auto monthRows = [&](int period) {
        return Sql::rows(db(),
                         QStringLiteral("select gzbh,yzjl,yzje,ljzj,ytyf,y_ljzj,y_ytyf from "
                                        "gdzc_zjlist where yue=? order by gzbh"),
                         {period});
    };
    const QList<AssetCard> before = Cards::all(db());
    // The rows of the latest month, May, which is the only month that can be reversed.
    const auto rows = monthRows(MarchN + 2);
    ASSERT_TRUE(Run::reverse(db(), Year, March + 2));
    EXPECT_NE(Cards::all(db()), before);
    run(March + 2);
    // Running May again restores the cards and rows exactly as they were before the reversal.
    EXPECT_EQ(Cards::all(db()), before);
    EXPECT_EQ(monthRows(MarchN + 2), rows);
}

TEST_F(AssetsTest, MonthStatesGuardTheRunAndTheReversal)
{
    add(card(QStringLiteral("0001")));
    EXPECT_EQ(Run::reverse(db(), Year, March).message(), Run::NotRun);
    run();
    EXPECT_EQ(Run::run(db(), Year, March).message(), Run::AlreadyRun);
    run(April);
    EXPECT_EQ(Run::canRun(db(), MarchN).message(), Run::AlreadyRun);
    EXPECT_EQ(Run::reverse(db(), Year, March).message(), Run::ReverseLaterFirst);
    EXPECT_EQ(Run::run(db(), Year, 2).message(), Run::LaterRun);
    // Once a month has run, its workload can no longer be entered; a later month is still open.
    EXPECT_EQ(AssetWorkload::canEnter(db(), Year, March).message(), AssetWorkload::Frozen);
    EXPECT_TRUE(AssetWorkload::canEnter(db(), Year, 5));
}

TEST_F(AssetsTest, TwoRunsOfTheSameMomentDepreciateOnce)
{
    // 50 cards of 1200 over 12 months, 100 each per month.
    for (int i = 1; i <= 50; ++i)
        add(card(QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0')), "1200", 12));
    std::latch start(2);
    std::optional<Result<Run::RunSummary>> results[2];
    std::vector<std::thread> threads;
    for (int w = 0; w < 2; ++w) {
        threads.emplace_back([&, w] {
            // Each thread opens its own connection under a distinct name and waits at the latch,
            // so both runs start together.
            DbConnection connection(QStringLiteral("run-%1").arg(w), m_books.settings(),
                                    m_set.code);
            start.arrive_and_wait();
            results[w].emplace(Run::run(connection.db(), Year, March));
        });
    }
    for (std::thread &t : threads)
        t.join();
    // Exactly one run succeeds and the other reports AlreadyRun.
    EXPECT_NE(results[0]->ok(), results[1]->ok());
    for (const auto &r : results) {
        if (!r->ok()) {
            EXPECT_EQ(r->message(), Run::AlreadyRun);
        }
    }
    // 50 rows rather than 100, and 100 on the last card rather than 200, so nothing was
    // depreciated twice.
    EXPECT_EQ(count(QStringLiteral("select count(*) from gdzc_zjlist")), 50);
    EXPECT_EQ(stored(QStringLiteral("0050")).ljzj, m("100"));
}

// --- the voucher ---

TEST_F(AssetsTest, VoucherProposalChargesEachAccountOnce)
{
    // The account credited with the accumulated depreciation.
    EXPECT_EQ(DepreciationVoucher::accumulatedAccount(db()), QStringLiteral("1602"));
    add(card(QStringLiteral("0001"), "1200", 12));
    add(card(QStringLiteral("0002"), "2400", 12));
    AssetCard other = card(QStringLiteral("0003"), "600", 12);
    other.dykm = QStringLiteral("4101002");
    add(other);
    AssetCard self = card(QStringLiteral("0004"), "120", 12);
    // A card whose expense account is the accumulated account itself.
    self.dykm = QStringLiteral("1602");
    add(self);
    EXPECT_EQ(DepreciationVoucher::canPropose(db(), Year, March).message(),
              DepreciationVoucher::NotDepreciated);
    run();
    ASSERT_TRUE(DepreciationVoucher::canPropose(db(), Year, March));
    const QList<GeneratedLine> lines = DepreciationVoucher::propose(db(), Year, March);
    QStringList shown;
    for (const GeneratedLine &l : lines)
        shown << QStringLiteral("%1 %2 %3 %4 %5")
                     .arg(l.itembm, l.pzzy, l.jfje.toPlain(), l.dfje.toPlain(), l.pzly);
    // Monthly amounts are 100, 200, 50 and 10. 5602005 is debited 300 and 4101002 is debited 50.
    // The 1602 line carries the 360 credit, and card 0004's 10 appears as its debit rather than on
    // a second line.
    EXPECT_EQ(shown, QStringList({QStringLiteral("1602 折旧费用 10 360 sys_jzzj"),
                                  QStringLiteral("4101002 计提折旧费用 50 0 sys_jzzj"),
                                  QStringLiteral("5602005 计提折旧费用 300 0 sys_jzzj")}));

    // Saved, it stops a second proposal; a month of zero rows proposes nothing.
    VoucherSession session;
    session.operatorName = QStringLiteral("张三");
    session.canEnterVouchers = true;
    session.curYear = Year;
    session.curMonth = March;
    const VoucherService service(db(), session);
    Voucher voucher = service.ini_input_pz(service.firstOpeningDate());
    QList<GeneratedLine> balanced = lines;
    // The 10 that 1602 charges to itself is dropped from both sides, leaving 350 debit against 350
    // credit.
    balanced.first().jfje = Money();
    balanced.first().dfje -= m("10");
    voucher.prefill(balanced);
    ASSERT_EQ(service.save_pz(voucher, {}).kind, VoucherSaveResult::Saved);
    EXPECT_EQ(DepreciationVoucher::canPropose(db(), Year, March).message(),
              DepreciationVoucher::AlreadyMade);
    // Every card moves to the non-depreciating state, so April's run writes only zero rows.
    Sql::exec(db(), QStringLiteral("update gdzc_kp set zkbm='2'"));
    run(April);
    EXPECT_TRUE(DepreciationVoucher::propose(db(), Year, April).isEmpty());
}

// --- reductions and workload ---

TEST_F(AssetsTest, ReductionsDisposeInTheirMonth)
{
    add(card(QStringLiteral("0001"), "1200", 12));
    add(card(QStringLiteral("0002"), "1200", 12));
    const AssetReductions::Reduction sold{
        QStringLiteral("0001"), QDate(2024, 3, 20), QStringLiteral("2"), m("100.50"), m("20.25"),
        QStringLiteral("出售")};
    // Saving the reduction sets the card's zxyf to the reduction's month.
    ASSERT_TRUE(AssetReductions::save(db(), sold));
    EXPECT_EQ(stored(QStringLiteral("0001")).zxyf, MarchN);
    AssetReductions::Reduction again = sold;
    EXPECT_EQ(AssetReductions::save(db(), again).message(),
              QStringLiteral("该资产减少变动单已经录入过。  "));
    again.gzbh = QStringLiteral("0001");
    ASSERT_TRUE(
        AssetReductions::save(db(), {QStringLiteral("0002"), QDate(2024, 5, 1), {}, {}, {}, {}}));
    // Saving 0001's reduction under the key 0002 collides with 0001's existing one, and this
    // message differs from the first duplicate message.
    EXPECT_EQ(AssetReductions::save(db(), again, QStringLiteral("0002")).message(),
              QStringLiteral("该资产减少变动单已经录入过。。  "));
    ASSERT_TRUE(AssetReductions::remove(db(), QStringLiteral("0002")));
    // Removing a reduction clears zxyf back to 0.
    EXPECT_EQ(stored(QStringLiteral("0002")).zxyf, 0);

    // Disposed this month: still depreciated in March, gone from April.
    run();
    // 1200 / 12 = 100: a card disposed in March still depreciates in March.
    EXPECT_EQ(stored(QStringLiteral("0001")).ljzj, m("100"));
    EXPECT_EQ(AssetReductions::canModify(db(), sold).message(),
              QStringLiteral("本月已经折旧不能修改。 "));
    EXPECT_EQ(AssetReductions::remove(db(), QStringLiteral("0001")).message(),
              QStringLiteral("本月已经折旧不能删除。 "));
    run(April);
    // In April, 0001 is disposed and keeps 100, and only 0002 is listed.
    EXPECT_EQ(stored(QStringLiteral("0001")).ljzj, m("100"));
    EXPECT_EQ(Cards::listing(db(), MarchN + 1).rowCount(), 1);
    const RowSet listed = AssetReductions::listing(db());
    ASSERT_EQ(listed.rowCount(), 1);
    EXPECT_EQ(listed.value(0, QStringLiteral("zjmc")).toString(), QStringLiteral("出售"));
    EXPECT_EQ(listed.value(0, QStringLiteral("qlsr")).toString(), QStringLiteral("100.50"));
}

TEST_F(AssetsTest, WorkloadRowsFollowTheEligibleCards)
{
    const auto workloadCard = [](const QString &code) {
        // Value 120000 spread over a total workload of 100000 units.
        return card(code, "120000", 100000, Method::Workload);
    };
    add(workloadCard(QStringLiteral("W1")));
    AssetCard fresh = workloadCard(QStringLiteral("W2"));
    fresh.rq = QDate(2024, 3, 1); // entered this month: no row yet
    add(fresh);
    add(workloadCard(QStringLiteral("W3")));
    add(card(QStringLiteral("S1")));

    Result<QList<AssetWorkload::Row>> rows = AssetWorkload::prepare(db(), Year, March);
    ASSERT_TRUE(rows);
    // W1 and W3 get rows. W2 was entered this month, and S1 uses straight line.
    ASSERT_EQ(rows->size(), 2);
    EXPECT_EQ(rows->at(1).gzbh, QStringLiteral("W3"));
    // W3 is disposed meanwhile: its row goes when the entry opens again.
    Sql::exec(db(), QStringLiteral("update gdzc_kp set zxyf=? where gzbh='W3'"), {MarchN - 1});
    // Preparing again drops the row of W3, which was disposed in February.
    rows = AssetWorkload::prepare(db(), Year, March);
    ASSERT_EQ(rows->size(), 1);

    QList<AssetWorkload::Row> entered = rows.value();
    entered[0].gzl = 100001;
    EXPECT_EQ(AssetWorkload::save(db(), Year, March, entered).message(),
              QStringLiteral("第1行期初加本期工作量不应大于预计工作量。"));
    entered[0].gzl = 1500;
    ASSERT_TRUE(AssetWorkload::save(db(), Year, March, entered));
    run();
    const AssetCard w1 = stored(QStringLiteral("W1"));
    // 120000 × 1500 / 100000 = 1800; for a workload card ytyf counts units rather than months.
    EXPECT_EQ(w1.ljzj, m("1800")); // no salvage
    EXPECT_EQ(w1.ytyf, 1500);
    // W2 has no workload in March: a zero row and its ytyf unchanged.
    EXPECT_EQ(stored(QStringLiteral("W2")).ytyf, 0);
    EXPECT_EQ(AssetWorkload::set(db(), Year, March, QStringLiteral("W1"), 10).message(),
              AssetWorkload::Frozen);
}

// --- queries ---

TEST_F(AssetsTest, QueriesWithTheirTotals)
{
    add(card(QStringLiteral("0001"), "1200", 12));
    AssetCard other = card(QStringLiteral("0002"), "2400", 12);
    other.bmbm = QStringLiteral("02");
    other.lbbm = QStringLiteral("2");
    // A 10% salvage rate on 2400 gives a salvage value of 240 and a monthly amount of (2400 − 240)
    // / 12 = 180.
    other.yjczl = 10 * Rate::One;
    Cards::recompute(other, other.zjff);
    add(other);
    run();

    const RowSet all = AssetQueries::depreciation(db(), Year, March, AssetQueries::By::Department);
    ASSERT_EQ(all.rowCount(), 3);
    EXPECT_EQ(all.value(0, QStringLiteral("bmmc")).toString(), QStringLiteral("办公室"));
    EXPECT_EQ(all.value(1, QStringLiteral("yjcz")).toString(), QStringLiteral("240.00"));
    EXPECT_EQ(all.value(2, QStringLiteral("gzbh")).toString(), AssetQueries::TotalLabel);
    // 100 + 180 = 280. The net values are (1200 − 100) + (2400 − 180) = 1100 + 2220 = 3320.
    EXPECT_EQ(all.value(2, QStringLiteral("yzje")).toString(), QStringLiteral("280.00"));
    EXPECT_EQ(all.value(2, QStringLiteral("zcjz")).toString(), QStringLiteral("3320.00"));
    // A department takes its sub-departments; a category is exact.
    EXPECT_EQ(AssetQueries::depreciation(db(), Year, March, AssetQueries::By::Department,
                                         QStringLiteral("01"))
                  .rowCount(),
              2);
    const RowSet byCategory =
        AssetQueries::assets(db(), Year, March, AssetQueries::By::Category, QStringLiteral("2"));
    ASSERT_EQ(byCategory.rowCount(), 2);
    EXPECT_EQ(byCategory.value(0, QStringLiteral("lbmc")).toString(), QStringLiteral("设备"));
    EXPECT_EQ(byCategory.value(1, QStringLiteral("gzyz")).toString(), QStringLiteral("2400.00"));
    // Before January the cards are not yet entered, and just one row comes back.
    EXPECT_EQ(AssetQueries::assets(db(), 2023, 12, AssetQueries::By::Category).rowCount(), 1);

    Sql::exec(db(), QStringLiteral("insert into gdzc_gzl (gzbh,yue,gzl,qcgzl) values (?,?,?,?)"),
              {QStringLiteral("0001"), monthNumber(2024, 12), 30, 70});
    const RowSet workload = AssetQueries::workload(db(), 2024, 1, 12);
    ASSERT_EQ(workload.rowCount(), 1);
    EXPECT_EQ(workload.value(0, QStringLiteral("yf")).toString(), QStringLiteral("12月"));
    // The December row holds 30 units on an opening of 70, so the closing workload is 100.
    EXPECT_EQ(workload.value(0, QStringLiteral("qmgzl")).toInt(), 100);
}

} // namespace
