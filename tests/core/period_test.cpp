// Review, un-review and renumbering of a month's vouchers, alone and beside other workstations.

#include "testbooks.h"

#include "core/db/dbconnection.h"
#include "core/db/dberror.h"
#include "core/db/periodlock.h"
#include "core/db/sql.h"
#include "core/db/transaction.h"
#include "core/period/renumbering.h"
#include "core/period/review.h"
#include "core/voucher/voucherservice.h"

#include <gtest/gtest.h>

#include <QMap>
#include <QSet>

#include <atomic>
#include <thread>

namespace {

// The two accounts every test voucher uses, and the two makers.
const QString Cash = QStringLiteral("1001");
const QString Receivable = QStringLiteral("1122");
const QString Zhang = QStringLiteral("张三");
const QString Li = QStringLiteral("李四");

// An entry session for the maker in the current period 2024-05.
VoucherSession entrySession(const QString &maker)
{
    VoucherSession session;
    session.operatorName = maker;
    session.canEnterVouchers = true;
    session.curYear = 2024;
    session.curMonth = 5;
    return session;
}

// Review sessions open at 2024-03 and stand at 2024-05. The batch test shows that sameReviewer
// lets an operator review the vouchers they made.
ReviewSession reviewer(const QString &name, bool sameReviewer = false)
{
    ReviewSession session;
    session.operatorName = name;
    session.sameReviewer = sameReviewer;
    session.startYear = 2024;
    session.startMonth = 3;
    session.curYear = 2024;
    session.curMonth = 5;
    return session;
}

// Saves a two-line voucher (cash against receivables) under the number given; returns it.
int saveVoucher(const QSqlDatabase &db, int number, const QString &maker,
                const QString &summary = QStringLiteral("收款"), int month = 5)
{
    VoucherSession session = entrySession(maker);
    // The session's month follows the month argument, so April vouchers can be saved too.
    session.curMonth = month;
    VoucherService service(db, session);
    const QDate date(2024, month, 10);
    Voucher voucher = service.ini_input_pz(date, date);
    voucher.header.date = date;
    // The number is forced after the new voucher is started, so the tests control gaps and
    // collisions.
    voucher.header.number = number;
    const QList<std::pair<QString, bool>> sides = {{Cash, true}, {Receivable, false}};
    for (int i = 0; i < 2; ++i) {
        VoucherLine line = voucher.line(i);
        line.pzzy = summary;
        line.itembm = sides[i].first;
        (sides[i].second ? line.jfje : line.dfje) = *Money::parse(QStringLiteral("100"));
        voucher.setLine(i, line);
    }
    const VoucherSaveResult result = service.save_pz(voucher, {});
    EXPECT_TRUE(result.ok()) << qPrintable(result.check.message);
    return voucher.header.number;
}

} // namespace

// Each test opens its own set on one connection. Other workstations are played by further
// DbConnections on the same set.
class PeriodTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_set = m_books.createSet();
        m_conn = m_books.open(m_set.code);
    }

    QSqlDatabase db() const { return m_conn->db(); }

    // Voucher number -> the reviewer of each of its lines ("" when not reviewed).
    QMap<int, QStringList> reviewers(int month = 5) const
    {
        // Lines come ordered by pzfl, so each list follows line order; fhbz 1 marks a reviewed
        // line.
        QSqlQuery query = Sql::exec(db(),
                                    QStringLiteral("select pzbh,fhbz,fh from account where "
                                                   "kjnf=2024 and kjyf=? order by pzbh,pzfl"),
                                    {month});
        QMap<int, QStringList> result;
        while (query.next()) {
            const bool reviewed = query.value(1).toInt() == 1;
            result[query.value(0).toInt()].append(reviewed ? query.value(2).toString() : QString());
        }
        return result;
    }

    // The vouchers of May: number -> summary of its lines, in line order.
    QMap<int, QStringList> summaries() const
    {
        // Each entry is "pzfl:pzzy", so mid(2) gives the summary back.
        QSqlQuery query = Sql::exec(db(), QStringLiteral("select pzbh,pzfl,pzzy from account "
                                                         "where kjnf=2024 and kjyf=5 order by "
                                                         "pzbh,pzfl"));
        QMap<int, QStringList> result;
        while (query.next())
            result[query.value(0).toInt()].append(
                QStringLiteral("%1:%2").arg(query.value(1).toString(), query.value(2).toString()));
        return result;
    }

    TestBooks m_books;
    AccountSet m_set;
    std::unique_ptr<DbConnection> m_conn;
};

