// The ledgers agree with each other on posted books: random vouchers over the template's chart,
// reviewed and posted month by month, then for every account and month the trial balance's
// closing, the detail ledger's last running balance and the general ledger's closing are the
// same, and the trial balance's totals balance debit against credit.

#include "ledgerbooks.h"

#include "core/db/transaction.h"
#include "core/ledger/detailledger.h"
#include "core/ledger/generalledger.h"
#include "core/ledger/trialbalance.h"
#include "core/period/bookscheck.h"
#include "core/period/posting.h"

#include <QRandomGenerator>

namespace {

constexpr int Months = 3;

} // namespace

class LedgerCrossCheckTest : public LedgerBooksTest
{
protected:
    void SetUp() override
    {
        LedgerBooksTest::SetUp();
        // The template's balance rows serve the year of these books.
        Sql::exec(db(), QStringLiteral("update account_ye set kjnf=?"), {Year});
    }

    QStringList leaves() const
    {
        QStringList codes;
        QSqlQuery query = Sql::exec(db(), QStringLiteral("select itembm from iteminfo"));
        while (query.next())
            codes << query.value(0).toString();
        std::sort(codes.begin(), codes.end());
        QStringList found;
        for (qsizetype i = 0; i < codes.size(); ++i) {
            if (i + 1 == codes.size() || !codes.at(i + 1).startsWith(codes.at(i)))
                found << codes.at(i);
        }
        return found;
    }

    // Balanced vouchers of two to six lines on random leaves, all reviewed.
    void storeRandomVouchers(int month, int vouchers, QRandomGenerator &random)
    {
        const QStringList codes = leaves();
        Transaction transaction(db());
        for (int number = 1; number <= vouchers; ++number) {
            const int debits = 1 + int(random.bounded(3));
            qint64 total = 0;
            for (int i = 0; i < debits; ++i) {
                const qint64 cents = 1 + random.bounded(10'000'000);
                total += cents;
                const QByteArray amount = Money::fromCents(cents).toFixed().toLatin1();
                line({.month = month,
                      .number = number,
                      .code = codes.at(random.bounded(codes.size())),
                      .debit = amount.constData(),
                      .posted = false});
            }
            const QByteArray amount = Money::fromCents(total).toFixed().toLatin1();
            line({.month = month,
                  .number = number,
                  .code = codes.at(random.bounded(codes.size())),
                  .credit = amount.constData(),
                  .posted = false});
        }
        transaction.commit();
    }
};

TEST_F(LedgerCrossCheckTest, TrialBalanceDetailAndGeneralLedgersAgree)
{
    QRandomGenerator random(20301);
    const CodeLevels levels = CodeLevels::fromBooks(books());
    for (int month = 1; month <= Months; ++month) {
        storeRandomVouchers(month, 150, random);
        // Posting takes the current period only.
        Sql::exec(db(), QStringLiteral("update ztInfo set kjnf=?, kjyf=?"), {Year, month});
        const PostingResult posted =
            Posting(db(), {QStringLiteral("记帐员"), Year, month, levels}).post();
        ASSERT_EQ(posted.kind, PostingResult::Done) << qPrintable(posted.message);
    }
    const Result<QList<DetailLedger::Account>> accounts =
        DetailLedger::accountsInRange(db(), QStringLiteral("0"), QStringLiteral("9"));
    ASSERT_TRUE(accounts);
    QStringList codes;
    for (const DetailLedger::Account &account : accounts.value())
        codes << account.code;
    ASSERT_GT(codes.size(), 100);
    // The books' invariants hold of the posted random books.
    for (const BooksCheck::Violation &violation : BooksCheck::run(db(), books()))
        ADD_FAILURE() << qPrintable(violation.rule + u' ' + violation.where + u' '
                                    + violation.what);

    for (int month = 1; month <= Months; ++month) {
        SCOPED_TRACE(month);
        // The trial balance's closing: the balance stands on one side, the other holds zero.
        const Result<RowSet> trial = TrialBalance::build(db(), books(), Year, month, 6);
        ASSERT_TRUE(trial) << qPrintable(trial.message());
        QHash<QString, Money> closing;
        for (int row = 0; row < trial->rowCount(); ++row) {
            const auto amount = [&](const char *column) {
                return yuan(trial->value(row, QLatin1String(column)).toString().toLatin1());
            };
            closing.insert(trial->value(row, QStringLiteral("itembm")).toString(),
                           amount("qmjf") + amount("qmdf"));
            if (row == trial->rowCount() - 1) {
                EXPECT_EQ(amount("qcjf"), amount("qcdf"));
                EXPECT_EQ(amount("bqjf"), amount("bqdf"));
                EXPECT_EQ(amount("qmjf"), amount("qmdf"));
                EXPECT_EQ(amount("bnjf"), amount("bndf"));
                EXPECT_FALSE(amount("bqjf").isZero());
            }
        }

        // The detail ledger's last running balance of each account, posted lines only.
        QHash<QString, Money> detail;
        DetailLedger::Request request{Year, 1, month, false};
        for (const DetailLedger::Row &row : DetailLedger::build(db(), books(), request, codes)) {
            if (row.kind == DetailLedger::RowKind::MonthTotal)
                detail.insert(row.code, row.balance);
        }

        // The general ledger's balance at the end of the month.
        QHash<QString, Money> general;
        const Result<RowSet> generalRows =
            GeneralLedger::build(db(), books(), {Year, 1, month, {}, {}, 6});
        ASSERT_TRUE(generalRows) << qPrintable(generalRows.message());
        QString code;
        for (int row = 0; row < generalRows->rowCount(); ++row) {
            const QString summary = generalRows->value(row, QStringLiteral("pzzy")).toString();
            if (summary == QStringLiteral("期初余额"))
                code = generalRows->value(row, QStringLiteral("itembm")).toString();
            else if (summary == QStringLiteral("本月合计"))
                general.insert(
                    code,
                    yuan(generalRows->value(row, QStringLiteral("ye")).toString().toLatin1()));
        }

        int moved = 0;
        for (const QString &account : codes) {
            SCOPED_TRACE(account.toStdString());
            ASSERT_TRUE(closing.contains(account));
            EXPECT_EQ(detail.value(account), closing.value(account));
            EXPECT_EQ(general.value(account), closing.value(account));
            moved += closing.value(account).isZero() ? 0 : 1;
        }
        EXPECT_GT(moved, 50);
    }
}
