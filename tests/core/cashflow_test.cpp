// Cash flow: the item codes, the split of the vouchers on cash-flow accounts, the opening values,
// the worksheet list and the sums the statements read.

#include "testbooks.h"

#include "core/cashflow/cashflowcodes.h"
#include "core/cashflow/cashflowsplit.h"
#include "core/cashflow/cashflowworksheet.h"
#include "core/db/sql.h"
#include "core/login/openbooks.h"
#include "core/voucher/voucherservice.h"

#include <gtest/gtest.h>

namespace {

namespace Codes = CashFlowCodes;
namespace Split = CashFlowSplit;

// Cash and Bank are among the accounts the template flags for cash flow; Revenue and Receivable
// are not, so only lines on the first two move cash.
const QString Cash = QStringLiteral("1001");
const QString Bank = QStringLiteral("1002001");
const QString Revenue = QStringLiteral("5001001");
const QString Receivable = QStringLiteral("1122");
// Leaf items of the template's tree.
const QString Sales = QStringLiteral("010101");
const QString OtherIn = QStringLiteral("010102");
// Wages is an outflow leaf and Borrowing an inflow leaf of the template's tree.
const QString Wages = QStringLiteral("010202");
const QString Borrowing = QStringLiteral("030101");

// Turns a decimal literal into Money for the tables below; every literal used here is expected to
// parse.
Money m(const char *text)
{
    return *Money::parse(QString::fromLatin1(text));
}

// One voucher line for save(): an account code with debit and credit amounts as decimal text.
struct Line
{
    QString itembm;
    const char *jfje;
    const char *dfje;
};

// A session in May 2024 allowed to enter vouchers; save() dates every voucher 20 May 2024 to match
// it.
VoucherSession may2024()
{
    VoucherSession session;
    session.operatorName = QStringLiteral("张三");
    session.canEnterVouchers = true;
    session.curYear = 2024;
    session.curMonth = 5;
    return session;
}

// Books that started in the month they are current in; a start in January means the books began
// with the year, which openingKey refuses.
OpenBooks openedIn(int year, int month)
{
    OpenBooks books;
    books.startYear = year;
    books.startMonth = month;
    books.curYear = year;
    books.curMonth = month;
    return books;
}

// A split row with an empty item name, the inflow amount first and the outflow second.
Split::Row row(const QString &bm, const char *in, const char *out)
{
    return {bm, QString(), m(in), m(out)};
}

class CashFlowTest : public ::testing::Test
{
protected:
    // Each test opens a fresh set created by TestBooks, so vouchers and worksheet rows never carry
    // over between tests.
    void SetUp() override
    {
        m_set = m_books.createSet();
        m_conn = m_books.open(m_set.code);
    }

    QSqlDatabase db() const { return m_conn->db(); }
    VoucherService service() const { return VoucherService(db(), may2024()); }

    // Saves a voucher of May 2024 with the lines given; returns its key.
    VoucherKey save(const QList<Line> &lines, int number = 0)
    {
        VoucherService s = service();
        Voucher voucher = s.ini_input_pz(QDate(2024, 5, 20), QDate(2024, 5, 20));
        // A number of 0 keeps the number the service proposes; in these tests the proposals run 1,
        // 2, 3 in order of saving.
        if (number)
            voucher.header.number = number;
        // Line i of the prepared voucher is copied, filled and written back, so the voucher gets
        // as many lines as were given.
        for (int i = 0; i < lines.size(); ++i) {
            VoucherLine line = voucher.line(i);
            line.pzzy = QStringLiteral("收付");
            line.itembm = lines[i].itembm;
            line.jfje = m(lines[i].jfje);
            line.dfje = m(lines[i].dfje);
            voucher.setLine(i, line);
        }
        const VoucherSaveResult result = s.save_pz(voucher, {});
        EXPECT_EQ(result.kind, VoucherSaveResult::Saved) << qPrintable(result.check.message);
        // The key takes the header number as it stands after saving.
        return {2024, 5, voucher.header.number};
    }