// Renumbering closes the gaps; every voucher keeps its lines and its cash-flow split, and a split
// left behind by a deleted voucher does not attach to the voucher moved onto its number.
TEST_F(PeriodTest, RenumberingClosesGapsAndSplitsFollowTheirVouchers)
{
    struct Case
    {
        QList<int> numbers;
        std::optional<int> gapAfter;
        QString question;
        int deleted; // a number without voucher, where a voucher may be moved to
    };
    // Trace of the first case: numbers 1, 2, 5, 7 have their first gap after 2. Renumbering moves
    // v5 to 3 and v7 to 4, and the split 'gone' left at 3 must not become v5's. With 3 and 4 the
    // gap is before the first voucher and is reported as after 0. The last two cases have no gap.
    const QList<Case> cases = {
        {{1, 2, 5, 7}, 2, QStringLiteral("第2号凭证后出现断号，确认重排凭证吗？"), 3},
        {{3, 4}, 0, QStringLiteral("第0号凭证后出现断号，确认重排凭证吗？"), 1},
        {{1, 2, 3}, std::nullopt, {}, 4},
        {{}, std::nullopt, {}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.numbers.size() << " vouchers");
        // Each case starts from an empty month and an empty worksheet.
        Sql::exec(db(), QStringLiteral("delete from account"));
        Sql::exec(db(), QStringLiteral("delete from xjll_workSheet"));
        // Each voucher's split has its own summary as bm, so after the move a split can be matched
        // to its voucher.
        for (const int number : c.numbers) {
            saveVoucher(db(), number, Zhang, QStringLiteral("v%1").arg(number));
            Sql::exec(db(),
                      QStringLiteral("insert into xjll_workSheet (kjnf,kjyf,pzbh,bm) values "
                                     "(2024,5,?,?)"),
                      {number, QStringLiteral("v%1").arg(number)});
        }
        // A split whose voucher was deleted, the opening values (number 0), another month.
        Sql::exec(db(),
                  QStringLiteral("insert into xjll_workSheet (kjnf,kjyf,pzbh,bm) values "
                                 "(2024,5,?,'gone'),(2024,5,0,'open'),(2024,4,5,'april')"),
                  {c.deleted});
        const Renumbering renumbering(db(), 2024, 5);
        EXPECT_EQ(renumbering.firstGap(), c.gapAfter);
        if (c.gapAfter) {
            EXPECT_EQ(Renumbering::question(*c.gapAfter), c.question);
        }

        const Result<int> moved = renumbering.renumber();
        QMap<int, QStringList> expected;
        // Splits of another month and of number 0 keep their places, and each voucher's split
        // follows it to its new number k. 'gone' has no entry, so it must have left the table.
        QStringList splits = {QStringLiteral("2024-4-5 april"), QStringLiteral("2024-5-0 open")};
        for (int k = 1; k <= c.numbers.size(); ++k) {
            const QString old = QStringLiteral("v%1").arg(c.numbers[k - 1]);
            expected[k] = QStringList{QStringLiteral("1:") + old, QStringLiteral("2:") + old};
            splits.append(QStringLiteral("2024-5-%1 %2").arg(k).arg(old));
        }
        // Without a gap renumber refuses with NoGap, and the expected maps go unused.
        if (!c.gapAfter) {
            EXPECT_EQ(moved.message(), RenumberMessages::NoGap);
            continue;
        }
        ASSERT_TRUE(moved.ok()) << qPrintable(moved.message());
        EXPECT_EQ(summaries(), expected);
        QSqlQuery rows = Sql::exec(db(), QStringLiteral("select kjnf,kjyf,pzbh,bm from "
                                                        "xjll_workSheet order by kjyf,pzbh"));
        QStringList stored;
        while (rows.next())
            stored.append(QStringLiteral("%1-%2-%3 %4")
                              .arg(rows.value(0).toString(), rows.value(1).toString(),
                                   rows.value(2).toString(), rows.value(3).toString()));
        EXPECT_EQ(stored, splits);
        // Asked again on the same object, firstGap sees the closed numbering.
        EXPECT_FALSE(renumbering.firstGap().has_value());
    }
}

