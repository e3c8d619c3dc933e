// The profit-and-loss carry-forward proposal, month-end and year-end closing and reverse closing:
// the checks in their order with their texts, what the year-end closing writes, a whole year
// closed and reopened, and other workstations saving and un-posting while a month closes.

#include "ledgerbooks.h"

#include "core/db/dbconnection.h"
#include "core/db/transaction.h"
#include "core/ledger/trialbalance.h"
#include "core/period/carryforward.h"
#include "core/period/closing.h"
#include "core/period/posting.h"
#include "core/voucher/voucherservice.h"

#include <QRandomGenerator>
#include <QSqlQuery>
#include <QSqlRecord>

#include <latch>
#include <thread>

namespace {

using Balances::Side;

const CodeLevels Levels({4, 3, 2, 2, 2, 2});

// A proposal line as (account, debit, credit).
using ProposedLine = std::tuple<QString, QString, QString>;

QList<ProposedLine> linesOf(const CarryForwardProposal &proposal)
{
    QList<ProposedLine> lines;
    for (const GeneratedLine &line : proposal.lines) {
        EXPECT_EQ(line.pzzy, QStringLiteral("结转本年利润"));
        EXPECT_EQ(line.pzly, QStringLiteral("sys_jzsy"));
        lines.append({line.itembm, line.jfje.toPlain(), line.dfje.toPlain()});
    }
    return lines;
}

} // namespace

class ClosingTest : public LedgerBooksTest
{
protected:
    void SetUp() override
    {
        LedgerBooksTest::SetUp();
        setPeriod(Year, 3);
    }

    void setPeriod(int year, int month) const
    {
        // Every call pins the opening period to January of Year, matching the {Year, 1} that
        // closing() hands to Closing; only the current year and month vary.
        Sql::exec(db(), QStringLiteral("update ztInfo set qykjnf=?,qykjyf=1,kjnf=?,kjyf=?"),
                  {Year, year, month});
    }
    // Reads the current month stored in the books, independent of any Closing context, so tests
    // can see whether a closing or reopening actually moved it.
    BooksMonth period() const { return ReadBooksPeriods(db()).current; }

    Closing closing(int year, int month, const QSqlDatabase &on = {}) const
    {
        // A default-constructed QSqlDatabase is invalid, so the fixture connection is used unless
        // a thread passes its own; the opening period is always January of Year.
        return Closing(on.isValid() ? on : db(), {{Year, 1}, {year, month}, Levels});
    }

    // A chart entry of the category given; its level follows from its code's length.
    void chartAccount(const QString &code, Side side, int category, const QString &name = {})
    {
        // Level follows Levels: "9002" (4) is level 1, "9002001" (7) is level 2, and "900200101"
        // (9) is level 3. jhd is 1 for debit nature and 0 for credit; parent is always -1.
        const int level = code.size() <= 4 ? 1 : code.size() <= 7 ? 2 : 3;
        Sql::exec(
            db(),
            QStringLiteral("insert into iteminfo (itembm,itemmc,parent,zl,jhd,kmjc) "
                           "values (?,?,-1,?,?,?)"),
            {code, name.isEmpty() ? code : name, category, side == Side::Debit ? 1 : 0, level});
    }

    QString ncye(int year, const QString &code) const
    {
        const QVariant value =
            Sql::scalar(db(),
                        QStringLiteral("select ncye from account_ye where kjnf=? and "
                                       "itembm=?"),
                        {year, code});
        // "none" tells a missing account_ye row apart from a stored zero, which year-end checks
        // need: a month closing must write no next-year row at all.
        return value.isValid() ? Money::fromSqlValue(value).toPlain() : QStringLiteral("none");
    }
};

// --- carry-forward ---

struct ProposalCase
{
    const char *name;
    // (code, nature, month column, amount) of profit-and-loss accounts of category 5
    std::vector<std::tuple<const char *, Side, const char *, const char *>> balances;
    // Expected proposal lines in order, each as code with plain debit and credit text.
    QList<ProposedLine> expected;
};

