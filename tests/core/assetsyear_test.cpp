// A year of depreciation over cards of all four methods, each month's voucher saved: the cards,
// their depreciation rows and the vouchers agree to the cent, and reversing the last month
// restores the cards exactly.

#include "testbooks.h"

#include "core/assets/assetcards.h"
#include "core/assets/assetdictionaries.h"
#include "core/assets/depreciationrun.h"
#include "core/assets/rate.h"
#include "core/assets/reductions.h"
#include "core/db/sql.h"
#include "core/db/sqldialect.h"
#include "core/masterdata/departments.h"
#include "core/period/posting.h"
#include "core/voucher/voucherservice.h"

#include <gtest/gtest.h>

namespace {

namespace Dict = AssetDictionaries;
namespace Method = DepreciationMethod;

// Runs a whole year of depreciation on 200 cards that cycle through four methods, three expense
// accounts and varied lives and salvage rates, then cross-checks the outcome in cents. Each month
// the fixture enters workload, runs depreciation, proposes and saves the voucher, marks it
// reviewed and posts it. As a result, the card totals, the gdzc_zjlist rows, the posted 1602
// credits, the 1602 balance columns and the debit lines must all agree. SetUp seeds the dictionary
// entries the cards point to and moves the balance rows to the test year. The cards are
// snapshotted before December's run, so reversing that run can be compared field for field.
constexpr int Year = 2024;
constexpr int Cards = 200;

class AssetsYearTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_set = m_books.createSet();
        m_conn = m_books.open(m_set.code);
        // The year's balance rows, which posting adds to.
        Sql::exec(db(), QStringLiteral("update account_ye set kjnf=?"), {Year});
        // The cards below refer to each of these entries by code 1.
        ASSERT_TRUE(Departments::add(db(), QStringLiteral("01"), QStringLiteral("行政部")));
        ASSERT_TRUE(Dict::save(db(), Dict::Kind::Categories, {{}, QStringLiteral("设备"), {}}));
        ASSERT_TRUE(
            Dict::save(db(), Dict::Kind::Methods, {{}, QStringLiteral("购入"), Dict::Increase}));
        ASSERT_TRUE(
            Dict::save(db(), Dict::Kind::States, {{}, QStringLiteral("在用"), Dict::Depreciate}));
    }

    QSqlDatabase db() const { return m_conn->db(); }

    void addCards()
    {
        const QString methods[] = {Method::StraightLine, Method::SumOfYears,
                                   Method::DoubleDeclining, Method::Workload};
        const QString accounts[] = {QStringLiteral("5602005"), QStringLiteral("5601004"),
                                    QStringLiteral("4101002")};
        for (int i = 0; i < Cards; ++i) {
            // Every card is dated 2023-12-10, before the first month that is run.
            AssetCard c = AssetCards::newCard(QDate(2023, 12, 10));
            c.gzbh = QStringLiteral("A%1").arg(i, 4, 10, QLatin1Char('0'));
            c.gzmc = QStringLiteral("资产%1").arg(i);
            c.lbbm = c.zjbm = c.zkbm = QStringLiteral("1");
            c.bmbm = QStringLiteral("01");
            // Worked example: card 0 is 100000 cents (1000.00), and card 1 is 100000 + 123457 =
            // 223457 cents (2234.57).
            c.gzyz = Money::fromCents(100'000 + qint64(i) * 123'457);
            // The salvage rate combines a whole multiple of Rate::One with a fraction of 333333
            // per step, and the pattern repeats every 6 cards.
            c.yjczl = (i % 6) * Rate::One + (i % 3) * 333'333;
            c.zjff = methods[i % 4];
            // Workload cards take an estimate of 8000 + i units. The others live 6 to 24 months,
            // so the short-lived ones end within the year, as the test later requires.
            c.yjyf = c.zjff == Method::Workload ? 8'000 + i : 6 + i % 19;
            c.dykm = accounts[i % 3];
            // recompute fills the card's derived fields for its method before the save, and a
            // failed save prints its message.
            AssetCards::recompute(c, c.zjff);
            const Result<AssetCard> saved = AssetCards::save(db(), c);
            ASSERT_TRUE(saved) << qPrintable(saved.message());
        }
    }

    void enterWorkload(int month)
    {
        Result<QList<AssetWorkload::Row>> rows = AssetWorkload::prepare(db(), Year, month);
        ASSERT_TRUE(rows) << qPrintable(rows.message());
        QList<AssetWorkload::Row> entered = rows.value();
        for (qsizetype i = 0; i < entered.size(); ++i) {
            AssetWorkload::Row &r = entered[i];
            // Worked example: rows take 700, 800, …, 1100 units by position, capped at the
            // remaining estimate yjyf − qcgzl. A card with 300 units left therefore takes 300, so
            // no card passes its estimate even though 12 months of up to 1100 units exceed 8000.
            r.gzl = std::min(700 + int(i % 5) * 100, r.yjyf - r.qcgzl);
        }
        const Status saved = AssetWorkload::save(db(), Year, month, entered);
        ASSERT_TRUE(saved) << qPrintable(saved.message());
    }

    void saveVoucher(int month)
    {
        VoucherSession session;
        session.operatorName = QStringLiteral("张三");
        session.canEnterVouchers = true;
        session.curYear = Year;
        session.curMonth = month;
        const VoucherService service(db(), session);
        Voucher voucher = service.ini_input_pz(service.firstOpeningDate());
        // The voucher starts at the set's first opening date and is filled with the month's
        // depreciation proposal.
        voucher.prefill(DepreciationVoucher::propose(db(), Year, month));
        const VoucherSaveResult saved = service.save_pz(voucher, {});
        ASSERT_EQ(saved.kind, VoucherSaveResult::Saved) << qPrintable(saved.check.message);
        // Reviewed and posted, so that the balances carry the month's depreciation.
        Sql::exec(db(),
                  QStringLiteral("update account set fhbz=1,fh='复核' where kjnf=? and kjyf=?"),
                  {Year, month});
        // Posting takes the current period only.
        Sql::exec(db(), QStringLiteral("update ztInfo set kjnf=?, kjyf=?"), {Year, month});
        // Posting uses the same 4-3-2-2-2-2 code levels; any result other than Done fails the test
        // and prints its detail.
        const Posting posting(
            db(), {QStringLiteral("记帐员"), Year, month, CodeLevels({4, 3, 2, 2, 2, 2})});
        const PostingResult posted = posting.post();
        ASSERT_EQ(posted.kind, PostingResult::Done) << qPrintable(posted.detail);
    }

    // Returns a sum in cents. The dialect's sumCents wraps the expression, and rest supplies the
    // from and where clauses with bound values, for example yzje from gdzc_zjlist where gzbh=? for
    // one card.
    qint64 cents(const QString &sumOf, const QString &rest, const QVariantList &values = {}) const
    {
        return Sql::scalar(
                   db(),
                   QStringLiteral("select %1 %2").arg(SqlDialect::of(db()).sumCents(sumOf), rest),
                   values)
            .toLongLong();
    }

    TestBooks m_books;
    AccountSet m_set;
    std::unique_ptr<DbConnection> m_conn;
};

