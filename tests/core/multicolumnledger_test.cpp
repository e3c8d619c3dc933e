/*
 * Checks the multi-column ledger of an expense account: its definitions are validated, stored,
 * renamed and removed, and built ledgers spread each voucher's amounts over the chosen columns
 * with monthly and yearly totals. The fixture builds one account tree under 9601, stores a
 * definition for it, and flattens each built row into one text, so a whole ledger compares as a
 * list of strings. The same built ledger is then read back through its row set and its grid
 * columns, and the period checks of a run are tried last.
 */
#include "ledgerbooks.h"

#include "core/ledger/multicolumnledger.h"

using Balances::Side;
using MultiColumnLedger::Column;
using MultiColumnLedger::Definition;

// Every helper works on the books of the LedgerBooksTest base; expenses() must run before
// define(), because saving a definition for 9601 needs that account to exist, as the 9699 case
// below shows.
class MultiColumnLedgerTest : public LedgerBooksTest
{
protected:
    // An expense account 9601 with 管理 9601001 (and its 960100101), 差旅 9601002 and 其他
    // 9601003.
    void expenses()
    {
        account(QStringLiteral("9601"), Side::Debit, QStringLiteral("费用"));
        account(QStringLiteral("9601001"), Side::Debit, QStringLiteral("管理"));
        account(QStringLiteral("960100101"), Side::Debit, QStringLiteral("办公"));
        account(QStringLiteral("9601002"), Side::Debit, QStringLiteral("差旅"));
        // Only 9601003 is on the credit side, which is why automatic arrangement gives it a credit
        // column.
        account(QStringLiteral("9601003"), Side::Credit, QStringLiteral("其他"));
    }
    void define(const QString &name, const QList<Column> &columns)
    {
        // An empty third argument saves a new definition rather than replacing one, and the parent
        // account is always 9601 here.
        const Status saved =
            MultiColumnLedger::save(db(), {name, QStringLiteral("9601"), columns}, {});
        ASSERT_TRUE(saved.ok()) << saved.message().toStdString();
    }

    // One text per row: "summary debit/credit [d1 d2 ...] balance direction".
    QStringList ledger(const QString &name, int from, int to, bool unposted = true)
    {
        const Result<MultiColumnLedger::Ledger> built =
            MultiColumnLedger::build(db(), books(), {Year, from, to, unposted}, name);
        // A refusal comes back as a one-entry list holding the message, so period and name errors
        // compare the same way as whole ledgers.
        if (!built.ok())
            return {built.message()};
        QStringList texts;
        for (const MultiColumnLedger::Row &row : built->rows) {
            QStringList columns;
            for (const Money &value : row.columns)
                columns << value.toPlain();
            // Balance and direction are joined without a space, so 65 and 借 give "65借"; year-total
            // rows print no balance and no direction, so their text ends in the space before them.
            texts << QStringLiteral("%1 %2/%3 [%4] %5%6")
                         .arg(row.summary, row.debit.toPlain(), row.credit.toPlain(),
                              columns.join(' '),
                              row.kind == MultiColumnLedger::RowKind::YearTotal
                                  ? QString()
                                  : row.balance.toPlain(),
                              row.direction);
        }
        return texts;
    }
};