    // The stored split of a voucher as "bm lrje lcje".
    QStringList storedSplit(const VoucherKey &key) const
    {
        QStringList rows;
        for (const Split::Row &r : Split::stored(db(), key))
            rows << QStringLiteral("%1 %2 %3").arg(r.bm, r.lrje.toPlain(), r.lcje.toPlain());
        return rows;
    }
    // One flag per line, in line order; every case expects all lines of a voucher to carry the
    // same value.
    QList<int> flags(const VoucherKey &key) const
    {
        QList<int> values;
        for (const QVariantList &r :
             Sql::rows(db(),
                       QStringLiteral("select xjllcf from account where kjnf=? and kjyf=? and "
                                      "pzbh=? order by pzfl"),
                       {key.year, key.month, key.number}))
            values << r.at(0).toInt();
        return values;
    }
    // Counts every worksheet row in the set, whichever voucher or opening it belongs to.
    int worksheetRows() const
    {
        return Sql::scalar(db(), QStringLiteral("select count(*) from xjll_workSheet")).toInt();
    }

    TestBooks m_books;
    AccountSet m_set;
    std::unique_ptr<DbConnection> m_conn;
};

} // namespace

TEST_F(CashFlowTest, TemplateShipsTheStatementItemsAndCashAccounts)
{
    const QList<Codes::Item> items = Codes::list(db());
    // The template ships 25 items, 16 of them leaves, each with a direction of inflow or outflow.
    ASSERT_EQ(items.size(), 25);
    QStringList leaves;
    for (const Codes::Item &item : Codes::leaves(db()))
        leaves << item.bm + u' ' + item.fx;
    EXPECT_EQ(leaves, QStringList({"010101 流入", "010102 流入", "010201 流出", "010202 流出",
                                   "010203 流出", "010204 流出", "020101 流入", "020102 流入",
                                   "020103 流入", "020201 流出", "020202 流出", "030101 流入",
                                   "030102 流入", "030201 流出", "030202 流出", "030203 流出"}));
    // The tree is drawn from the ids: every item below the top names its parent's id.
    QHash<QString, int> idOf;
    for (const Codes::Item &item : items)
        idOf.insert(item.bm, item.id);
    // Two-character codes are top level with parent −1; a longer code points at the id of its code
    // minus the last two characters.
    for (const Codes::Item &item : items)
        EXPECT_EQ(item.parent, item.bm.size() == 2 ? -1 : idOf.value(Codes::parentCode(item.bm)))
            << item.bm.toStdString();

    const QList<QVariantList> flagged =
        Sql::rows(db(), QStringLiteral("select itembm from iteminfo where xjll=1 order by itembm"));
    QStringList cash;
    for (const QVariantList &r : flagged)
        cash << r.at(0).toString();
    // Exactly these five accounts carry the cash-flow flag, so only their lines count as cash
    // movement.
    EXPECT_EQ(cash, QStringList({"1001", "1002", "1002001", "1002002", "1012"}));
}