// The proposal sums every month up to the one proposed, so df1 and jf2 both count for March.
// Example, case two: 9501 credited 500 and 9601 debited 800 reverse into a debit of 500 and a
// credit of 800, and the 300 difference debits 3103. In case three, 9601 of debit nature holding
// df2 50 has a balance of −50, so its credit line is −50 and the profit is 100 + 50 = 150.
TEST_F(ClosingTest, CarryForwardProposals)
{
    const auto D = Side::Debit;
    const auto C = Side::Credit;
    // clang-format off
    const std::vector<ProposalCase> cases = {
        {"revenue 1000, expense 600: profit 400 on the credit side",
         {{"9501", C, "df1", "1000"}, {"9601", D, "jf2", "600"}},
         {{"3103", "0", "400"}, {"9501", "1000", "0"}, {"9601", "0", "600"}}},
        {"expenses 800, revenues 500: a loss on the debit side",
         {{"9501", C, "df3", "500"}, {"9601", D, "jf1", "800"}},
         {{"3103", "300", "0"}, {"9501", "500", "0"}, {"9601", "0", "800"}}},
        {"a debit-nature balance of -50 is a credit line of -50 and raises the profit",
         {{"9501", C, "df1", "100"}, {"9601", D, "df2", "50"}},
         {{"3103", "0", "150"}, {"9501", "100", "0"}, {"9601", "0", "-50"}}},
        {"a parent is no line, its leaves are; a zero leaf is skipped",
         {{"9501", C, "df1", "70"}, {"9501001", C, "df1", "70"}, {"9501002", C, "df1", "0"}},
         {{"3103", "0", "70"}, {"9501001", "70", "0"}}},
        {"April is not summed into March",
         {{"9501", C, "df4", "70"}, {"9601", D, "jf3", "10"}},
         {{"3103", "10", "0"}, {"9601", "0", "10"}}},
    };
    // clang-format on
    for (const ProposalCase &c : cases) {
        SCOPED_TRACE(c.name);
        Transaction transaction(db());
        for (const auto &[code, side, column, amount] : c.balances) {
            // Each balance fills one month column of the code's year row; the rows vanish with the
            // uncommitted transaction below.
            account(QString::fromLatin1(code), side);
            yearRow(QString::fromLatin1(code), {{column, amount}});
        }
        const CarryForwardProposal proposal = CarryForward::propose(db(), Year, 3);
        // ASSERT stops the whole test at the first case whose proposal is refused, printing the
        // refusal text.
        ASSERT_TRUE(proposal.ok()) << qPrintable(proposal.message);
        EXPECT_EQ(linesOf(proposal), c.expected);
        // transaction rolls back: the next case starts from the template
    }
}

