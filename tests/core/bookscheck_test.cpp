// The books' invariants: clean books posted through the core pass, and each kind of damage a
// crash or a faulty writer could leave is named with the voucher or the account concerned.

#include "ledgerbooks.h"

#include "core/db/transaction.h"
#include "core/masterdata/accountcodes.h"
#include "core/period/bookscheck.h"
#include "core/period/posting.h"

namespace {

using Side = Balances::Side;

} // namespace

class BooksCheckTest : public LedgerBooksTest
{
protected:
    // Two months of two vouchers each over a debit parent with two leaves and a credit account,
    // reviewed and posted through the core.
    void SetUp() override
    {
        LedgerBooksTest::SetUp();
        // The template's balance rows serve the year of these books.
        Sql::exec(db(), QStringLiteral("update account_ye set kjnf=?"), {Year});
        account(QStringLiteral("9001"), Side::Debit);
        account(QStringLiteral("9001001"), Side::Debit);
        account(QStringLiteral("9001002"), Side::Debit);
        account(QStringLiteral("9101"), Side::Credit);
        for (int month = 1; month <= 2; ++month) {
            line({.month = month,
                  .number = 1,
                  .code = "9001001",
                  .debit = "100.10",
                  .posted = false});
            line(
                {.month = month, .number = 1, .code = "9101", .credit = "100.10", .posted = false});
            line(
                {.month = month, .number = 2, .code = "9001002", .debit = "0.05", .posted = false});
            line({.month = month, .number = 2, .code = "9001001", .debit = "7", .posted = false});
            line({.month = month, .number = 2, .code = "9101", .credit = "7.05", .posted = false});
            // Posting takes the current period only.
            Sql::exec(db(), QStringLiteral("update ztInfo set kjnf=?, kjyf=?"), {Year, month});
            const PostingResult posted = Posting(db(), {QStringLiteral("记帐员"), Year, month,
                                                        CodeLevels::fromBooks(books())})
                                             .post();
            ASSERT_EQ(posted.kind, PostingResult::Done) << qPrintable(posted.message);
        }
    }

    QStringList found()
    {
        QStringList names;
        for (const BooksCheck::Violation &violation : BooksCheck::run(db(), books()))
            names << violation.rule + QLatin1Char(' ') + violation.where;
        return names;
    }
};

TEST_F(BooksCheckTest, BooksPostedThroughTheCorePass)
{
    EXPECT_EQ(found(), QStringList());
}

TEST_F(BooksCheckTest, EachDamageIsNamedWhereItIs)
{
    struct Case
    {
        const char *damage;
        QVariantList values;
        QStringList expected;
    };
    const Case cases[] = {
        // A line's amount changed behind posting's back: the voucher no longer balances and the
        // balance rows no longer match the lines, on the leaf and on its parent.
        {"update account set jfje=7.01 where kjyf=2 and pzbh=2 and itembm='9001001'",
         {},
         {"voucher 2030-02 #2", "balance 9001 2030-02", "balance 9001001 2030-02"}},
        // A crash between the lines of one voucher: one line of it left unposted.
        {"update account set jzbz=0 where kjyf=1 and pzbh=1 and pzfl=2",
         {},
         {"posting 2030-01 #1", "posting 2030-01 #1", "balance 9101 2030-01", "period 2030-01"}},
        // The posting flag set without the poster's name.
        {"update account set jz=null where kjyf=1 and pzbh=2", {}, {"posting 2030-01 #2"}},
        // A parent's month column moved on its own: the trial balance of March opens and closes
        // with it too.
        {"update account_ye set jf2=jf2+0.01 where itembm='9001' and kjnf=?",
         {Year},
         {"balance 9001 2030-02", "trial 2030-03 qcjf/qcdf", "trial 2030-03 qmjf/qmdf"}},
        // A posted voucher of a closed month gone: the balance rows keep its figures, and the
        // month's numbers have a gap.
        {"delete from account where kjyf=1 and pzbh=1",
         {},
         {"balance 9001 2030-01", "balance 9001001 2030-01", "balance 9101 2030-01",
          "period 2030-01"}},
        // A line posted into a month the books have not reached.
        {"insert into account (kjnf,kjyf,pzbh,pzfl,itembm,jfje,dfje,jzbz,jz) values "
         "(?,4,1,1,'9101',0,0,1,'记帐员')",
         {Year},
         {"period 2030-04"}},
        // A balance row of a year the books have not reached.
        {"insert into account_ye (kjnf,itembm) values (?, '9001')", {Year + 1}, {"period 2031"}},
        // An opening that does not balance: the trial balance's opening and closing pairs.
        {"update account_ye set ncye=5 where itembm='9001' and kjnf=?",
         {Year},
         {"trial 2030-03 qcjf/qcdf", "trial 2030-03 qmjf/qmdf"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.damage);
        // The damage is undone when the guard goes.
        const Transaction damage(db());
        Sql::exec(db(), QString::fromUtf8(c.damage), c.values);
        QStringList names = found();
        names.sort();
        QStringList expected = c.expected;
        expected.sort();
        EXPECT_EQ(names, expected);
    }
}