TEST_F(CashFlowTest, CodesFollowTheTreeRules)
{
    // A child of 0101 and a sibling of 0101.
    const Result<QString> child = Codes::save(db(), QStringLiteral("0101"), QStringLiteral(" 03 "),
                                              QStringLiteral("退税"), Codes::Inflow);
    ASSERT_TRUE(child.ok()) << child.message().toStdString();
    EXPECT_EQ(child.value(), QStringLiteral("010103"));
    EXPECT_EQ(Codes::find(db(), QStringLiteral("010103"))->parent,
              Codes::find(db(), QStringLiteral("0101"))->id);
    // A second-level item next to 0101, created as an outflow and renamed later in this test.
    ASSERT_TRUE(Codes::save(db(), QStringLiteral("01"), QStringLiteral("03"),
                            QStringLiteral("其他经营"), Codes::Outflow)
                    .ok());
    EXPECT_EQ(Codes::find(db(), QStringLiteral("0103"))->parent,
              Codes::find(db(), QStringLiteral("01"))->id);
    // add takes the full code; eight characters make a fourth-level item, the deepest allowed.
    ASSERT_TRUE(
        Codes::add(db(), QStringLiteral("01010301"), QStringLiteral("第四级"), Codes::Inflow).ok());

    struct Case
    {
        const char *prefix;
        const char *segment;
        const char *name;
        const char *direction;
        const char *oldCode; // nullptr: a new item
        const char *refusal;
    };
    // Each case must be refused with its message: a segment not two characters after trimming, a
    // blank name, a code already taken (including 0102 for the existing 0103 and the top-level
    // 02), an unknown direction, a missing parent, a fifth level, a code change on a parent, an
    // old code that does not exist, and a name of 41 characters.
    const Case cases[] = {
        {"01", "1", "x", "流入", nullptr, "每级编码长度为2位"},
        {"01", "123", "x", "流入", nullptr, "每级编码长度为2位"},
        {"01", "  ", "x", "流入", nullptr, "每级编码长度为2位"},
        {"01", "09", "   ", "流入", nullptr, "请输入项目名称"},
        {"01", "01", "重复", "流入", nullptr, "项目编码已经被使用"},
        {"", "02", "重复", "流入", nullptr, "项目编码已经被使用"},
        {"01", "02", "改成别人的", "流出", "0103", "项目编码已经被使用"},
        {"01", "09", "x", "进出", nullptr, "余额方向只能是流入或流出"},
        {"09", "01", "x", "流入", nullptr, "上级代码不存在。"},
        {"01010301", "01", "第五级", "流入", nullptr, "代码最多4级。"},
        // A parent's code cannot change, so its children keep their prefix.
        {"", "07", "经营", "流入", "01", "汇总代码或已使用的代码不能修改。"},
        {"01", "09", "x", "流入", "0199", "现金流量项目不存在：0199"},
        {"01", "09",
         "四十一个字四十一个字四十一个字四十一个字四十一个字四十一个字四十一个字"
         "四十一个字四",
         "流入", nullptr, "项目名称不能超过40个字符"},
    };
    for (const Case &c : cases) {
        const QString old = c.oldCode ? QString::fromUtf8(c.oldCode) : QString();
        EXPECT_EQ(Codes::save(db(), QString::fromUtf8(c.prefix), QString::fromUtf8(c.segment),
                              QString::fromUtf8(c.name), QString::fromUtf8(c.direction), old)
                      .message(),
                  QString::fromUtf8(c.refusal))
            << c.prefix << '|' << c.segment << '|' << c.name;
    }
    // Renaming without a new code does not meet itself in the uniqueness test.
    ASSERT_TRUE(Codes::save(db(), QStringLiteral("01"), QStringLiteral("03"),
                            QStringLiteral("其他经营活动"), Codes::Inflow, QStringLiteral("0103"))
                    .ok());
    // An unused leaf takes a new code.
    EXPECT_EQ(Codes::save(db(), QStringLiteral("01"), QStringLiteral("05"),
                          QStringLiteral("其他经营活动"), Codes::Inflow, QStringLiteral("0103"))
                  .value(),
              QStringLiteral("0105"));
    // 01010301 is already at the fourth level, so neither canAddChild nor add of a ten-character
    // code is allowed.
    EXPECT_EQ(Codes::canAddChild(db(), QStringLiteral("01010301")).message(),
              Codes::Messages::TooDeep);
    EXPECT_EQ(Codes::add(db(), QStringLiteral("0101030101"), QStringLiteral("x"), Codes::Inflow)
                  .message(),
              Codes::Messages::TooDeep);
}