TEST_F(MultiColumnLedgerTest, DefinitionsAreCheckedStoredRenamedAndRemoved)
{
    expenses();
    // 自动编排 lists every account below, at every level, on its own side.
    const QList<Column> arranged = MultiColumnLedger::arrange(db(), QStringLiteral("9601"));
    QStringList texts;
    for (const Column &column : arranged)
        texts << column.code + column.caption + MultiColumnLedger::sideText(column.side);
    EXPECT_EQ(texts,
              QStringList({"9601001管理借", "960100101办公借", "9601002差旅借", "9601003其他贷"}));

    const Column travel{QStringLiteral("9601002"), QStringLiteral("差旅"), Side::Debit};
    struct Case
    {
        Definition definition;
        const char *message;
    };
    // The cases run in order against one database: the blank-padded name is the only one that
    // saves, stored trimmed as list() shows below, and that saved row is what turns the last case
    // into a duplicate.
    const Case cases[] = {
        {{"费用帐", "9601002", {travel}}, "9601002不是汇总科目!  "},
        {{"费用帐", "9699", {travel}}, "9699不是汇总科目!  "}, // no such account
        {{"  ", "9601", {travel}}, "多栏帐名称不能为空!  "},
        {{"费用帐", "9601", {}}, "栏目不能为空!  "},
        {{"费用帐", "9601", {travel, {"9602", "x", Side::Debit}}}, "栏目不是多栏帐下级科目!  "},
        {{" 费用帐 ", "9601", arranged}, ""},
        {{"费用帐", "9601", {travel}}, "多栏帐名称重复,请重新输入。  "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(MultiColumnLedger::save(db(), c.definition, {}).message(),
                  QString::fromUtf8(c.message));
    }
    ASSERT_EQ(MultiColumnLedger::list(db()).size(), 1);
    EXPECT_EQ(MultiColumnLedger::list(db()).at(0).name, QStringLiteral("费用帐"));
    std::optional<Definition> stored = MultiColumnLedger::load(db(), QStringLiteral("费用帐"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->account, QStringLiteral("9601"));
    ASSERT_EQ(stored->columns.size(), 4);
    EXPECT_EQ(stored->columns.at(3).side, Side::Credit);

    // Changing keeps the name free for itself and may rename; the old rows go.
    stored->name = QStringLiteral("费用多栏");
    stored->columns.removeAt(1);
    // The third argument names the definition being replaced, so saving under the new name deletes
    // the rows stored under the old one.
    EXPECT_TRUE(MultiColumnLedger::save(db(), *stored, QStringLiteral("费用帐")).ok());
    EXPECT_FALSE(MultiColumnLedger::load(db(), QStringLiteral("费用帐")));
    EXPECT_EQ(MultiColumnLedger::load(db(), QStringLiteral("费用多栏"))->columns.size(), 3);
    // Saving again under its own current name does not count as a duplicate.
    EXPECT_TRUE(MultiColumnLedger::save(db(), *stored, QStringLiteral("费用多栏")).ok());
    EXPECT_EQ(MultiColumnLedger::load(db(), QStringLiteral("费用多栏"))->columns.size(), 3);
    MultiColumnLedger::remove(db(), QStringLiteral("费用多栏"));
    EXPECT_TRUE(MultiColumnLedger::list(db()).isEmpty());
    // Building from a removed name reports that no ledger is chosen, in the helper's one-entry
    // form.
    EXPECT_EQ(ledger(QStringLiteral("费用多栏"), 1, 1), QStringList({"请选择多栏帐    "}));
}

TEST_F(MultiColumnLedgerTest, VouchersSpreadOverTheirColumns)
{
    expenses();
    // 管理 and its child 办公 both as columns, 差旅 on both sides, no column for 其他.
    define(QStringLiteral("费用"), {{"9601001", "管理", Side::Debit},
                                    {"960100101", "办公", Side::Debit},
                                    {"9601002", "差旅", Side::Debit},
                                    {"9601002", "差旅退", Side::Credit}});
    // The February opening works out as ncye 0 plus ljjf 5 plus jf1 100 minus df1 40, the 65 on
    // the opening row.
    yearRow(QStringLiteral("9601"), {{"ncye", "0"}, {"ljjf", "5"}, {"jf1", "100"}, {"df1", "40"}});
    yearRow(QStringLiteral("9601001"), {{"ljjf", "5"}, {"jf1", "60"}});
    yearRow(QStringLiteral("9601002"), {{"jf1", "40"}, {"df1", "40"}});
    // One voucher touching two sub-accounts: one row, both columns.
    line({.month = 2, .number = 1, .code = "960100101", .debit = "30"});
    line({.month = 2, .number = 1, .code = "9601002", .debit = "20"});
    line({.month = 2, .number = 1, .code = "1001", .credit = "50"}); // outside the ledger
    // A refund booked to travel: the credit column only.
    line({.month = 2, .number = 2, .code = "9601002", .credit = "8"});
    // A sub-account without a column: the totals and the balance only.
    line({.month = 3, .number = 1, .code = "9601003", .debit = "12", .posted = false});

    // February's year totals add the vouchers to ljjf and the earlier posted turnover: 5+100+50 =
    // 155 debit and 40+8 = 48 credit, with 管理 at 5+60+30 = 95 and 差旅 at 40+20 = 60. The unposted
    // March line raises the balance 107+12 = 119 without touching any column. Run on posted lines
    // only, March opens at 65 and its year totals show just the balance rows, 5+100 = 105 and 40.
    EXPECT_EQ(ledger(QStringLiteral("费用"), 2, 3),
              QStringList({
                  "期初余额 0/0 [0 0 0 0] 65借",
                  "摘要1-1 50/0 [30 30 20 0] 115借",
                  "摘要2-1 0/8 [0 0 0 8] 107借",
                  "本月合计 50/8 [30 30 20 8] 107借",
                  // the year totals start from the posted turnover before February, ljjf too
                  "本年累计 155/48 [95 30 60 48] ",
                  "摘要1-1 12/0 [0 0 0 0] 119借",
                  "本月合计 12/0 [0 0 0 0] 119借",
                  "本年累计 167/48 [95 30 60 48] ",
              }));
    // Posted lines only: February's lines were never posted into the balance rows.
    EXPECT_EQ(ledger(QStringLiteral("费用"), 3, 3, false),
              QStringList({"期初余额 0/0 [0 0 0 0] 65借", "本月合计 0/0 [0 0 0 0] 65借",
                           "本年累计 105/40 [65 0 40 40] "}));

    const Result<MultiColumnLedger::Ledger> built =
        MultiColumnLedger::build(db(), books(), {Year, 2, 3, true}, QStringLiteral("费用"));
    ASSERT_TRUE(built.ok());
    // The row set keeps twelve fixed columns ahead of d1 to d4, which follow the definition's
    // order, so index 15 is the fourth, credit column.
    const RowSet set = MultiColumnLedger::toRowSet(built.value());
    EXPECT_EQ(set.columnNames().mid(12), QStringList({"d1", "d2", "d3", "d4"}));
    EXPECT_EQ(set.columns().at(15).caption, QStringLiteral("差旅退"));
    EXPECT_TRUE(set.value(0, "jfje").isNull()); // zero on the opening row stays empty
    EXPECT_EQ(set.value(1, "d3").toString(), QStringLiteral("20.00"));
    EXPECT_EQ(set.value(1, "kmmc").toString(), QStringLiteral("费用"));
    // Row 4 is February's year-total row, dated on the last day of that month.
    EXPECT_EQ(set.value(4, "rq").toDate(), QDate(Year, 2, 28));

    // Grid: the debit columns, 借方合计, the credit column, 贷方合计.
    QStringList grid;
    for (const MultiColumnLedger::GridColumn &column :
         MultiColumnLedger::gridColumns(built.value()))
        grid << column.caption;
    EXPECT_EQ(grid, QStringList({"日期", "凭证号", "摘要", "管理", "办公", "差旅", "借方合计",
                                 "差旅退", "贷方合计", "方向", "余额"}));
    // With no debit column left, a single 借方 column stands in for the debit columns and their
    // total.
    MultiColumnLedger::Ledger onlyCredit = built.value();
    onlyCredit.definition.columns = {{"9601002", "差旅退", Side::Credit}};
    grid.clear();
    for (const MultiColumnLedger::GridColumn &column : MultiColumnLedger::gridColumns(onlyCredit))
        grid << column.caption;
    EXPECT_EQ(grid, QStringList(
                        {"日期", "凭证号", "摘要", "借方", "差旅退", "贷方合计", "方向", "余额"}));

    // The run's period checks.
    EXPECT_EQ(ledger(QStringLiteral("费用"), 4, 4), QStringList({"起始月份不能大于当前会计月份"}));
    // A start month after the end month is refused before anything is built, just as month 4 was
    // refused for lying past the current accounting month.
    EXPECT_EQ(ledger(QStringLiteral("费用"), 3, 2), QStringList({"起始月份不能大于终止月份"}));
}