// With the set forbidding it, the maker's own vouchers are left by a batch review and named
// afterwards; with the set allowing it they are reviewed like the others.
TEST_F(PeriodTest, BatchReviewLeavesTheReviewersOwnVouchersWhenTheSetForbidsIt)
{
    struct Case
    {
        bool sameReviewer;
        QMap<int, QStringList> reviewed;
        QStringList messages;
    };
    const QStringList none = {QString(), QString()};
    const QStringList byZhang = {Zhang, Zhang};
    // Zhang made vouchers 1 and 3, and Li made 2. When the set forbids it, only 2 is reviewed and
    // OwnVouchersLeft is reported; when it allows it, all three are reviewed.
    const QList<Case> cases = {
        {false, {{1, none}, {2, byZhang}, {3, none}}, {ReviewMessages::OwnVouchersLeft}},
        {true, {{1, byZhang}, {2, byZhang}, {3, byZhang}}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sameReviewer);
        Sql::exec(db(), QStringLiteral("delete from account"));
        saveVoucher(db(), 1, Zhang);
        saveVoucher(db(), 2, Li);
        saveVoucher(db(), 3, Zhang);
        const ReviewService service(db(), reviewer(Zhang, c.sameReviewer));
        const Result<BatchReviewOutcome> outcome =
            service.batchReview(service.readList(2024, 5, true), {});
        ASSERT_TRUE(outcome.ok()) << qPrintable(outcome.message());
        EXPECT_EQ(outcome->messages(), c.messages);
        EXPECT_EQ(reviewers(), c.reviewed);
    }
}

// The checks run over the whole list: a line is numbered across all vouchers listed, and the
// balance is the list's, so errors of two vouchers that cancel pass. A refusal reviews nothing.
TEST_F(PeriodTest, BatchReviewChecksTheWholeListFirst)
{
    struct Case
    {
        const char *change;
        QString refusal;
    };
    const QList<Case> cases = {
        {"update account set pzzy='' where pzbh=2 and pzfl=2",
         QStringLiteral("第4行 必须填写摘要")},
        {"update account set jfje=150 where pzbh=1 and pzfl=1",
         QStringLiteral("借方和贷方金额不平")},
        {"update account set jfje=case pzbh when 1 then 150 else 50 end where pzfl=1", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.change);
        Sql::exec(db(), QStringLiteral("delete from account"));
        saveVoucher(db(), 1, Li);
        saveVoucher(db(), 2, Li);
        Sql::exec(db(), QString::fromLatin1(c.change));
        const ReviewService service(db(), reviewer(Zhang));
        const Result<BatchReviewOutcome> outcome =
            service.batchReview(service.readList(2024, 5, false), {});
        EXPECT_EQ(outcome.message(), c.refusal);
        // A refusal reviews no line, and voucher 1 stays unreviewed.
        EXPECT_EQ(outcome.ok() ? outcome->reviewedLines : 0, c.refusal.isEmpty() ? 4 : 0);
        EXPECT_EQ(reviewers().value(1).value(0), c.refusal.isEmpty() ? Zhang : QString());
    }
}