TEST_F(CashFlowTest, UsedCodesKeepTheirCodeAndChildlessness)
{
    // Splitting a voucher onto Sales marks the item used; from then on its code is fixed.
    const VoucherKey key = save({{Cash, "100", "0"}, {Revenue, "0", "100"}});
    ASSERT_TRUE(Split::save(db(), key, {row(Sales, "100", "0")}, false).ok());
    EXPECT_TRUE(Codes::isUsed(db(), Sales));
    EXPECT_FALSE(Codes::codeChangeable(db(), Sales));

    // A new name and direction, not a new code.
    EXPECT_TRUE(Codes::save(db(), QStringLiteral("0101"), QStringLiteral("01"),
                            QStringLiteral("销售收到的现金"), Codes::Outflow, Sales)
                    .ok());
    // The direction changed even though the item is used.
    EXPECT_EQ(Codes::find(db(), Sales)->fx, Codes::Outflow);
    EXPECT_EQ(Codes::save(db(), QStringLiteral("0101"), QStringLiteral("09"),
                          QStringLiteral("销售"), Codes::Inflow, Sales)
                  .message(),
              Codes::Messages::CodeFixed);
    // A used item cannot get children, whether asked through canAddChild or add.
    EXPECT_EQ(Codes::canAddChild(db(), Sales).message(), Codes::Messages::UsedNoChild);
    EXPECT_EQ(Codes::add(db(), Sales + QStringLiteral("01"), QStringLiteral("x"), Codes::Inflow)
                  .message(),
              Codes::Messages::UsedNoChild);

    struct Case
    {
        QString code;
        QString refusal; // empty: deleted
    };
    // 0101 still has children, Sales is used, 0199 never existed, and OtherIn is an unused leaf
    // that can go.
    const Case cases[] = {
        {QStringLiteral("0101"), Codes::Messages::HasChildren},
        {Sales, Codes::Messages::UsedNoDelete},
        {QStringLiteral("0199"), Codes::Messages::notFound(QStringLiteral("0199"))},
        {OtherIn, QString()},
    };
    for (const Case &c : cases) {
        const Status removed = Codes::remove(db(), c.code);
        EXPECT_EQ(removed.message(), c.refusal) << c.code.toStdString();
        // An item remains after the attempt exactly when removal was refused for a reason other
        // than its absence.
        EXPECT_EQ(Codes::find(db(), c.code).has_value(),
                  !c.refusal.isEmpty() && c.code != QLatin1String("0199"));
    }
}

// Each case saves one voucher, splits it (possibly twice) and looks at what is stored.
TEST_F(CashFlowTest, SplitTestsTheVoucherMovementAndFlagsTheVoucher)
{
    struct Step
    {
        QList<Split::Row> rows;
        bool accept;
        QString refusal;    // empty: stored
        QStringList stored; // after the step
        int flag;           // xjllcf after the step
    };
    struct Case
    {
        const char *name;
        QList<Line> lines;
        QList<Step> steps;
    };
    // The question states the voucher's cash movement, 1000, and the rows' inflow minus outflow,
    // 600; it comes back as the message while accept is false.
    const QString question1000vs600 = QStringLiteral(
        "凭证的借方、贷方差值为(1000),与\n工作底稿的流入、流出差值(600)不等,是否继续?");
    // Cash movement is debits minus credits on cash-flow accounts: 1000 in the first cases, 500 −
    // 500 = 0 for the transfer, −250.75 for the payment and 0.1 in the last. Rows with both
    // amounts zero are not stored, as Wages shows in the first case, and a stored row keeps inflow
    // and outflow apart, as 0.3 and 0.2 show.
    const QList<Case> cases = {
        {"cash 1000 against revenue, split 600 and 400",
         {{Cash, "1000", "0"}, {Revenue, "0", "1000"}},
         {{{row(Sales, "600", "0"), row(OtherIn, "400", "0"), row(Wages, "0", "0")},
           false,
           {},
           {"010101 600 0", "010102 400 0"},
           1}}},
        {"a mismatch is a question; accepted with rows, the voucher counts as split",
         {{Cash, "1000", "0"}, {Revenue, "0", "1000"}},
         {{{row(Sales, "600", "0")}, false, question1000vs600, {}, 0},
          {{row(Sales, "600", "0")}, true, {}, {"010101 600 0"}, 1}}},
        {"a mismatch accepted with nothing left stays unsplit",
         {{Cash, "1000", "0"}, {Revenue, "0", "1000"}},
         {{{}, true, {}, {}, 0}}},
        {"500 between two cash accounts: V = 0, nothing to split, marked split",
         {{Bank, "500", "0"}, {Cash, "0", "500"}},
         {{{row(Sales, "0", "0")}, false, {}, {}, 1}}},
        {"re-opening replaces the split as a whole",
         {{Cash, "0", "250.75"}, {Receivable, "250.75", "0"}},
         {{{row(Wages, "0", "250.75")}, false, {}, {"010202 0 250.75"}, 1},
          {{row(Wages, "0", "200"), row(Sales, "0.25", "51")},
           false,
           {},
           {"010101 0.25 51", "010202 0 200"},
           1}}},
        {"inflow and outflow on one item net out",
         {{Cash, "0.1", "0"}, {Revenue, "0", "0.1"}},
         {{{row(Borrowing, "0.3", "0.2")}, false, {}, {"030101 0.3 0.2"}, 1}}},
    };
    int number = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Numbers are given explicitly so each case works on its own voucher.
        const VoucherKey key = save(c.lines, ++number);
        EXPECT_EQ(flags(key), QList<int>(c.lines.size(), 0)) << "a new voucher is unsplit";
        for (const Step &step : c.steps) {
            // A refused step stores nothing and leaves the flag at 0; a stored step sets it to 1,
            // except a mismatch accepted with no rows, which stays 0. In the re-split, 0.25 − (200
            // + 51) = −250.75 matches the payment.
            const Result<Split::Outcome> saved = Split::save(db(), key, step.rows, step.accept);
            EXPECT_EQ(saved.message(), step.refusal);
            EXPECT_EQ(storedSplit(key), step.stored);
            EXPECT_EQ(flags(key), QList<int>(c.lines.size(), step.flag));
            if (saved.ok()) {
                EXPECT_EQ(saved->flag, step.flag);
                // In these cases every accepted step is a mismatch and every unaccepted stored
                // step matches, so matched is the opposite of accept.
                EXPECT_EQ(saved->matched, !step.accept);
            }
        }
    }
}