TEST_F(AssetsYearTest, TwelveMonthsAgreeWithTheirRowsAndVouchers)
{
    addCards();
    QList<AssetCard> beforeDecember;
    for (int month = 1; month <= 12; ++month) {
        SCOPED_TRACE(month);
        enterWorkload(month);
        // The cards are copied just before December's run so that reversing that run can be
        // compared with this snapshot.
        if (month == 12)
            beforeDecember = AssetCards::all(db());
        const Result<DepreciationRun::RunSummary> done = DepreciationRun::run(db(), Year, month);
        ASSERT_TRUE(done) << qPrintable(done.message());
        // Every card yields one row every month, including cards that have already reached the end
        // of their life.
        EXPECT_EQ(done->rows, Cards);
        ASSERT_TRUE(DepreciationVoucher::canPropose(db(), Year, month));
        saveVoucher(month);
    }

    // Every card: its accumulated depreciation is the sum of its rows, never past the salvage.
    for (const AssetCard &c : AssetCards::all(db())) {
        SCOPED_TRACE(qPrintable(c.gzbh));
        EXPECT_EQ(c.ljzj.cents(), cents(QStringLiteral("yzje"),
                                        QStringLiteral("from gdzc_zjlist where gzbh=?"), {c.gzbh}));
        // The net value stays at or above salvage, and the used months never exceed the expected
        // life.
        EXPECT_GE(c.zcjz(), c.yjcz());
        EXPECT_LE(c.ytyf, c.yjyf);
    }
    const qint64 total = cents(QStringLiteral("ljzj"), QStringLiteral("from gdzc_kp"));
    EXPECT_GT(total, 0);
    // The same total is checked three ways: the posted 1602 credits from depreciation vouchers,
    // the df1 to df12 credit columns of 1602's balance row for the year, and the debit lines on
    // all other accounts.
    EXPECT_EQ(total, cents(QStringLiteral("dfje"),
                           QStringLiteral("from account where itembm='1602' and pzly=? and jzbz=1"),
                           {DepreciationVoucher::Origin}));
    QStringList months;
    for (int m = 1; m <= 12; ++m)
        months << QStringLiteral("coalesce(df%1,0)").arg(m);
    EXPECT_EQ(total,
              cents(months.join(u'+'),
                    QStringLiteral("from account_ye where itembm='1602' and kjnf=?"), {Year}));
    EXPECT_EQ(total, cents(QStringLiteral("jfje"),
                           QStringLiteral("from account where itembm<>'1602' and pzly=?"),
                           {DepreciationVoucher::Origin}));
    // Some cards reached the end of their life within the year.
    EXPECT_GT(
        Sql::scalar(db(), QStringLiteral("select count(*) from gdzc_kp where ytyf=yjyf")).toInt(),
        0);

    // Reversing December reports one row per card and must return every card field to its state
    // before that run.
    const Result<int> reversed = DepreciationRun::reverse(db(), Year, 12);
    ASSERT_TRUE(reversed);
    EXPECT_EQ(reversed.value(), Cards);
    EXPECT_EQ(AssetCards::all(db()), beforeDecember);
}

} // namespace