TEST_F(PeriodTest, TheListShowsUnpostedLinesAndReviewedOnesStayAsTheyAre)
{
    saveVoucher(db(), 1, Li);
    saveVoucher(db(), 2, Li);
    saveVoucher(db(), 3, Li);
    // Voucher 1 is reviewed by 王五, and voucher 3 is reviewed and posted.
    Sql::exec(db(), QStringLiteral("update account set fhbz=1, fh='王五' where pzbh=1"));
    Sql::exec(db(), QStringLiteral("update account set fhbz=1, fh='王五', jzbz=1 where pzbh=3"));
    const ReviewService service(db(), reviewer(Zhang));

    // Only voucher 2's two lines are unreviewed.
    EXPECT_EQ(service.readList(2024, 5, true).lines.size(), 2);
    // The full list has every unposted line, four of vouchers 1 and 2, in voucher order.
    const ReviewList all = service.readList(2024, 5, false);
    ASSERT_EQ(all.lines.size(), 4);
    EXPECT_EQ(all.lines.first().pzbh, 1);
    const Result<BatchReviewOutcome> outcome = service.batchReview(all, {});
    ASSERT_TRUE(outcome.ok());
    // Only voucher 2's lines get reviewed; voucher 1 keeps 王五.
    EXPECT_EQ(outcome->reviewedLines, 2);
    const QStringList byWang = {QStringLiteral("王五"), QStringLiteral("王五")};
    EXPECT_EQ(reviewers(), (QMap<int, QStringList>{{1, byWang}, {2, {Zhang, Zhang}}, {3, byWang}}));

    // Read in pages, the list is the same; a batch review reads what is left first.
    ReviewList paged = service.startList(2024, 5, false);
    // Four lines in pages of 3: the first page leaves the list incomplete, the second completes
    // it, and its keys match the whole list's line by line.
    service.readMore(paged, 3);
    EXPECT_FALSE(paged.complete);
    service.readMore(paged, 3);
    EXPECT_TRUE(paged.complete);
    ASSERT_EQ(paged.lines.size(), all.lines.size());
    for (qsizetype i = 0; i < all.lines.size(); ++i)
        EXPECT_EQ(paged.lines[i].storedKey, all.lines[i].storedKey);
    // Voucher 2 is made unreviewed again and a list holding one read line is reviewed. Both of
    // voucher 2's lines are counted, so the rest was read before reviewing.
    Sql::exec(db(), QStringLiteral("update account set fhbz=0, fh='' where pzbh=2"));
    paged = service.startList(2024, 5, false);
    service.readMore(paged, 1);
    EXPECT_EQ(service.batchReview(paged, {})->reviewedLines, 2);

    // The start period 2024-03 is the lower bound; the month before it, even across the year end,
    // is refused.
    EXPECT_EQ(service.checkMonth(2024, 2).message(), ReviewMessages::BeforeStart);
    EXPECT_EQ(service.checkMonth(2023, 12).message(), ReviewMessages::BeforeStart);
    EXPECT_TRUE(service.checkMonth(2024, 3).ok());
    EXPECT_TRUE(service.checkMonth(2025, 1).ok()); // no upper bound
    // A batch review of such a month is refused the same way.
    EXPECT_EQ(service.batchReview(service.readList(2024, 2, false), {}).message(),
              ReviewMessages::BeforeStart);
}

// Between reading the list and reviewing it, another workstation deletes one voucher, changes
// another and posts a third: those three are left, the others reviewed.
TEST_F(PeriodTest, BatchReviewLeavesWhatAnotherWorkstationChangedMeanwhile)
{
    for (int n = 1; n <= 5; ++n)
        saveVoucher(db(), n, Li);
    // Voucher 4 is already reviewed but unposted, so the full list includes it. Its later posting
    // then counts as a change.
    Sql::exec(db(), QStringLiteral("update account set fhbz=1, fh='王五' where pzbh=4"));
    const ReviewService service(db(), reviewer(Zhang));
    const ReviewList shown = service.readList(2024, 5, false);

    // A second connection plays another workstation on the same set.
    DbConnection other(QStringLiteral("other-workstation"), m_books.settings(), m_set.code);
    VoucherService otherService(other.db(), entrySession(Li));
    // Elsewhere, voucher 2 is deleted, both summaries of voucher 3 are changed and saved, and
    // voucher 4 is posted.
    ASSERT_TRUE(otherService.deleteVoucher(otherService.ini_modified_pz({2024, 5, 2})).ok());
    Voucher changed = otherService.ini_modified_pz({2024, 5, 3});
    VoucherLine line = changed.line(0);
    line.pzzy = QStringLiteral("改过");
    changed.setLine(0, line);
    changed.setLine(1, [&] {
        VoucherLine second = changed.line(1);
        second.pzzy = QStringLiteral("改过");
        return second;
    }());
    ASSERT_TRUE(otherService.save_pz(changed, {}).ok());
    {
        // Posting, as every writer of a month's lines but deleting, takes the month's lock.
        Transaction posting(other.db());
        PeriodLock::take(other.db(), 2024, 5);
        Sql::exec(other.db(), QStringLiteral("update account set jzbz=1, jz='王五' where pzbh=4"));
        posting.commit();
    }

    const Result<BatchReviewOutcome> outcome = service.batchReview(shown, {});
    ASSERT_TRUE(outcome.ok()) << qPrintable(outcome.message());
    // Those three are reported and left, in number order. Only vouchers 1 and 5, four lines, are
    // reviewed; voucher 2 is gone and voucher 4 keeps 王五.
    EXPECT_EQ(outcome->changedVouchers, (QList<int>{2, 3, 4}));
    EXPECT_EQ(outcome->reviewedLines, 4);
    EXPECT_EQ(outcome->messages(),
              QStringList{ReviewMessages::ChangedVouchersLeft + QStringLiteral("2,3,4")});
    const QStringList none = {QString(), QString()};
    const QStringList byZhang = {Zhang, Zhang};
    const QStringList byWang = {QStringLiteral("王五"), QStringLiteral("王五")};
    EXPECT_EQ(reviewers(),
              (QMap<int, QStringList>{{1, byZhang}, {3, none}, {4, byWang}, {5, byZhang}}));
}