TEST_F(CashFlowTest, WorkingListShowsLeavesWithStoredAmounts)
{
    const VoucherKey key = save({{Cash, "1000", "0"}, {Revenue, "0", "1000"}});
    ASSERT_TRUE(
        Split::save(db(), key, {row(Sales, "600", "0"), row(OtherIn, "400", "0")}, false).ok());
    // The working list holds all 16 template leaves in code order, with stored amounts where a row
    // exists and zero elsewhere.
    const QList<Split::Row> working = Split::workingList(db(), key);
    ASSERT_EQ(working.size(), 16);
    EXPECT_EQ(working.at(0).bm, Sales);
    EXPECT_EQ(working.at(0).mc, QStringLiteral("销售产成品、商品、提供劳务收到的现金"));
    EXPECT_EQ(working.at(0).lrje, m("600"));
    EXPECT_EQ(working.at(1).lrje, m("400"));
    EXPECT_TRUE(working.at(2).lrje.isZero() && working.at(2).lcje.isZero());
    // The balance compares the voucher's movement, 1000, with the list's 600 + 400.
    const Split::Balance balance = Split::balanceOf(db(), key, working);
    EXPECT_TRUE(balance.tested && balance.matches());
    EXPECT_EQ(balance.voucher, m("1000"));

    // A stored row of an item that got children is not shown.
    Sql::exec(db(),
              QStringLiteral("insert into xjll_code (parent,bm,mc,fx) values (-1,?,'x','流入')"),
              {Sales + QStringLiteral("01")});
    // The direct insert gives Sales a child, so Sales is no longer a leaf; the child takes first
    // place with zero amounts and the 600 stored under Sales drops out of the list.
    EXPECT_EQ(Split::workingList(db(), key).at(0).bm, Sales + QStringLiteral("01"));
    EXPECT_TRUE(Split::workingList(db(), key).at(0).lrje.isZero());
}

