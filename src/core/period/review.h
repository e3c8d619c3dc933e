#pragma once

#include "core/common/result.h"
#include "core/rowset/rowset.h"
#include "core/voucher/voucher.h"
#include "core/voucher/voucherservice.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QSqlDatabase>

struct OpenBooks;
class VoucherLists;

// Who reviews, under which account-set rules; the screens and the command line fill it from
// AppContext after login.
struct ReviewSession
{
    QString operatorName;      // AppContext.OperatorName, stamped as reviewer (fh)
    bool sameReviewer = false; // AppContext.SameReviewer: the maker may review his own vouchers
    int startYear = 0;         // the opening period
    int startMonth = 0;
    int curYear = 0; // the current period
    int curMonth = 0;

    static ReviewSession fromBooks(const OpenBooks &books);
    static ReviewSession fromAppContext();
};

// The review list of one month as it was read: unposted lines in voucher and line order, only
// unreviewed ones or reviewed ones too.
// It may be read in pages, so that a screen shows the first lines of a busy month at once.
struct ReviewList
{
    int year = 0;
    int month = 0;
    bool onlyUnreviewed = false;
    QList<VoucherLine> lines;
    bool complete = false; // every page has been read
    // The month's lock count (pz_numbering.saves) before the first page was read.
    qint64 version = 0;

    // The lines from `first` on as the screen shows and prints them (template "rpt68"), kmmc
    // from `names`.
    RowSet rows(const VoucherLists &names, int first = 0) const;
};

// What a batch review did.
struct BatchReviewOutcome
{
    int reviewedLines = 0;
    // A line was left because its maker is the reviewer and the set forbids that.
    bool leftOwnVouchers = false;
    // Vouchers of the list that another workstation changed, deleted or posted after the list
    // was read; they are left as they are.
    QList<int> changedVouchers;

    // The messages to show afterwards, in order (none when everything listed was reviewed).
    QStringList messages() const;
};

// Review (复核) and un-review (反复核). Every write runs in one transaction that re-reads what it
// is about to change: a voucher changed, deleted or posted on another workstation since the
// user saw it is not reviewed. Database failures are thrown as DbError.
class ReviewService
{
public:
    ReviewService(const QSqlDatabase &db, ReviewSession session);

    const ReviewSession &session() const { return m_session; }

    // A month before the opening period is refused: "月份不能小于开帐日期".
    Status checkMonth(int year, int month) const;
    // The review list of a month (no check of the month: the screen checks it before).
    ReviewList readList(int year, int month, bool onlyUnreviewed) const;
    // The same in pages: an empty list, then up to `limit` further lines a call.
    ReviewList startList(int year, int month, bool onlyUnreviewed) const;
    void readMore(ReviewList &list, int limit) const;

    // 批量审核 over the list shown (read to its end first): the line checks over the whole list
    // (its balance included, lines numbered across the list), then every line not yet reviewed is
    // reviewed, except the reviewer's own when the set forbids it. A refusal reviews nothing.
    Result<BatchReviewOutcome> batchReview(ReviewList shown, const VoucherAsk &ask) const;

    // 复核 of one stored voucher as the entry screen shows it (unchanged since it was loaded):
    // posted, already reviewed, own voucher, line checks, in this order.
    Status reviewVoucher(const Voucher &shown, const VoucherAsk &ask) const;

    // 反复核: withdraws the review of every reviewed, unposted line of the current period.
    // Returns how many lines it un-reviewed; "反复核完成！   " is then to be shown.
    Result<int> unreview() const;

private:
    BatchReviewOutcome writeBatch(const ReviewList &shown) const;
    qint64 lockCount(int year, int month) const;
    QSet<int> changedSince(const ReviewList &shown,
                           const QMap<int, QList<VoucherLine>> &seen) const;

    QSqlDatabase m_db;
    ReviewSession m_session;
};

namespace ReviewMessages {
inline const QString BeforeStart = QStringLiteral("月份不能小于开帐日期");
inline const QString OwnVouchersLeft = QStringLiteral("制证、审核不能为同一个人！  ");
inline const QString SaveFirst = QStringLiteral("修改保存后再复核   ");
inline const QString Posted = QStringLiteral("该凭证已经登帐   ");
inline const QString Reviewed = QStringLiteral("该凭证已经复核过   ");
inline const QString OwnVoucher = QStringLiteral("复核、制单不能是同一个人   ");
inline const QString AskUnreview = QStringLiteral("确认进行反复核吗？  ");
inline const QString NothingToUnreview = QStringLiteral("如果凭证已登帐，请先进行反登帐操作！");
inline const QString UnreviewFailed = QStringLiteral("反复核失败！     ");
inline const QString UnreviewDone = QStringLiteral("反复核完成！   ");
// A voucher that another workstation changed, deleted or posted since it was shown.
inline const QString ChangedElsewhere =
    QStringLiteral("凭证已被其他工作站修改、删除或登帐，请重新打开后再复核");
inline const QString ChangedVouchersLeft =
    QStringLiteral("以下凭证已被其他工作站修改、删除或登帐，未复核：");
// The usage-log entries.
inline const QString LogEnter = QStringLiteral("进入复核凭证");
inline const QString LogUnreviewed = QStringLiteral("完成反复核");
} // namespace ReviewMessages