// A voucher deleted meanwhile, with nothing else written into the month, is found too.
TEST_F(PeriodTest, BatchReviewLeavesAVoucherDeletedMeanwhile)
{
    for (int n = 1; n <= 3; ++n)
        saveVoucher(db(), n, Li);
    const ReviewService service(db(), reviewer(Zhang));
    const ReviewList shown = service.readList(2024, 5, true);
    DbConnection other(QStringLiteral("other-workstation"), m_books.settings(), m_set.code);
    VoucherService otherService(other.db(), entrySession(Li));
    // Only a deletion happens elsewhere, with no line of the month written, yet the review still
    // catches it.
    ASSERT_TRUE(otherService.deleteVoucher(otherService.ini_modified_pz({2024, 5, 2})).ok());

    const Result<BatchReviewOutcome> outcome = service.batchReview(shown, {});
    ASSERT_TRUE(outcome.ok()) << qPrintable(outcome.message());
    EXPECT_EQ(outcome->changedVouchers, QList<int>{2});
    EXPECT_EQ(outcome->reviewedLines, 4);
    EXPECT_EQ(reviewers(), (QMap<int, QStringList>{{1, {Zhang, Zhang}}, {3, {Zhang, Zhang}}}));
}

// The single review of the entry screen refuses in its order, re-checks inside its transaction
// what another workstation did since the voucher was shown, and reviews every line.
TEST_F(PeriodTest, SingleReviewChecksInOrderAndRecheckesTheStoredVoucher)
{
    struct Case
    {
        const char *name;
        QString maker;
        std::function<void(Voucher &)> onScreen;
        // An empty string means nothing is run on the stored voucher.
        const char *elsewhere; // run on the stored voucher after it was shown
        QString refusal;
    };
    // Each case triggers one refusal. The first four come from the shown copy: posted, reviewed,
    // the reviewer's own voucher, and a missing summary on its second line. The next four come
    // from the stored voucher changing after it was shown, and any change or deletion is refused.
    // The last case changes nothing and reviews both lines.
    const QList<Case> cases = {
        {"posted", Li, [](Voucher &v) { v.loadedPosted = 1; }, "", ReviewMessages::Posted},
        {"reviewed", Li, [](Voucher &v) { v.loadedReviewed = 1; }, "", ReviewMessages::Reviewed},
        {"own", Zhang, [](Voucher &) {}, "", ReviewMessages::OwnVoucher},
        {"summary", Li,
         [](Voucher &v) {
             VoucherLine line = v.line(1);
             line.pzzy.clear();
             v.setLine(1, line);
         },
         "", QStringLiteral("第2行 必须填写摘要")},
        {"posted meanwhile", Li, [](Voucher &) {},
         "update account set fhbz=1, jzbz=1, fh='王五', jz='王五'", ReviewMessages::Posted},
        {"reviewed meanwhile", Li, [](Voucher &) {}, "update account set fhbz=1, fh='王五'",
         ReviewMessages::Reviewed},
        {"changed meanwhile", Li, [](Voucher &) {}, "update account set pzzy='改过'",
         ReviewMessages::ChangedElsewhere},
        {"deleted meanwhile", Li, [](Voucher &) {}, "delete from account",
         ReviewMessages::ChangedElsewhere},
        {"reviewed", Li, [](Voucher &) {}, "", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Sql::exec(db(), QStringLiteral("delete from account"));
        saveVoucher(db(), 1, c.maker);
        // Zhang's entry screen loads voucher 1 before anything changes elsewhere.
        Voucher shown = VoucherService(db(), entrySession(Zhang)).ini_modified_pz({2024, 5, 1});
        c.onScreen(shown);
        // Tests the first character, so an empty string runs nothing.
        if (*c.elsewhere)
            Sql::exec(db(), QString::fromUtf8(c.elsewhere));
        const Status status = ReviewService(db(), reviewer(Zhang)).reviewVoucher(shown, {});
        EXPECT_EQ(status.message(), c.refusal);
        // A refusal caused only on screen must leave the stored voucher unreviewed. After a change
        // elsewhere the stored state is the changed one and goes unchecked.
        if (c.refusal.isEmpty()) {
            EXPECT_EQ(reviewers(), (QMap<int, QStringList>{{1, {Zhang, Zhang}}}));
        } else if (!*c.elsewhere) {
            EXPECT_EQ(reviewers(), (QMap<int, QStringList>{{1, {QString(), QString()}}}));
        }
    }
}

// Un-review withdraws every reviewed, unposted line of the current period and nothing else.
TEST_F(PeriodTest, UnreviewWorksOnTheCurrentPeriodOnly)
{
    const ReviewService service(db(), reviewer(Zhang));
    // An empty month has nothing to un-review.
    EXPECT_EQ(service.unreview().message(), ReviewMessages::NothingToUnreview);

    // An April voucher reviewed by 王五 lies outside the current period 2024-05, so there is still
    // nothing.
    saveVoucher(db(), 1, Li, QStringLiteral("四月"), 4);
    Sql::exec(db(), QStringLiteral("update account set fhbz=1, fh='王五'"));
    EXPECT_EQ(service.unreview().message(), ReviewMessages::NothingToUnreview);

    saveVoucher(db(), 1, Li);
    saveVoucher(db(), 2, Li);
    saveVoucher(db(), 3, Li);
    // All three May vouchers are reviewed and voucher 3 is posted too. Un-review clears 1 and 2
    // and leaves the posted 3 and April as they are.
    Sql::exec(db(), QStringLiteral("update account set fhbz=1, fh='王五' where kjyf=5"));
    Sql::exec(db(), QStringLiteral("update account set jzbz=1 where kjyf=5 and pzbh=3"));
    ASSERT_TRUE(service.unreview().ok());
    const QStringList byWang = {QStringLiteral("王五"), QStringLiteral("王五")};
    const QStringList none = {QString(), QString()};
    EXPECT_EQ(reviewers(), (QMap<int, QStringList>{{1, none}, {2, none}, {3, byWang}}));
    EXPECT_EQ(reviewers(4), (QMap<int, QStringList>{{1, byWang}}));
    // A second un-review finds nothing left.
    EXPECT_EQ(service.unreview().message(), ReviewMessages::NothingToUnreview);
}

// A voucher shown on one workstation while another deletes the voucher before it and renumbers:
// its number now holds the next voucher, which neither deleting nor saving the stale copy may
// touch, though the two have as many lines.
TEST_F(PeriodTest, AVoucherShownBeforeRenumberingTouchesNoOtherVoucher)
{
    int number = 0;
    for (const char *summary : {"一", "二", "三"})
        saveVoucher(db(), ++number, Zhang, QString::fromUtf8(summary));
    const VoucherService service(db(), entrySession(Zhang));
    // The copy of voucher 2 is taken before voucher 1 is deleted and the month renumbered. Then 二
    // moves to 1 and 三 to 2, so the stale copy's number now holds 三, with as many lines.
    const Voucher shown = service.ini_modified_pz({2024, 5, 2});
    ASSERT_TRUE(service.deleteVoucher(service.ini_modified_pz({2024, 5, 1})).ok());
    ASSERT_TRUE(Renumbering(db(), 2024, 5).renumber().ok());

    EXPECT_EQ(service.deleteVoucher(shown).message(), VoucherMessages::ChangedElsewhere);
    Voucher edited = shown;
    VoucherLine line = edited.line(0);
    line.jfje = *Money::parse(QStringLiteral("60"));
    line.dfje = Money();
    edited.setLine(0, line);
    line = edited.line(1);
    line.dfje = *Money::parse(QStringLiteral("60"));
    edited.setLine(1, line);
    const VoucherSaveResult saved = service.save_pz(edited, {});
    EXPECT_EQ(saved.check.message, VoucherMessages::ChangedElsewhere);
    const QStringList two = {QStringLiteral("1:二"), QStringLiteral("2:二")};
    const QStringList three = {QStringLiteral("1:三"), QStringLiteral("2:三")};
    // Neither remaining voucher was touched.
    EXPECT_EQ(summaries(), (QMap<int, QStringList>{{1, two}, {2, three}}));
}

// One workstation deletes a voucher near the start of the month and renumbers, again and again,
// while others save new vouchers into it typing the numbers being handed out: nothing fails, no
// voucher takes another's number, and the month ends numbered 1..n.
TEST_F(PeriodTest, RenumberingWhileOthersSaveLeavesUniqueNumbers)
{
    // Forty old vouchers, numbered 1 to 40.
    for (int n = 1; n <= 40; ++n)
        saveVoucher(db(), n, Li, QStringLiteral("old-%1").arg(n));
    constexpr int Writers = 2;
    constexpr int PerWriter = 80;
    std::atomic<int> failures = 0;
    std::atomic<int> deleted = 0;
    std::atomic<bool> writing = true;
    std::vector<std::thread> writers;
    for (int w = 0; w < Writers; ++w) {
        // Each writer has its own connection and builds a new voucher service for every save.
        writers.emplace_back([&, w] {
            DbConnection connection(QStringLiteral("writer-%1").arg(w), m_books.settings(),
                                    m_set.code);
            for (int i = 0; i < PerWriter; ++i) {
                VoucherService service(connection.db(), entrySession(Li));
                Voucher voucher = service.ini_input_pz(QDate(2024, 5, 10), QDate(2024, 5, 10));
                // The numbers cycle through 1 to 4, the range the renumberer deletes from, so
                // writers type numbers being freed and handed out. Writer 1 at i = 0 types 2, for
                // example.
                voucher.header.number = 1 + (i + w) % 4; // the gap renumbering closes
                for (int row = 0; row < 2; ++row) {
                    VoucherLine line = voucher.line(row);
                    line.pzzy = QStringLiteral("w%1-%2").arg(w).arg(i);
                    line.itembm = row == 0 ? Cash : Receivable;
                    (row == 0 ? line.jfje : line.dfje) = *Money::parse(QStringLiteral("1"));
                    voucher.setLine(row, line);
                }
                if (!service.save_pz(voucher, {}).ok())
                    ++failures;
            }
        });
    }
    // Until the writers finish, the renumberer deletes voucher 1 + round % 4 when it has lines and
    // then renumbers. A DbError counts as a failure.
    std::thread renumberer([&] {
        DbConnection connection(QStringLiteral("renumberer"), m_books.settings(), m_set.code);
        VoucherService vouchers(connection.db(), entrySession(Li));
        for (int round = 0; writing; ++round) {
            try {
                const Voucher voucher = vouchers.ini_modified_pz({2024, 5, 1 + round % 4});
                if (voucher.lineCount() > 0 && vouchers.deleteVoucher(voucher).ok())
                    ++deleted;
                (void)Renumbering(connection.db(), 2024, 5).renumber();
            } catch (const DbError &) {
                ++failures;
            }
        }
    });
    for (std::thread &t : writers)
        t.join();
    // Set only after every writer has joined, so renumbering runs through all the writing.
    writing = false;
    renumberer.join();
    EXPECT_EQ(failures.load(), 0);
    (void)Renumbering(db(), 2024, 5).renumber();

    const QMap<int, QStringList> vouchers = summaries();
    // Every saved voucher survives and each deleted one is gone: 40 + 2 × 80 − deleted.
    const int count = 40 + Writers * PerWriter - deleted;
    ASSERT_EQ(vouchers.size(), count);
    // After the final renumber, the numbers run from 1 to count without gaps.
    EXPECT_EQ(vouchers.firstKey(), 1);
    EXPECT_EQ(vouchers.lastKey(), count);
    QSet<QString> seen;
    // Every voucher's summary is unique (old-n or wW-I). Two lines per number sharing one summary,
    // with no summary seen twice, means no save landed on another voucher's number.
    for (const QStringList &lines : vouchers) {
        ASSERT_EQ(lines.size(), 2);
        const QString summary = lines[0].mid(2);
        EXPECT_EQ(lines[1].mid(2), summary); // both lines of one voucher under one number
        EXPECT_FALSE(seen.contains(summary)) << qPrintable(summary);
        seen.insert(summary);
    }
}

// Another workstation deletes and posts vouchers while a batch review runs over a list read
// before: no voucher ends half reviewed, and none of those is reviewed.
TEST_F(PeriodTest, BatchReviewBesideDeletingAndPostingReviewsNoneOfThose)
{
    constexpr int Vouchers = 120;
    for (int n = 1; n <= Vouchers; ++n)
        saveVoucher(db(), n, Li);
    const ReviewService service(db(), reviewer(Zhang));
    // The list is read before the other workstation starts.
    const ReviewList shown = service.readList(2024, 5, true);
    std::atomic<bool> started = false;
    QSet<int> touched;
    // The other thread works on n = 2, 5, 8 … 119. It deletes even n, reviews odd n as 王五 and
    // posts them, but only while a voucher is unreviewed and unposted. touched records the
    // vouchers it actually changed.
    std::thread other([&] {
        DbConnection connection(QStringLiteral("other"), m_books.settings(), m_set.code);
        const QSqlDatabase otherDb = connection.db();
        started = true;
        // Deleting a voucher and posting it each check its flags and change it in one statement
        // of a transaction under the month's lock; a voucher reviewed first is left alone.
        for (int n = 2; n <= Vouchers; n += 3) {
            Transaction transaction(otherDb);
            PeriodLock::take(otherDb, 2024, 5);
            const QString change =
                n % 2 == 0 ? QStringLiteral("delete from account")
                           : QStringLiteral("update account set fhbz=1, fh='王五', jzbz=1");
            const int changed =
                Sql::exec(otherDb,
                          change
                              + QStringLiteral(" where kjnf=2024 and kjyf=5 and pzbh=? and "
                                               "fhbz=0 and jzbz=0"),
                          {n})
                    .numRowsAffected();
            transaction.commit();
            if (changed > 0)
                touched.insert(n);
        }
    });
    // Waits until the other thread has opened its connection, so the two runs overlap.
    while (!started)
        std::this_thread::yield();
    const Result<BatchReviewOutcome> outcome = service.batchReview(shown, {});
    // touched is read only after the join.
    other.join();
    ASSERT_TRUE(outcome.ok()) << qPrintable(outcome.message());

    int reviewedLines = 0;
    const QMap<int, QStringList> now = reviewers();
    // Both lines of each remaining voucher must share one reviewer. A voucher reviewed by Zhang
    // can be neither reported changed nor touched by the other thread.
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        EXPECT_EQ(it.value().size(), 2);
        EXPECT_EQ(it.value().value(0), it.value().value(1)) << "voucher " << it.key();
        if (it.value().value(0) == Zhang) {
            reviewedLines += 2;
            EXPECT_FALSE(outcome->changedVouchers.contains(it.key()));
            EXPECT_FALSE(touched.contains(it.key()));
        }
    }
    // reviewedLines must count exactly the lines now under Zhang.
    EXPECT_EQ(reviewedLines, outcome->reviewedLines);
    // Every voucher reported changed is one the other thread changed.
    for (const int n : outcome->changedVouchers)
        EXPECT_TRUE(touched.contains(n)) << n;
}