TEST_F(CashFlowTest, SplitRefusesBadRowsAndWritesNothing)
{
    const VoucherKey key = save({{Cash, "1000", "0"}, {Revenue, "0", "1000"}});
    // One split is stored first so each refusal below can be shown to leave it as it was.
    ASSERT_TRUE(Split::save(db(), key, {row(Sales, "1000", "0")}, false).ok());
    struct Case
    {
        QList<Split::Row> rows;
        VoucherKey key;
        QString refusal;
    };
    // Refusals cover a non-leaf item, an unknown item, a negative inflow or outflow, one cent
    // above the maximum, two amounts within range whose total exceeds it, a repeated item and a
    // voucher that does not exist.
    const QList<Case> cases = {
        {{row(QStringLiteral("0101"), "1000", "0")},
         key,
         Split::Messages::notLeaf(QStringLiteral("0101"))},
        {{row(QStringLiteral("0909"), "1000", "0")},
         key,
         Codes::Messages::notFound(QStringLiteral("0909"))},
        {{row(Sales, "-1000", "0")}, key, Split::Messages::negative(Sales)},
        {{row(Sales, "0", "-5")}, key, Split::Messages::negative(Sales)},
        {{{Sales, QString(), Money::fromCents(Money::MaxAmountCents + 1), Money()}},
         key,
         Money::outOfRangeMessage()},
        {{row(Sales, "999999999999.99", "0"), row(OtherIn, "999999999999.99", "0")},
         key,
         Money::outOfRangeMessage()},
        {{row(Sales, "600", "0"), row(Sales, "400", "0")},
         key,
         Split::Messages::Duplicate.arg(Sales)},
        {{row(Sales, "1000", "0")},
         VoucherKey{2024, 5, 77},
         Split::Messages::voucherMissing({2024, 5, 77})},
    };
    for (const Case &c : cases) {
        // accept is true, so these are refused for the rows themselves and not as a mismatch
        // question.
        EXPECT_EQ(Split::save(db(), c.key, c.rows, true).message(), c.refusal);
        EXPECT_EQ(storedSplit(key), QStringList({"010101 1000 0"}));
    }
    // The refused saves added no worksheet rows beside the one stored at the start.
    EXPECT_EQ(worksheetRows(), 1);
}

TEST_F(CashFlowTest, OpeningValuesLiveUnderTheOpeningYearAndAreNeverTested)
{
    // Books begun in January have no opening cash flow to set, so the key is refused.
    EXPECT_EQ(Split::openingKey(openedIn(2024, 1)).message(),
              QStringLiteral("年初起用的帐套不用设置初值  "));
    const Result<VoucherKey> key = Split::openingKey(openedIn(2024, 5));
    ASSERT_TRUE(key.ok());
    // Books begun in May keep their opening values in January of that year under voucher number 0.
    EXPECT_EQ(key.value(), (VoucherKey{2024, 1, 0}));
    const Result<Split::Outcome> saved =
        Split::save(db(), key.value(), {row(Sales, "8000", "0"), row(Wages, "0", "3000.5")}, false);
    ASSERT_TRUE(saved.ok()) << saved.message().toStdString();
    // The opening is compared with no voucher movement, so it reports a match.
    EXPECT_TRUE(saved->matched);
    EXPECT_EQ(Sql::rows(db(), QStringLiteral("select kjnf, kjyf, pzbh, bm from xjll_workSheet "
                                             "order by bm")),
              (QList<QVariantList>{{2024, 1, 0, Sales}, {2024, 1, 0, Wages}}));
    // Index 3 of the leaf list is Wages, after 010101, 010102 and 010201.
    EXPECT_EQ(Split::workingList(db(), key.value()).at(3).lcje, m("3000.5"));
    // Replaced as a whole.
    ASSERT_TRUE(Split::save(db(), key.value(), {row(Borrowing, "1", "0")}, false).ok());
    EXPECT_EQ(storedSplit(key.value()), QStringList({"030101 1 0"}));
}

