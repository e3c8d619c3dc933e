/*
 * Builds DetailLedger rows over accounts and lines made with the LedgerBooksTest helpers and
 * compares them as one text per row. The tests cover running balances, month and year totals, the
 * span of months asked for, unposted lines, and parent accounts holding their children's lines.
 * They also cover the journal view, which splits a simple voucher by its counter accounts. The
 * period and account-range checks that come before building are tested on their own.
 */
#include "ledgerbooks.h"

#include "core/ledger/detailledger.h"

using Balances::Side;

class DetailLedgerTest : public LedgerBooksTest
{
protected:
    // One text per row: "summary debit/credit balance direction", the counter account in front
    // of a line's summary when there is one.
    static QStringList render(const QList<DetailLedger::Row> &rows)
    {
        QStringList texts;
        for (const DetailLedger::Row &row : rows) {
            const QString label =
                row.counter.isEmpty() ? row.summary : row.counter + QLatin1Char(':') + row.summary;
            texts << QStringLiteral("%1 %2/%3 %4%5")
                         .arg(label, row.debit.toPlain(), row.credit.toPlain(),
                              row.kind == DetailLedger::RowKind::YearTotal ? QString()
                                                                           : row.balance.toPlain(),
                              row.direction);
        }
        return texts;
    }
    QStringList ledger(const QStringList &codes, DetailLedger::Request request)
    {
        // The year is always overwritten with the fixture's Year, so a request never has to set
        // it.
        request.year = Year;
        return render(DetailLedger::build(db(), books(), request, codes));
    }
};

TEST_F(DetailLedgerTest, RunningBalanceMonthAndYearTotals)
{
    account(QStringLiteral("9101"), Side::Debit);
    account(QStringLiteral("9201"), Side::Credit);
    yearRow(QStringLiteral("9101"), {{"ncye", "100"}, {"ljjf", "20"}, {"ljdf", "20"}});
    line({.number = 1, .code = "9101", .debit = "50"});
    line({.number = 2, .code = "9101", .credit = "150"});
    line({.number = 3, .code = "9201", .debit = "30"});
    // 9101 opens at 100 on the debit side, rises to 150 with the debit of 50 and falls to 0 with
    // the credit of 150. The year totals add the ljjf and ljdf of 20 to the month's 50 and 150.
    const QStringList expected = {
        "期初余额 0/0 100借",
        "摘要1-1 50/0 150借",
        "摘要2-1 0/150 0平",
        "本月合计 50/150 0平",
        "本年累计 70/170 ",
        // a credit account whose balance went to the other side keeps its own direction
        "期初余额 0/0 0平",
        "摘要3-1 30/0 -30贷",
        "本月合计 30/0 -30贷",
        "本年累计 30/0 ",
    };
    EXPECT_EQ(ledger({QStringLiteral("9101"), QStringLiteral("9201")}, {}), expected);
}

TEST_F(DetailLedgerTest, MonthsWithoutLinesAndAccountsWithoutActivity)
{
    account(QStringLiteral("9101"), Side::Debit);
    account(QStringLiteral("9102"), Side::Debit);
    account(QStringLiteral("9103"), Side::Debit);
    yearRow(QStringLiteral("9101"), {{"ncye", "10"}, {"jf1", "5"}});
    yearRow(QStringLiteral("9103"), {{"ncye", "0"}});
    line({.month = 3, .code = "9101", .debit = "7"});
    DetailLedger::Request span;
    span.fromMonth = 1;
    span.toMonth = 3;
    // The first month gets its totals even without lines; February gets nothing.
    EXPECT_EQ(ledger({QStringLiteral("9101")}, span),
              QStringList({"期初余额 0/0 10借", "本月合计 0/0 10借", "本年累计 0/0 ",
                           "摘要1-1 7/0 17借", "本月合计 7/0 17借", "本年累计 7/0 "}));
    // From February the opening includes January's posted 5.
    span.fromMonth = 2;
    // Starting in February, the opening is ncye 10 plus jf1 5 = 15, and the year total already
    // holds the 5.
    EXPECT_EQ(ledger({QStringLiteral("9101")}, span).mid(0, 3),
              QStringList({"期初余额 0/0 15借", "本月合计 0/0 15借", "本年累计 5/0 "}));

    span.showWithoutActivity = false;
    // 9102 has no year row and 9103 opens at zero with no lines, so both are dropped when accounts
    // without activity are hidden.
    EXPECT_EQ(ledger({QStringLiteral("9102"), QStringLiteral("9103")}, span), QStringList());
    EXPECT_EQ(ledger({QStringLiteral("9101")}, span).size(), 6);
    // The request is built positionally as year, fromMonth 2, toMonth 3 and two flags.
    const QList<DetailLedger::Row> rows =
        DetailLedger::build(db(), books(), {Year, 2, 3, true, false}, {QStringLiteral("9101")});
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_EQ(rows.at(0).date, QDate(Year, 2, 1));
    // The opening row is dated the first day of the span's first month, and February's total its
    // last day, the 28th.
    EXPECT_EQ(rows.at(1).date, QDate(Year, 2, 28));
}