// Codes compare as text, so 321 beats 3131 because its second character 2 exceeds 1. The last case
// shows an added category-3 credit account outranking 3103 under another name. Each case rolls
// back, so the template's 3103 is the only account present before the additions.
TEST_F(ClosingTest, ProfitAccountIsTheHighestCodeAmongTheCandidates)
{
    struct Case
    {
        QList<std::pair<QString, QString>> accounts; // added to the template's 3103 本年利润
        QString expected;
    };
    const QList<Case> cases = {
        {{}, QStringLiteral("3103")},
        {{{"3131", "本年利润"}, {"4103", "本年利润"}}, QStringLiteral("4103")},
        {{{"321", "利润分配"}, {"3131", "本年利润"}}, QStringLiteral("321")},
        {{{"3131", "其他"}}, QStringLiteral("3131")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        Transaction transaction(db());
        for (const auto &[code, name] : c.accounts)
            chartAccount(code, Side::Credit, 3, name);
        // Every added account is category 3 and credit-natured, so only code and name vary between
        // cases.
        EXPECT_EQ(CarryForward::profitAccount(db()), c.expected);
    }
}

TEST_F(ClosingTest, CarryForwardRefusals)
{
    account(QStringLiteral("9501"), Side::Credit);
    yearRow(QStringLiteral("9501"), {{"df3", "100"}});

    // One unposted March line is enough for the first refusal, checked before anything else in the
    // proposal.
    line({.month = 3, .number = 1, .code = "9501", .credit = "5", .posted = false});
    CarryForwardProposal proposal = CarryForward::propose(db(), Year, 3);
    EXPECT_EQ(proposal.kind, CarryForwardProposal::NotAllPosted);
    EXPECT_EQ(proposal.message, QStringLiteral("凭证没有全部登帐。   "));

    // Marking every line posted with pzly 'sys_jzsy', the source proposal lines carry, makes March
    // look already carried forward, so the second refusal text follows.
    Sql::exec(db(), QStringLiteral("update account set jzbz=1,pzly='sys_jzsy'"));
    proposal = CarryForward::propose(db(), Year, 3);
    EXPECT_EQ(proposal.message, QStringLiteral("结转凭证已生成过，如有必要删除后再结转。"));
    // Another month knows nothing of it.
    EXPECT_TRUE(CarryForward::propose(db(), Year, 4).ok());

    // February sums months one and two, where 9501 holds nothing.
    EXPECT_EQ(CarryForward::propose(db(), Year, 2).message,
              QStringLiteral("本月没有要结转的数据。    "));

    // With 3103 renamed, the books have no profit account. April then has data but yields
    // NoProfitAccount, and no lines are produced.
    Sql::exec(db(), QStringLiteral("update iteminfo set itemmc='利润' where itembm='3103'"));
    proposal = CarryForward::propose(db(), Year, 4);
    EXPECT_EQ(proposal.kind, CarryForwardProposal::NoProfitAccount);
    EXPECT_TRUE(proposal.lines.isEmpty());
}

// --- month-end closing ---

struct CheckCase
{
    const char *name;
    std::vector<std::tuple<const char *, Side, int, const char *>> accounts; // code, side, zl, ncye
    // Each number becomes one posted line on 9002 with debit and credit of 1, so the vouchers
    // leave balances unchanged.
    std::vector<int> numbers;                                                // posted vouchers
    QString message;
    // Only the numbering refusals expect the window to close; the balance refusals leave it open.
    bool closeWindow;
};

// Cases run in check order: numbering first, then parent against children, then overall balance.
// "No voucher 1" reports a gap after 0. In the fourth case 9002 matches its direct child 9002001,
// whose own child 900200101 holds only 1, giving 500 − 1 = 499. So each parent is compared with
// the sum of its direct children only. The last case compares category 1 (500) with category 2
// (499.95), a 0.05 difference.
TEST_F(ClosingTest, ClosingChecksInTheirOrder)
{
    const auto D = Side::Debit;
    const auto C = Side::Credit;
    // clang-format off
    const std::vector<CheckCase> cases = {
        {"a gap after 2", {}, {1, 2, 4}, QStringLiteral("第2号凭证后出现断号。    "), true},
        {"no voucher 1", {}, {2, 3}, QStringLiteral("第0号凭证后出现断号。    "), true},
        {"parent 600 against children 700 - 200",
         {{"9002", D, 1, "600"}, {"9002001", D, 1, "700"}, {"9002002", C, 1, "200"},
          {"9003", C, 2, "600"}},
         {1}, QStringLiteral("9002科目余额与下级科目余额汇总不符,相差100"), false},
        {"a child one level down only",
         {{"9002", D, 1, "500"}, {"9002001", D, 1, "500"}, {"900200101", D, 1, "1"},
          {"9003", C, 2, "500"}},
         {}, QStringLiteral("9002001科目余额与下级科目余额汇总不符,相差499"), false},
        {"assets 500 against 499.95 elsewhere",
         {{"9002", D, 1, "500"}, {"9003", C, 2, "499.95"}},
         {1, 2}, QStringLiteral("余额不平,相差0.05"), false},
    };
    // clang-format on
    for (const CheckCase &c : cases) {
        SCOPED_TRACE(c.name);
        Transaction transaction(db());
        for (const auto &[code, side, category, balance] : c.accounts) {
            chartAccount(QString::fromLatin1(code), side, category);
            yearRow(QString::fromLatin1(code), {{"ncye", balance}});
        }
        for (int number : c.numbers)
            line({.month = 3, .number = number, .code = "9002", .debit = "1", .credit = "1"});
        // close() without confirmation; each case expects a refusal and an unchanged period.
        const ClosingResult result = closing(Year, 3).close();
        EXPECT_EQ(result.kind, ClosingResult::Refused);
        EXPECT_EQ(result.message, c.message);
        EXPECT_EQ(result.closeWindow, c.closeWindow);
        EXPECT_EQ(period(), (BooksMonth{Year, 3}));
        // Fixture state built up by line() is reset together with the rolled-back rows, so the
        // next case starts fresh.
        m_positions.clear();
    }
}

// A month that passes every check: all posted, numbered 1, 2, parents equal to their children
// (700 − 200 = 500), assets 500 against 600 − 100 with an expense of 100 left uncarried.
TEST_F(ClosingTest, MonthClosesAfterTheQuestionAndReopens)
{
    chartAccount(QStringLiteral("9002"), Side::Debit, 1);
    chartAccount(QStringLiteral("9002001"), Side::Debit, 1);
    chartAccount(QStringLiteral("9002002"), Side::Credit, 1);
    chartAccount(QStringLiteral("9003"), Side::Credit, 2);
    chartAccount(QStringLiteral("9601"), Side::Debit, 5);
    yearRow(QStringLiteral("9002"), {{"ncye", "500"}});
    yearRow(QStringLiteral("9002001"), {{"ncye", "700"}});
    yearRow(QStringLiteral("9002002"), {{"ncye", "200"}});
    yearRow(QStringLiteral("9003"), {{"ncye", "600"}});
    yearRow(QStringLiteral("9601"), {{"jf3", "100"}});
    // Voucher 1 is unposted, so the first close is refused for that reason, with closeWindow
    // false.
    line({.month = 3, .number = 1, .code = "9002001", .debit = "1", .posted = false});
    line({.month = 3, .number = 2, .code = "9002001", .credit = "1"});

    ClosingResult result = closing(Year, 3).close();
    EXPECT_EQ(result.message, QStringLiteral("本月凭证没有全部登帐。    "));
    EXPECT_FALSE(result.closeWindow);
    // Posting by flag alone is enough for the checks; the balances set above already pass them.
    Sql::exec(db(), QStringLiteral("update account set jzbz=1"));

    // The uncarried 9601 expense of 100 makes close() stop and ask. The period stays in March
    // until close(true) confirms.
    result = closing(Year, 3).close();
    EXPECT_EQ(result.kind, ClosingResult::AskUncarried);
    EXPECT_EQ(result.message, QStringLiteral("发现本月还有损益科目没有结转，是否继续？"));
    EXPECT_EQ(period(), (BooksMonth{Year, 3}));

    result = closing(Year, 3).close(true);
    EXPECT_EQ(result.kind, ClosingResult::MonthClosed);
    EXPECT_EQ(result.message, QStringLiteral("月结成功！   "));
    EXPECT_EQ(result.current, (BooksMonth{Year, 4}));
    EXPECT_EQ(period(), (BooksMonth{Year, 4}));
    // A month closing writes no row for the next year.
    EXPECT_EQ(ncye(Year + 1, QStringLiteral("9002")), QStringLiteral("none"));

    // A context still showing March finds the month closed.
    result = closing(Year, 3).close(true);
    EXPECT_EQ(result.kind, ClosingResult::PeriodChanged);
    EXPECT_EQ(result.current, (BooksMonth{Year, 4}));

    result = closing(Year, 4).reopen();
    EXPECT_EQ(result.kind, ClosingResult::Reopened);
    EXPECT_EQ(result.message, QStringLiteral("反结帐成功！   "));
    EXPECT_EQ(period(), (BooksMonth{Year, 3}));

    // Reopening March would leave its posted vouchers behind.
    result = closing(Year, 3).reopen();
    EXPECT_EQ(result.message, QStringLiteral("请使用反登帐恢复凭证登帐前状态。    "));
    EXPECT_EQ(period(), (BooksMonth{Year, 3}));
}

TEST_F(ClosingTest, ReopeningStopsAtTheOpeningPeriod)
{
    // With the opening period fixed at January, February can go back one month but January cannot
    // go back at all.
    setPeriod(Year, 2);
    ClosingResult result = closing(Year, 2).reopen();
    EXPECT_EQ(result.kind, ClosingResult::Reopened);
    EXPECT_EQ(period(), (BooksMonth{Year, 1}));
    result = closing(Year, 1).reopen();
    EXPECT_EQ(result.kind, ClosingResult::Refused);
    EXPECT_EQ(result.message, QStringLiteral("不能恢复到开帐前的期间。    "));
    EXPECT_EQ(period(), (BooksMonth{Year, 1}));
}

// December closes into January of the next year: a row for every account of the chart, the
// closing balances as openings, department and project openings of the pairs that had an
// opening or a line; reopening January removes them all.
TEST_F(ClosingTest, YearEndClosingWritesTheNextYearAndReopeningRemovesIt)
{
    setPeriod(Year, 12);
    chartAccount(QStringLiteral("9002"), Side::Debit, 1);
    chartAccount(QStringLiteral("9003"), Side::Credit, 2);
    chartAccount(QStringLiteral("9101"), Side::Debit, 1);
    chartAccount(QStringLiteral("9102"), Side::Credit, 2);
    // bmhs and xmhs mark 9101 and 9102 as kept by department and by project, so only these two get
    // bmqc and xmqc openings.
    Sql::exec(db(), QStringLiteral("update iteminfo set bmhs=1,xmhs=1 where itembm in "
                                   "('9101','9102')"));
    // Openings carried forward: 9002 is 500 + jf12 100 = 600 on the debit side, and 9003 is 500 +
    // df12 100 = 600 on the credit side; wbncye 7 carries as stored.
    yearRow(QStringLiteral("9002"), {{"ncye", "500"}, {"jf12", "100"}, {"wbncye", "7"}});
    yearRow(QStringLiteral("9003"), {{"ncye", "500"}, {"df12", "100"}});
    for (const char *dept : {"01", "0101", "0102", "0103"})
        Sql::exec(db(), QStringLiteral("insert into bmbm (bmbm,bmmc) values (?,?)"),
                  {QString::fromLatin1(dept), QString::fromLatin1(dept)});
    for (const char *project : {"P1", "P2"})
        Sql::exec(db(), QStringLiteral("insert into xmbm (xmbm,xmmc) values (?,?)"),
                  {QString::fromLatin1(project), QString::fromLatin1(project)});
    // A stored opening of 50 for department 0103; its June debit of 20 makes the next year's 70.
    Sql::exec(db(), QStringLiteral("insert into bmqc (kjnf,bmbm,itembm,qcye) values (?,?,?,?)"),
              {Year, QStringLiteral("0103"), QStringLiteral("9101"), yuan("50").toSqlValue()});
    // Lines of earlier months, posted or not, and of a department that is no leaf.
    line({.month = 5, .number = 1, .code = "9101", .debit = "100", .dept = "0101"});
    // This unposted credit still counts: 0101's May debit of 100 minus this 100 leaves the row
    // "0101 9101 0" rather than no row.
    line({.month = 6,
          .number = 1,
          .code = "9101",
          .credit = "100",
          .posted = false,
          .dept = "0101"});
    line({.month = 6, .number = 2, .code = "9101", .debit = "20", .dept = "0103"});
    line({.month = 7, .number = 1, .code = "9101", .credit = "30", .project = "P1"});
    // 9101 is debit-natured and 9102 credit-natured, so the same credit of 30 under P1 gives −30
    // and +30.
    line({.month = 7, .number = 2, .code = "9102", .credit = "30", .project = "P1"});
    // A line on 01, the parent of the other departments, produces no opening row.
    line({.month = 7, .number = 3, .code = "9101", .debit = "9", .dept = "01"});

    const ClosingResult result = closing(Year, 12).close();
    ASSERT_EQ(result.kind, ClosingResult::YearClosed) << qPrintable(result.message + result.detail);
    EXPECT_EQ(result.message, QStringLiteral("年结成功！    "));
    EXPECT_EQ(period(), (BooksMonth{Year + 1, 1}));
    EXPECT_EQ(ncye(Year + 1, QStringLiteral("9002")), QStringLiteral("600"));
    EXPECT_EQ(ncye(Year + 1, QStringLiteral("9003")), QStringLiteral("600"));
    // 1001 is a template account with no activity; it still gets a next-year row, with 0.
    EXPECT_EQ(ncye(Year + 1, QStringLiteral("1001")), QStringLiteral("0"));
    EXPECT_EQ(Sql::scalar(db(),
                          QStringLiteral("select wbncye from account_ye where kjnf=? and "
                                         "itembm='9002'"),
                          {Year + 1})
                  .toDouble(),
              7.0);
    // The next year has exactly one account_ye row per chart entry.
    EXPECT_EQ(Sql::scalar(db(), QStringLiteral("select count(*) from account_ye where kjnf=?"),
                          {Year + 1})
                  .toInt(),
              Sql::scalar(db(), QStringLiteral("select count(*) from iteminfo")).toInt());

    // Lists a table's next-year openings as "owner code amount", sorted by owner then code, so
    // whole lists can be compared.
    const auto openings = [this](const char *table, const char *owner) {
        QStringList rows;
        QSqlQuery query = Sql::exec(db(),
                                    QStringLiteral("select %1,itembm,qcye from %2 where kjnf=? "
                                                   "order by %1,itembm")
                                        .arg(QLatin1String(owner), QLatin1String(table)),
                                    {Year + 1});
        while (query.next())
            rows << query.value(0).toString() + QLatin1Char(' ') + query.value(1).toString()
                        + QLatin1Char(' ') + Money::fromSqlValue(query.value(2)).toPlain();
        return rows;
    };
    // 0101 cancels out, 0102 had nothing, 01 is no leaf.
    EXPECT_EQ(openings("bmqc", "bmbm"), (QStringList{"0101 9101 0", "0103 9101 70"}));
    EXPECT_EQ(openings("xmqc", "xmbm"), (QStringList{"P1 9101 -30", "P1 9102 30"}));

    // Reopening January of the next year undoes the year-end closing. It deletes the next year's
    // balance and opening rows and returns to December, leaving Year's own rows untouched.
    const ClosingResult reopened = closing(Year + 1, 1).reopen();
    EXPECT_EQ(reopened.kind, ClosingResult::YearReopened);
    EXPECT_EQ(reopened.message, QStringLiteral("反结帐成功！    "));
    EXPECT_EQ(period(), (BooksMonth{Year, 12}));
    EXPECT_EQ(ncye(Year + 1, QStringLiteral("9002")), QStringLiteral("none"));
    EXPECT_TRUE(openings("bmqc", "bmbm").isEmpty());
    EXPECT_TRUE(openings("xmqc", "xmbm").isEmpty());
    EXPECT_EQ(ncye(Year, QStringLiteral("9002")), QStringLiteral("500"));
}

// A voucher saved by a workstation whose context still shows a month that was closed meanwhile
// is refused inside its transaction, and nothing is stored.
TEST_F(ClosingTest, SavingIntoAMonthClosedMeanwhileIsRefused)
{
    setPeriod(Year, 4);
    // The service's context still shows March while the books were moved to April above.
    const VoucherService service(db(), {QStringLiteral("制单"), true, false, Year, 3});
    Voucher voucher = service.ini_input_pz(QDate(Year, 3, 10), QDate(Year, 3, 10));
    voucher.prefill({{QStringLiteral("1001"), QStringLiteral("收款"), yuan("5"), {}, {}},
                     {QStringLiteral("1122"), QStringLiteral("收款"), {}, yuan("5"), {}}});
    const VoucherSaveResult result = service.save_pz(voucher, {});
    EXPECT_EQ(result.kind, VoucherSaveResult::Refused);
    EXPECT_EQ(result.check.message, QStringLiteral("不能录入当前会计月份之前的凭证"));
    // The account table stays empty: the refusal leaves no line of the voucher stored.
    EXPECT_EQ(Sql::scalar(db(), QStringLiteral("select count(*) from account")).toInt(), 0);
}

// --- a whole year, and other workstations ---

class ClosingYearTest : public ClosingTest
{
protected:
    void SetUp() override
    {
        ClosingTest::SetUp();
        // The template's balance rows serve the year of these books.
        Sql::exec(db(), QStringLiteral("update account_ye set kjnf=?"), {Year});
        // Every test of this fixture starts in January, so a year can be closed month by month.
        setPeriod(Year, 1);
    }

    // Every row of a table as text, in a fixed order.
    QStringList dump(const QString &table, const QString &order) const
    {
        QStringList rows;
        // The order string is inserted into the SQL as given, so the caller supplies valid column
        // names.
        QSqlQuery query =
            Sql::exec(db(), QStringLiteral("select * from %1 order by %2").arg(table, order));
        while (query.next()) {
            QStringList values;
            for (int i = 0; i < query.record().count(); ++i)
                values << query.value(i).toString();
            // Columns are joined with '|' in table order, so any column change shows up in
            // comparisons.
            rows << values.join(QLatin1Char('|'));
        }
        return rows;
    }
    QStringList state() const
    {
        // Snapshot of the balance, department opening, project opening and ztInfo tables. Voucher
        // lines are not part of it, so vouchers left behind do not affect comparisons.
        return dump(QStringLiteral("account_ye"), QStringLiteral("kjnf,itembm"))
               + dump(QStringLiteral("bmqc"), QStringLiteral("kjnf,bmbm,itembm"))
               + dump(QStringLiteral("xmqc"), QStringLiteral("kjnf,xmbm,itembm"))
               + dump(QStringLiteral("ztInfo"), QStringLiteral("kjnf"));
    }

    QStringList leaves() const
    {
        QStringList codes;
        QSqlQuery query = Sql::exec(db(), QStringLiteral("select itembm from iteminfo"));
        while (query.next())
            codes << query.value(0).toString();
        // After sorting, a code's descendants come right after it, so comparing each code with the
        // next one is enough. Example: "1122" followed by "1122001" is no leaf.
        std::sort(codes.begin(), codes.end());
        QStringList found;
        for (qsizetype i = 0; i < codes.size(); ++i) {
            if (i + 1 == codes.size() || !codes.at(i + 1).startsWith(codes.at(i)))
                found << codes.at(i);
        }
        return found;
    }

    // Balanced vouchers of two to four lines on random leaves, reviewed and not posted; a line
    // of a department or project account names one.
    void storeRandomVouchers(int month, int vouchers, QRandomGenerator &random)
    {
        // One to three debit lines of 1 to 1,000,000 cents each, then a single credit for their
        // total. Example: debits of 300 and 500 cents give a credit of 800, so every voucher
        // balances. Vouchers are numbered 1 upward without gaps, which keeps the numbering check
        // satisfied, and all are stored in one committed transaction.
        const QStringList codes = leaves();
        Transaction transaction(db());
        for (int number = 1; number <= vouchers; ++number) {
            qint64 total = 0;
            const int debits = 1 + int(random.bounded(3));
            for (int i = 0; i <= debits; ++i) {
                const qint64 cents = i < debits ? 1 + random.bounded(1'000'000) : total;
                total += cents;
                const QString code = codes.at(random.bounded(codes.size()));
                const QByteArray amount = Money::fromCents(cents).toFixed().toLatin1();
                Line entry{.month = month, .number = number, .code = code, .posted = false};
                (i < debits ? entry.debit : entry.credit) = amount.constData();
                // The account kept by both gets a department and a project. Only P1 and P2 are
                // drawn, so P3 never has a pair.
                if (code == DeptAccount || code == BothAccount)
                    entry.dept =
                        random.bounded(2) ? QStringLiteral("0101") : QStringLiteral("0102");
                if (code == ProjectAccount || code == BothAccount)
                    entry.project = random.bounded(2) ? QStringLiteral("P1") : QStringLiteral("P2");
                line(entry);
            }
        }
        transaction.commit();
    }

    void post(int month) const
    {
        const PostingResult posted =
            Posting(db(), {QStringLiteral("记帐员"), Year, month, Levels}).post();
        // A failing ASSERT here returns only from this helper; the calling test goes on.
        ASSERT_EQ(posted.kind, PostingResult::Done) << qPrintable(posted.message + posted.detail);
    }

    // The carry-forward stored through the voucher core, then reviewed and posted.
    void carryForward(int month) const
    {
        // The proposal is refused unless every voucher of the month is posted, so callers must
        // post the month first.
        const CarryForwardProposal proposal = CarryForward::propose(db(), Year, month);
        ASSERT_TRUE(proposal.ok()) << qPrintable(proposal.message);
        const VoucherService service(db(), {QStringLiteral("制单"), true, false, Year, month});
        Voucher voucher = service.ini_input_pz(QDate(Year, month, 20), QDate(Year, month, 20));
        voucher.prefill(proposal.lines);
        const VoucherSaveResult saved = service.save_pz(voucher, {});
        ASSERT_TRUE(saved.ok()) << qPrintable(saved.check.message);
        // fhbz is set on every line of the month, including the carry-forward just saved, before
        // posting it.
        Sql::exec(db(), QStringLiteral("update account set fhbz=1 where kjnf=? and kjyf=?"),
                  {Year, month});
        post(month);
    }

    // Codes from the template that the test marks as kept by department, by project, or by both.
    inline static const QString DeptAccount = QStringLiteral("1122");
    inline static const QString ProjectAccount = QStringLiteral("5001001");
    inline static const QString BothAccount = QStringLiteral("2202");
};

TEST_F(ClosingYearTest, AYearClosedIntoTheNextAndReopenedBackToTheStart)
{
    Sql::exec(db(), QStringLiteral("update iteminfo set bmhs=1 where itembm in (?,?)"),
              {DeptAccount, BothAccount});
    Sql::exec(db(), QStringLiteral("update iteminfo set xmhs=1 where itembm in (?,?)"),
              {ProjectAccount, BothAccount});
    for (const char *dept : {"01", "0101", "0102"})
        Sql::exec(db(), QStringLiteral("insert into bmbm (bmbm,bmmc) values (?,?)"),
                  {QString::fromLatin1(dept), QString::fromLatin1(dept)});
    for (const char *project : {"P1", "P2", "P3"})
        Sql::exec(db(), QStringLiteral("insert into xmbm (xmbm,xmmc) values (?,?)"),
                  {QString::fromLatin1(project), QString::fromLatin1(project)});
    Sql::exec(db(), QStringLiteral("insert into bmqc (kjnf,bmbm,itembm,qcye) values (?,?,?,?)"),
              {Year, QStringLiteral("0101"), DeptAccount, yuan("123.45").toSqlValue()});
    // The marked codes must be leaves, or the random vouchers could never land on them.
    ASSERT_TRUE(leaves().contains(DeptAccount) && leaves().contains(ProjectAccount)
                && leaves().contains(BothAccount));
    const QStringList atStart = state();

    // A fixed seed keeps the random vouchers, and so any failure, reproducible.
    QRandomGenerator random(20312);
    QStringList beforeYearEnd;
    // December's closing balance of each account, taken as qmjf + qmdf from the trial balance of
    // every row but the last.
    QHash<QString, Money> december;
    for (int month = 1; month <= 12; ++month) {
        SCOPED_TRACE(month);
        storeRandomVouchers(month, 12, random);
        post(month);
        // Posting first lets the carry-forward proposal pass its all-posted check. After the
        // carry-forward, close() finds nothing uncarried and moves without asking.
        carryForward(month);
        if (month == 12) {
            // Snapshot after December's carry-forward is posted and before the year-end closing,
            // which is what reopening next January must restore.
            beforeYearEnd = state();
            OpenBooks open = books();
            open.curMonth = 12;
            const Result<RowSet> trial = TrialBalance::build(db(), open, Year, 12, 6);
            ASSERT_TRUE(trial) << qPrintable(trial.message());
            for (int row = 0; row + 1 < trial->rowCount(); ++row) {
                const auto amount = [&](const char *column) {
                    return yuan(trial->value(row, QLatin1String(column)).toString().toLatin1());
                };
                december.insert(trial->value(row, QStringLiteral("itembm")).toString(),
                                amount("qmjf") + amount("qmdf"));
            }
        }
        const ClosingResult closed = closing(Year, month).close();
        // moved() is expected both for January to November and for December's year closing.
        ASSERT_TRUE(closed.moved()) << qPrintable(closed.message + closed.detail);
    }
    EXPECT_EQ(period(), (BooksMonth{Year + 1, 1}));

    // The next year opens with December's closing balances; profit-and-loss starts at zero.
    QSqlQuery next = Sql::exec(db(),
                               QStringLiteral("select y.itembm,y.ncye,i.zl from account_ye y "
                                              "join iteminfo i on i.itembm=y.itembm where "
                                              "y.kjnf=?"),
                               {Year + 1});
    int rows = 0;
    int moved = 0;
    while (next.next()) {
        ++rows;
        const QString code = next.value(0).toString();
        const Money opening = Money::fromSqlValue(next.value(1));
        EXPECT_EQ(opening, december.value(code)) << code.toStdString();
        if (next.value(2).toInt() == 5) {
            EXPECT_TRUE(opening.isZero()) << code.toStdString();
        }
        moved += opening.isZero() ? 0 : 1;
    }
    EXPECT_EQ(rows, Sql::scalar(db(), QStringLiteral("select count(*) from iteminfo")).toInt());
    // Requires more than ten nonzero openings, so the comparison above is not passed trivially by
    // zeros.
    EXPECT_GT(moved, 10);

    // Department and project openings equal the pair's year-end balance by the one-pair routines.
    const auto expectOpenings = [&](const QString &table, const QString &owner, bool dept) {
        QSqlQuery query = Sql::exec(
            db(), QStringLiteral("select itembm,%1,qcye from %2 where kjnf=?").arg(owner, table),
            {Year + 1});
        // Read first: a statement run while a result is open discards it on PostgreSQL.
        QList<std::tuple<QString, QString, Money>> rows;
        while (query.next())
            rows.append({query.value(0).toString(), query.value(1).toString(),
                         Money::fromSqlValue(query.value(2))});
        for (const auto &[code, who, stored] : rows) {
            const Money opening = dept ? Balances::ReadDeptOpening(db(), code, who, Year)
                                       : Balances::ReadProjectOpening(db(), code, who, Year);
            const Balances::LineSums sums =
                dept ? Balances::ReadDeptSums(db(), code, who, Year, 0, 12, 1)
                     : Balances::ReadProjectSums(db(), code, who, Year, 0, 12, 1);
            const Side side = Balances::sideOfAccount(db(), code);
            const Money expected = side == Side::Debit ? opening + sums.debits - sums.credits
                                                       : opening - sums.debits + sums.credits;
            EXPECT_EQ(stored, expected) << code.toStdString() << ' ' << who.toStdString();
        }
        const int pairs = int(rows.size());
        return pairs;
    };
    // Every pair with an opening or a line has its row.
    const auto pairsOf = [&](const QString &table, const QString &owner) {
        // The union counts each pair once, whether it has lines, a Year opening, or both; lines
        // without an owner are left out by the not-null filter.
        return Sql::scalar(db(),
                           QStringLiteral("select count(*) from (select itembm,%1 from account "
                                          "where kjnf=? and %1 is not null union select "
                                          "itembm,%1 from %2 where kjnf=?) p")
                               .arg(owner, table),
                           {Year, Year})
            .toInt();
    };
    EXPECT_EQ(expectOpenings(QStringLiteral("bmqc"), QStringLiteral("bmbm"), true),
              pairsOf(QStringLiteral("bmqc"), QStringLiteral("bmbm")));
    EXPECT_EQ(expectOpenings(QStringLiteral("xmqc"), QStringLiteral("xmbm"), false),
              pairsOf(QStringLiteral("xmqc"), QStringLiteral("xmbm")));

    // Back again: reopening January restores the books as they were before the year-end
    // closing; un-posting and reopening month by month restores them as they were at the start.
    ClosingResult reopened = closing(Year + 1, 1).reopen();
    ASSERT_EQ(reopened.kind, ClosingResult::YearReopened);
    // Only the year-end closing is undone; the twelve months stay closed and posted.
    EXPECT_EQ(state(), beforeYearEnd);
    // Each month is un-posted first, because reopening refuses a month whose vouchers are still
    // posted. January's reopen is refused at the opening period, so only months after it are
    // asserted.
    for (int month = 12; month >= 1; --month) {
        SCOPED_TRACE(month);
        ASSERT_EQ(Posting(db(), {QStringLiteral("记帐员"), Year, month, Levels}).unpost().kind,
                  PostingResult::Done);
        reopened = closing(Year, month).reopen();
        if (month > 1) {
            ASSERT_EQ(reopened.kind, ClosingResult::Reopened) << qPrintable(reopened.message);
        }
    }
    EXPECT_EQ(reopened.message, QStringLiteral("不能恢复到开帐前的期间。    "));
    // The carry-forward and random vouchers remain as unposted lines, but state() leaves out
    // voucher lines, so the snapshot matches the start.
    EXPECT_EQ(state(), atStart);
}

// Another workstation saves a voucher into the month, or un-posts it, at the moment the month
// closes: its work either lands first and the closing refuses the month, or it is refused and
// the closed month stays as it was closed.
TEST_F(ClosingYearTest, WorkOnASecondConnectionLandsBeforeTheClosingOrIsRefused)
{
    setPeriod(Year, 3);
    line({.month = 3, .number = 1, .code = "1001", .debit = "10", .posted = false});
    line({.month = 3, .number = 1, .code = "1122", .credit = "10", .posted = false});
    post(3);
    // Each thread opens its own connection from these settings, since a Qt database connection is
    // used only in the thread that created it.
    const QString settings = m_set.code;
    // Counts posted lines across all months; voucher 1 alone gives 2.
    const auto postedLines = [this] {
        return Sql::scalar(db(), QStringLiteral("select count(*) from account where jzbz=1"))
            .toInt();
    };

    enum class Other { Save, Unpost };
    for (const Other other : {Other::Save, Other::Unpost}) {
        for (int round = 0; round < 4; ++round) {
            SCOPED_TRACE(round);
            // Both threads open their connections first, then wait here so the closing and the
            // other work start together, maximizing overlap.
            std::latch start(2);
            ClosingResult closed;
            bool otherLanded = false;
            QString otherMessage;
            std::thread closer([&] {
                DbConnection connection(QStringLiteral("closer"), m_books.settings(), settings);
                // this-> is needed because the local variable named closing hides the member
                // function.
                const Closing closing = this->closing(Year, 3, connection.db());
                start.arrive_and_wait();
                // Plain close(): March has no profit-and-loss to carry, so only the all-posted
                // check can stop it.
                closed = closing.close();
            });
            std::thread worker([&] {
                DbConnection connection(QStringLiteral("worker"), m_books.settings(), settings);
                start.arrive_and_wait();
                if (other == Other::Save) {
                    const VoucherService service(connection.db(),
                                                 {QStringLiteral("制单"), true, false, Year, 3});
                    Voucher voucher = service.ini_input_pz(QDate(Year, 3, 12), QDate(Year, 3, 12));
                    voucher.prefill(
                        {{QStringLiteral("1001"), QStringLiteral("收款"), yuan("5"), {}, {}},
                         {QStringLiteral("1122"), QStringLiteral("收款"), {}, yuan("5"), {}}});
                    const VoucherSaveResult saved = service.save_pz(voucher, {});
                    // A saved voucher is unposted, so if it landed first the closing must refuse
                    // March as not all posted.
                    otherLanded = saved.kind == VoucherSaveResult::Saved;
                    otherMessage = saved.check.message;
                } else {
                    const PostingResult result =
                        Posting(connection.db(), {QStringLiteral("记帐员"), Year, 3, Levels})
                            .unpost();
                    // An un-posting that lands first likewise leaves March with unposted lines.
                    otherLanded = result.kind == PostingResult::Done;
                    otherMessage = result.message;
                }
            });
            closer.join();
            worker.join();
            // Failed would mean a database error rather than a refusal; its detail is printed.
            ASSERT_NE(closed.kind, ClosingResult::Failed) << qPrintable(closed.detail);
            if (otherLanded) {
                EXPECT_EQ(closed.message, QStringLiteral("本月凭证没有全部登帐。    "));
                EXPECT_EQ(period(), (BooksMonth{Year, 3}));
            } else {
                EXPECT_EQ(closed.kind, ClosingResult::MonthClosed);
                EXPECT_EQ(otherMessage, other == Other::Save
                                            ? QStringLiteral("不能录入当前会计月份之前的凭证")
                                            : PostingMessages::PeriodChanged);
                EXPECT_EQ(period(), (BooksMonth{Year, 4}));
                // The closed month keeps exactly its posted voucher.
                EXPECT_EQ(postedLines(), 2);
                EXPECT_EQ(Sql::scalar(db(),
                                      QStringLiteral("select count(*) from account where "
                                                     "kjnf=? and kjyf=3"),
                                      {Year})
                              .toInt(),
                          2);
            }
            // Back to March with its one voucher posted.
            Sql::exec(db(), QStringLiteral("delete from account where pzbh<>1"));
            setPeriod(Year, 3);
            if (postedLines() == 0)
                post(3);
        }
    }
}