TEST_F(CashFlowTest, WorksheetListsVouchersOnCashAccounts)
{
    // Vouchers are numbered 1 to 4 in saving order: the sale, a receivable with no cash line, a
    // bank-to-cash transfer and a cash payment.
    const VoucherKey sale = save({{Cash, "1000", "0"}, {Revenue, "0", "1000"}});
    save({{Receivable, "50", "0"}, {Revenue, "0", "50"}}); // no cash: never listed
    const VoucherKey transfer = save({{Bank, "500", "0"}, {Cash, "0", "500"}});
    // The transfer moves no net cash, so saving no rows marks it split.
    ASSERT_TRUE(Split::save(db(), transfer, {}, false).ok());
    const VoucherKey paid = save({{Receivable, "20", "0"}, {Cash, "0", "20"}});

    struct Case
    {
        CashFlowWorksheet::Conditions conditions;
        QString refusal;
        QStringList rows; // "pzbh itembm xjllcf hh"
    };
    // The conditions are year, first month, last month and whether split vouchers are shown; with
    // false the transfer, flagged 1, is left out. Every line of a listed voucher appears, and hh
    // numbers the listed vouchers in order, so voucher 4 is 2 or 3 depending on the transfer. A
    // start before the opening month, May 2024, is refused.
    const QList<Case> cases = {
        {{2024, 5, 5, false}, {}, {"1 1001 0 1", "1 5001001 0 1", "4 1122 0 2", "4 1001 0 2"}},
        {{2024, 5, 6, true},
         {},
         {"1 1001 0 1", "1 5001001 0 1", "3 1002001 1 2", "3 1001 1 2", "4 1122 0 3",
          "4 1001 0 3"}},
        {{2024, 6, 12, true}, {}, {}},
        {{2024, 4, 5, true}, CashFlowWorksheet::StartBeforeOpening, {}},
        {{2023, 12, 12, false}, CashFlowWorksheet::StartBeforeOpening, {}},
    };
    for (const Case &c : cases) {
        const Result<RowSet> list = CashFlowWorksheet::build(db(), openedIn(2024, 5), c.conditions);
        EXPECT_EQ(list.message(), c.refusal);
        if (!list.ok())
            continue;
        QStringList shown;
        for (int r = 0; r < list->rowCount(); ++r)
            shown << QStringLiteral("%1 %2 %3 %4")
                         .arg(list->value(r, "pzbh").toInt())
                         .arg(list->value(r, "itembm").toString())
                         .arg(list->value(r, "xjllcf").toInt())
                         .arg(list->value(r, "hh").toInt());
        EXPECT_EQ(shown, c.rows);
    }
    const RowSet first =
        CashFlowWorksheet::build(db(), openedIn(2024, 5), {2024, 5, 5, false}).value();
    // The first row is the sale's cash line, with the account name, the debit as text with two
    // decimals and the voucher date.
    EXPECT_EQ(first.value(0, "kmmc").toString(), QStringLiteral("库存现金"));
    EXPECT_EQ(first.value(0, "jfje").toString(), QStringLiteral("1000.00"));
    EXPECT_EQ(first.value(0, "rq").toDate(), QDate(2024, 5, 20));
    // The second and third fields give the month range shown.
    EXPECT_EQ(CashFlowWorksheet::monthsText({2024, 3, 5, false}), QStringLiteral("3月--5月"));
    // The sale and the payment are vouchers 1 and 4.
    EXPECT_EQ(sale.number + paid.number, 5);
}