TEST_F(DetailLedgerTest, UnpostedLinesAreLeftOutOnRequestAndParentsHoldTheirChildrensLines)
{
    account(QStringLiteral("9101"), Side::Debit);
    account(QStringLiteral("9101001"), Side::Debit);
    yearRow(QStringLiteral("9101"), {{"ncye", "1"}});
    line({.number = 1, .code = "9101001", .debit = "2"});
    line({.number = 2, .code = "9101001", .debit = "4", .posted = false});
    line({.number = 3, .code = "9102", .debit = "8"}); // next to the range, outside it
    const QStringList all = ledger({QStringLiteral("9101"), QStringLiteral("9101001")}, {});
    // The parent 9101 opens at 1 and collects its child's debits of 2 and 4, giving 3 and then 7.
    // The line on 9102 stays out.
    EXPECT_EQ(all.mid(0, 5), QStringList({"期初余额 0/0 1借", "摘要1-1 2/0 3借", "摘要2-1 4/0 7借",
                                          "本月合计 6/0 7借", "本年累计 6/0 "}));
    // The child's own section follows, opening at 0.
    EXPECT_EQ(all.mid(5, 3),
              QStringList({"期初余额 0/0 0平", "摘要1-1 2/0 2借", "摘要2-1 4/0 6借"}));
    DetailLedger::Request posted;
    posted.includeUnposted = false;
    EXPECT_EQ(
        ledger({QStringLiteral("9101")}, posted),
        QStringList({"期初余额 0/0 1借", "摘要1-1 2/0 3借", "本月合计 2/0 3借", "本年累计 2/0 "}));
}

// A receipt of 300 against sales 200 and tax 100 shows through its counter lines; cash on both
// sides of a voucher shows each cash line as it is.
TEST_F(DetailLedgerTest, JournalExpandsSimpleVouchersByTheirCounterAccounts)
{
    account(QStringLiteral("9001"), Side::Debit, QStringLiteral("现金"), true);
    account(QStringLiteral("9001001"), Side::Debit, QStringLiteral("备用金"), true);
    line({.number = 1, .code = "9001", .debit = "300", .counter = "9601"});
    line({.number = 1, .code = "9601", .credit = "200"});
    line({.number = 1, .code = "9602", .credit = "100"});
    line({.number = 2, .code = "9001", .debit = "80"});
    line({.number = 2, .code = "9001001", .credit = "80"});
    line({.number = 3, .code = "9001", .credit = "5"});
    line({.number = 3, .code = "9603", .credit = "-5"}); // same side as the cash line: complex
    DetailLedger::Request journal;
    journal.expandByCounterAccount = true;
    // Voucher 1 shows one row per counter line, 200 and 100, each labelled with its account.
    // Voucher 2 moves cash to the cash child 9001001, and both lines fall within 9001. Voucher 3's
    // two credits are on the same side, so its cash line stays whole. Totals are 380 debit and 85
    // credit, balance 295.
    EXPECT_EQ(ledger({QStringLiteral("9001")}, journal),
              QStringList({"期初余额 0/0 0平", "9601:摘要1-2 200/0 200借",
                           "9602:摘要1-3 100/0 300借", "摘要2-1 80/0 380借", "摘要2-2 0/80 300借",
                           "摘要3-1 0/5 295借", "本月合计 380/85 295借", "本年累计 380/85 "}));
    // Without expansion the receipt is one line with its own counter text.
    EXPECT_EQ(ledger({QStringLiteral("9001")}, {}).at(1),
              QStringLiteral("9601:摘要1-1 300/0 300借"));

    // Both accounts created with the last argument true are expected among the journal accounts,
    // the child matched by code and name.
    const QList<DetailLedger::Account> cash = DetailLedger::journalAccounts(db());
    ASSERT_GE(cash.size(), 2);
    EXPECT_TRUE(std::any_of(cash.cbegin(), cash.cend(), [](const DetailLedger::Account &a) {
        return a.code == QStringLiteral("9001001") && a.name == QStringLiteral("备用金");
    }));
}

TEST_F(DetailLedgerTest, ConditionsAreCheckedBeforeAnythingIsBuilt)
{
    OpenBooks opened = books();
    opened.startMonth = 2;
    // With startMonth 2, month 1 lies before the opening. Month 3 passing while month 4 fails
    // shows the fixture's current month is 3.
    EXPECT_EQ(DetailLedger::checkPeriod(opened, Year, 1).message(),
              QStringLiteral("起始月份不能小于开帐日期"));
    EXPECT_EQ(DetailLedger::checkPeriod(opened, Year, 4).message(),
              QStringLiteral("起始月份不能大于当前会计月份"));
    EXPECT_TRUE(DetailLedger::checkPeriod(opened, Year, 3));

    EXPECT_EQ(DetailLedger::accountsInRange(db(), {}, {}).message(),
              QStringLiteral("请选择科目范围    "));
    // A range whose start is above its end is refused before any account is read.
    EXPECT_EQ(
        DetailLedger::accountsInRange(db(), QStringLiteral("2"), QStringLiteral("1")).message(),
        QStringLiteral("选择科目范围应按从小到大的次序"));
    account(QStringLiteral("9901"), Side::Debit);
    account(QStringLiteral("9901001"), Side::Debit);
    // An empty upper bound reaches from 9901 upward. Exactly two accounts are found, and the child
    // comes second.
    const Result<QList<DetailLedger::Account>> upward =
        DetailLedger::accountsInRange(db(), QStringLiteral("9901"), {});
    ASSERT_TRUE(upward);
    ASSERT_EQ(upward->size(), 2);
    EXPECT_EQ(upward.value().at(1).code, QStringLiteral("9901001"));
}