TEST_F(CashFlowTest, CashFlowFigureSumsEveryCodeBelowThePrefix)
{
    // Opening values in January, vouchers in May: the months choose among them.
    ASSERT_TRUE(
        Split::save(db(), {2024, 1, 0}, {row(Sales, "100", "0"), row(Wages, "0", "7.25")}, false)
            .ok());
    // Voucher a moves 1000 into cash, split 600 and 400.
    const VoucherKey a = save({{Cash, "1000", "0"}, {Revenue, "0", "1000"}});
    ASSERT_TRUE(
        Split::save(db(), a, {row(Sales, "600", "0"), row(OtherIn, "400", "0")}, false).ok());
    // Voucher b takes 0.3 into cash and pays 300.1 from the bank, a movement of −299.8 that its
    // rows match with 0.1 + 0.2 − 300.1.
    const VoucherKey b = save({{Cash, "0.3", "0"}, {Bank, "0", "300.1"}, {Revenue, "299.8", "0"}});
    ASSERT_TRUE(
        Split::save(db(), b,
                    {row(Sales, "0.1", "0"), row(Wages, "0", "300.1"), row(Borrowing, "0.2", "0")},
                    false)
            .ok());

    struct Case
    {
        const char *code;
        const char *kind;
        int from;
        int to;
        const char *sum;
    };
    // The figure sums the direction given over every item whose code starts with the prefix, in
    // the months given, January's opening included. Inflow under 01 for the year is 100 + 600 +
    // 400 + 0.1 = 1100.1; through April only the opening 100 counts; outflow under 01 is 7.25 +
    // 300.1 = 307.35; the empty prefix adds Borrowing's 0.2 for 1100.3. The third kind and an
    // unknown prefix give zero.
    const Case cases[] = {
        {"01", "流入", 1, 12, "1100.1"},   {"0101", "流入", 5, 5, "1000.1"},
        {"010101", "流入", 1, 5, "700.1"}, {"010101", "流入", 1, 4, "100"},
        {"01", "流出", 1, 12, "307.35"},   {"0102", "流出", 5, 5, "300.1"},
        {"03", "流入", 5, 5, "0.2"},       {"02", "流入", 1, 12, "0"},
        {"", "流入", 1, 12, "1100.3"},     {"01", "净额", 1, 12, "0"},
        {"0909", "流出", 1, 12, "0"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(CashFlowFigure(db(), QString::fromUtf8(c.code), 2024, c.from,
                                 QString::fromUtf8(c.kind), c.to)
                      .toPlain(),
                  QLatin1String(c.sum))
            << c.code << ' ' << c.kind << ' ' << c.from << '-' << c.to;
    }
    // Nothing was stored for 2023.
    EXPECT_TRUE(
        CashFlowFigure(db(), QStringLiteral("01"), 2023, 1, CashFlowCodes::Inflow, 12).isZero());
}

TEST_F(CashFlowTest, DeletingOrMovingAVoucherTakesItsSplitAlong)
{
    const VoucherKey first = save({{Cash, "1000", "0"}, {Revenue, "0", "1000"}});
    const VoucherKey second = save({{Cash, "70", "0"}, {Revenue, "0", "70"}});
    ASSERT_TRUE(Split::save(db(), first, {row(Sales, "1000", "0")}, false).ok());
    ASSERT_TRUE(Split::save(db(), second, {row(OtherIn, "70", "0")}, false).ok());
    ASSERT_TRUE(Split::save(db(), {2024, 1, 0}, {row(Sales, "5", "0")}, false).ok());

    VoucherService s = service();
    // Deleting a voucher deletes its worksheet rows; the second voucher's row and the January
    // opening remain, two in all.
    ASSERT_TRUE(s.deleteVoucher(s.ini_modified_pz(first)).ok());
    EXPECT_TRUE(storedSplit(first).isEmpty()) << "no worksheet row outlives its voucher";
    EXPECT_EQ(worksheetRows(), 2);

    // A new voucher under the freed number starts unsplit, with nothing inherited.
    const VoucherKey again = save({{Cash, "3", "0"}, {Revenue, "0", "3"}}, first.number);
    ASSERT_EQ(again, first);
    EXPECT_TRUE(storedSplit(again).isEmpty());
    EXPECT_EQ(flags(again), QList<int>({0, 0}));

    // A voucher re-saved under another number takes its split and its flag along.
    Voucher moved = s.ini_modified_pz(second);
    // Changing the header number and saving moves the voucher; its worksheet row and its flag of 1
    // follow to number 9, and the opening under voucher 0 of January is untouched.
    moved.header.number = 9;
    ASSERT_EQ(s.save_pz(moved, {}).kind, VoucherSaveResult::Saved);
    EXPECT_TRUE(storedSplit(second).isEmpty());
    EXPECT_EQ(storedSplit({2024, 5, 9}), QStringList({"010102 70 0"}));
    EXPECT_EQ(flags({2024, 5, 9}), QList<int>({1, 1}));
    EXPECT_EQ(storedSplit({2024, 1, 0}), QStringList({"010101 5 0"}));
}
