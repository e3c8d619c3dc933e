#include "core/period/review.h"

#include "core/context/appcontext.h"
#include "core/db/dberror.h"
#include "core/db/periodlock.h"
#include "core/db/sql.h"
#include "core/db/transaction.h"
#include "core/login/openbooks.h"
#include "core/voucher/voucherlists.h"

#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QSet>

#include <algorithm>
#include <limits>

namespace {

// Work that re-reads what it writes is tried again this often when a passing failure (a busy
// file, a serialisation failure) or a change made meanwhile gets in its way.
constexpr int ReviewAttempts = 5;
// Voucher-number ranges per update statement, well below either backend's parameter limit.
constexpr int RangesPerStatement = 200;

// The list's columns, and those that tell whether a line changed since it was shown.
const QString ListColumns =
    QStringLiteral("kjnf,kjyf,pzbh,pzfl,rq,itembm,pzzy,jfje,dfje,fhbz,jzbz,wbjf,hl,total,linecount,"
                   "zd,fh,jz,fjs,wbdf,bmbm,xmbm,dfkm,pzly");

// Thrown inside a review transaction when the rows it updated are not the rows it read: another
// workstation changed them in between. The transaction is rolled back and run again.
struct ChangedMeanwhile
{};

VoucherLine listLine(const QSqlQuery &query)
{
    VoucherLine line;
    line.kjnf = query.value(0).toInt();
    line.kjyf = query.value(1).toInt();
    line.pzbh = query.value(2).toInt();
    line.pzfl = query.value(3).toInt();
    line.rq = Sql::dateOf(query.value(4));
    line.itembm = query.value(5).toString();
    line.pzzy = query.value(6).toString();
    line.jfje = Money::fromSqlValue(query.value(7));
    line.dfje = Money::fromSqlValue(query.value(8));
    line.fhbz = query.value(9).toInt();
    line.jzbz = query.value(10).toInt();
    line.wbjf = Money::fromSqlValue(query.value(11));
    line.hl = query.value(12).toDouble();
    line.total = query.value(13).toDouble();
    line.linecount = query.value(14).toInt();
    line.zd = query.value(15).toString();
    line.fh = query.value(16).toString();
    line.jz = query.value(17).toString();
    line.fjs = query.value(18).toInt();
    line.wbdf = Money::fromSqlValue(query.value(19));
    line.bmbm = query.value(20).toString();
    line.xmbm = query.value(21).toString();
    line.dfkm = query.value(22).toString();
    line.pzly = query.value(23).toString();
    line.state = RowState::Unchanged;
    line.storedKey = std::array<int, 4>{line.kjnf, line.kjyf, line.pzbh, line.pzfl};
    return line;
}

// Whether a stored line still holds what the user saw.
bool sameLine(const VoucherLine &a, const VoucherLine &b)
{
    return a.pzfl == b.pzfl && a.rq == b.rq && a.itembm == b.itembm && a.pzzy == b.pzzy
           && a.jfje == b.jfje && a.dfje == b.dfje && a.wbjf == b.wbjf && a.wbdf == b.wbdf
           && a.hl == b.hl && a.bmbm == b.bmbm && a.xmbm == b.xmbm && a.zd == b.zd && a.fh == b.fh
           && a.jz == b.jz && a.fjs == b.fjs && a.fhbz == b.fhbz && a.jzbz == b.jzbz
           && a.dfkm == b.dfkm && a.pzly == b.pzly && a.linecount == b.linecount;
}

bool sameLines(const QList<VoucherLine> &a, const QList<VoucherLine> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!sameLine(a.at(i), b.at(i)))
            return false;
    }
    return true;
}

QMap<int, QList<VoucherLine>> byVoucher(const QList<VoucherLine> &lines)
{
    QMap<int, QList<VoucherLine>> vouchers;
    for (const VoucherLine &line : lines)
        vouchers[line.pzbh].append(line);
    return vouchers;
}

// Ascending numbers as runs of consecutive numbers: [first, last] pairs.
QList<std::pair<int, int>> runsOf(const QList<int> &numbers)
{
    QList<std::pair<int, int>> runs;
    for (const int number : numbers) {
        if (!runs.isEmpty() && runs.last().second + 1 == number)
            runs.last().second = number;
        else
            runs.append({number, number});
    }
    return runs;
}

bool mayRetry(const DbError &error, int attempt)
{
    return (error.isTransient() || error.isConflict()) && attempt < ReviewAttempts;
}

} // namespace

ReviewSession ReviewSession::fromBooks(const OpenBooks &books)
{
    ReviewSession session;
    session.operatorName = books.operatorName;
    session.sameReviewer = books.sameReviewer;
    session.startYear = books.startYear;
    session.startMonth = books.startMonth;
    session.curYear = books.curYear;
    session.curMonth = books.curMonth;
    return session;
}

ReviewSession ReviewSession::fromAppContext()
{
    ReviewSession session;
    session.operatorName = AppContext.OperatorName;
    session.sameReviewer = AppContext.SameReviewer != 0;
    session.startYear = AppContext.StartYear;
    session.startMonth = AppContext.StartMonth;
    session.curYear = AppContext.CurYear;
    session.curMonth = AppContext.CurMonth;
    return session;
}

RowSet ReviewList::rows(const VoucherLists &names, int first) const
{
    // The grid's columns first, in its order; the others for the print and scripts.
    // clang-format off
    const QList<RowSet::Column> columns = {
        {"rq", "日期"},       {"pzbh", "凭证号"},    {"itembm", "科目编码"},
        {"kmmc", "科目名称"}, {"pzzy", "摘要"},      {"fhbz", "审核"},
        {"jfje", "借方金额"}, {"dfje", "贷方金额"},  {"zd", "制单"},
        {"kjnf", {}},         {"kjyf", {}},          {"pzfl", {}},
        {"fh", {}},           {"jz", {}},            {"fjs", {}},
        {"jzbz", {}},         {"wbjf", {}},          {"hl", {}},
        {"total", {}},        {"linecount", {}},
    };
    // clang-format on
    RowSet set(columns);
    for (qsizetype i = first; i < lines.size(); ++i) {
        const VoucherLine &line = lines.at(i);
        set.appendRow({line.rq,
                       line.pzbh,
                       line.itembm,
                       names.accountName(line.itembm),
                       line.pzzy,
                       line.fhbz,
                       line.jfje.toFixed(),
                       line.dfje.toFixed(),
                       line.zd,
                       line.kjnf,
                       line.kjyf,
                       line.pzfl,
                       line.fh,
                       line.jz,
                       line.fjs,
                       line.jzbz,
                       line.wbjf.toFixed(),
                       line.hl,
                       line.total,
                       line.linecount});
    }
    return set;
}

QStringList BatchReviewOutcome::messages() const
{
    QStringList texts;
    if (!changedVouchers.isEmpty()) {
        QStringList numbers;
        for (const int number : changedVouchers)
            numbers.append(QString::number(number));
        texts.append(ReviewMessages::ChangedVouchersLeft + numbers.join(QLatin1Char(',')));
    }
    if (leftOwnVouchers)
        texts.append(ReviewMessages::OwnVouchersLeft);
    return texts;
}

ReviewService::ReviewService(const QSqlDatabase &db, ReviewSession session)
    : m_db(db)
    , m_session(std::move(session))
{}

Status ReviewService::checkMonth(int year, int month) const
{
    if (year < m_session.startYear || (year == m_session.startYear && month < m_session.startMonth))
        return Refusal{ReviewMessages::BeforeStart};
    return Done{};
}

ReviewList ReviewService::readList(int year, int month, bool onlyUnreviewed) const
{
    ReviewList list = startList(year, month, onlyUnreviewed);
    readMore(list, std::numeric_limits<int>::max());
    return list;
}

ReviewList ReviewService::startList(int year, int month, bool onlyUnreviewed) const
{
    ReviewList list;
    list.year = year;
    list.month = month;
    list.onlyUnreviewed = onlyUnreviewed;
    // Read before the lines: a change committed in between makes the list look older than it
    // is, never newer.
    list.version = lockCount(year, month);
    return list;
}

void ReviewService::readMore(ReviewList &list, int limit) const
{
    if (list.complete)
        return;
    const VoucherLine *last = list.lines.isEmpty() ? nullptr : &list.lines.last();
    QSqlQuery query = Sql::exec(
        m_db,
        QStringLiteral("select %1 from account where jzbz=0 and fhbz <= ? and kjnf=? and kjyf=? "
                       "and (pzbh>? or (pzbh=? and pzfl>?)) order by kjnf,kjyf,pzbh,pzfl limit ?")
            .arg(ListColumns),
        {list.onlyUnreviewed ? 0 : 1, list.year, list.month, last ? last->pzbh : -1,
         last ? last->pzbh : -1, last ? last->pzfl : -1, limit});
    int read = 0;
    while (query.next()) {
        list.lines.append(listLine(query));
        ++read;
    }
    list.complete = read < limit;
}

qint64 ReviewService::lockCount(int year, int month) const
{
    return Sql::scalar(m_db,
                       QStringLiteral("select saves from pz_numbering where kjnf=? and kjyf=?"),
                       {year, month})
        .toLongLong();
}

Result<BatchReviewOutcome> ReviewService::batchReview(ReviewList shown, const VoucherAsk &ask) const
{
    readMore(shown, std::numeric_limits<int>::max());
    if (Status month = checkMonth(shown.year, shown.month); !month)
        return Refusal{month.message()};
    // The checks and their line numbers are over the list as the user sees it.
    const VoucherCheck check = CheckVoucherLines(m_db, shown.lines, ask);
    if (!check.ok)
        return Refusal{check.message};
    if (shown.lines.isEmpty())
        return BatchReviewOutcome{};
    for (int attempt = 1;; ++attempt) {
        try {
            return writeBatch(shown);
        } catch (const ChangedMeanwhile &) {
            if (attempt >= ReviewAttempts)
                return Refusal{ReviewMessages::ChangedElsewhere};
        } catch (const DbError &error) {
            if (!mayRetry(error, attempt))
                throw;
        }
    }
}

// Inside one transaction under the month's lock: the vouchers that still hold what was shown
// are reviewed with a few set-based updates; the others are left and named.
BatchReviewOutcome ReviewService::writeBatch(const ReviewList &shown) const
{
    Transaction transaction(m_db);
    // Saving into the month and posting it wait until the review is written.
    PeriodLock::take(m_db, shown.year, shown.month);
    const QMap<int, QList<VoucherLine>> seen = byVoucher(shown.lines);
    const QSet<int> changed = changedSince(shown, seen);

    BatchReviewOutcome outcome;
    QList<int> numbers;
    for (auto it = seen.cbegin(); it != seen.cend(); ++it) {
        if (changed.contains(it.key())) {
            outcome.changedVouchers.append(it.key());
            continue;
        }
        int toReview = 0;
        for (const VoucherLine &line : it.value()) {
            if (line.fhbz == 1)
                continue;
            if (!m_session.sameReviewer && line.zd == m_session.operatorName) {
                outcome.leftOwnVouchers = true;
                continue;
            }
            ++toReview;
        }
        if (toReview > 0)
            numbers.append(it.key());
        outcome.reviewedLines += toReview;
    }

    QString statement = QStringLiteral("update account set fhbz=1, fh=? where kjnf=? and kjyf=? "
                                       "and fhbz<>1 and jzbz=0");
    if (!m_session.sameReviewer)
        statement += QStringLiteral(" and (zd is null or zd<>?)");
    const QList<std::pair<int, int>> runs = runsOf(numbers);
    int updated = 0;
    for (qsizetype first = 0; first < runs.size(); first += RangesPerStatement) {
        QVariantList values{m_session.operatorName, shown.year, shown.month};
        if (!m_session.sameReviewer)
            values.append(m_session.operatorName);
        QStringList ranges;
        for (qsizetype i = first; i < qMin(runs.size(), first + RangesPerStatement); ++i) {
            ranges.append(QStringLiteral("pzbh between ? and ?"));
            values << runs.at(i).first << runs.at(i).second;
        }
        updated += Sql::exec(m_db, statement + QStringLiteral(" and (%1)").arg(ranges.join(" or ")),
                             values)
                       .numRowsAffected();
    }
    // A workstation that moved a voucher out of the month did not wait for this month's lock.
    if (updated != outcome.reviewedLines)
        throw ChangedMeanwhile{};
    transaction.commit();
    return outcome;
}

// The vouchers of the list that changed since it was read. Every change to a month's lines takes
// the month's lock, and so counts in its lock count, except deleting a voucher (or moving one out
// of the month), which only removes lines: when the count moved by this transaction's own lock
// alone, the lines left per voucher tell every change. Otherwise the lines are compared.
QSet<int> ReviewService::changedSince(const ReviewList &shown,
                                      const QMap<int, QList<VoucherLine>> &seen) const
{
    QSet<int> changed;
    if (lockCount(shown.year, shown.month) == shown.version + 1) {
        QSqlQuery query = Sql::exec(m_db,
                                    QStringLiteral("select pzbh, count(*) from account where "
                                                   "jzbz=0 and fhbz <= ? and kjnf=? and kjyf=? "
                                                   "group by pzbh"),
                                    {shown.onlyUnreviewed ? 0 : 1, shown.year, shown.month});
        QHash<int, qsizetype> counts;
        while (query.next())
            counts.insert(query.value(0).toInt(), query.value(1).toLongLong());
        for (auto it = seen.cbegin(); it != seen.cend(); ++it) {
            if (counts.value(it.key()) != it.value().size())
                changed.insert(it.key());
        }
        return changed;
    }
    const QMap<int, QList<VoucherLine>> now =
        byVoucher(readList(shown.year, shown.month, shown.onlyUnreviewed).lines);
    for (auto it = seen.cbegin(); it != seen.cend(); ++it) {
        if (!sameLines(it.value(), now.value(it.key())))
            changed.insert(it.key());
    }
    return changed;
}

Status ReviewService::reviewVoucher(const Voucher &shown, const VoucherAsk &ask) const
{
    if (shown.lineCount() == 0)
        return Refusal{ReviewMessages::ChangedElsewhere};
    if (shown.loadedPosted == 1)
        return Refusal{ReviewMessages::Posted};
    if (shown.loadedReviewed == 1)
        return Refusal{ReviewMessages::Reviewed};
    if (!m_session.sameReviewer && shown.line(0).zd == m_session.operatorName)
        return Refusal{ReviewMessages::OwnVoucher};
    const VoucherCheck check = CheckVoucherLines(m_db, shown.lines(), ask);
    if (!check.ok)
        return Refusal{check.message};

    const VoucherKey key = shown.loadedKey;
    for (int attempt = 1;; ++attempt) {
        try {
            Transaction transaction(m_db);
            PeriodLock::take(m_db, key.year, key.month);
            const QList<VoucherLine> stored = VoucherService(m_db, {}).readLines(key);
            // What another workstation did since the voucher was shown, in the order of the
            // screen's own checks.
            const auto flagged = [&stored](int VoucherLine::*flag) {
                return std::any_of(stored.cbegin(), stored.cend(),
                                   [flag](const VoucherLine &line) { return line.*flag == 1; });
            };
            if (flagged(&VoucherLine::jzbz))
                return Refusal{ReviewMessages::Posted};
            if (flagged(&VoucherLine::fhbz))
                return Refusal{ReviewMessages::Reviewed};
            if (!sameLines(shown.lines(), stored))
                return Refusal{ReviewMessages::ChangedElsewhere};
            const int updated = Sql::exec(m_db,
                                          QStringLiteral("update account set fhbz=1, fh=? where "
                                                         "kjnf=? and kjyf=? and pzbh=? and "
                                                         "fhbz<>1 and jzbz=0"),
                                          {m_session.operatorName, key.year, key.month, key.number})
                                    .numRowsAffected();
            if (updated != stored.size())
                throw ChangedMeanwhile{};
            transaction.commit();
            return Done{};
        } catch (const ChangedMeanwhile &) {
            if (attempt >= ReviewAttempts)
                return Refusal{ReviewMessages::ChangedElsewhere};
        } catch (const DbError &error) {
            if (!mayRetry(error, attempt))
                throw;
        }
    }
}

Result<int> ReviewService::unreview() const
{
    const int year = m_session.curYear;
    const int month = m_session.curMonth;
    Transaction transaction(m_db);
    // Posting the month waits: a line is either un-reviewed here or posted there, never both.
    PeriodLock::take(m_db, year, month);
    const QVariant reviewed = Sql::scalar(
        m_db,
        QStringLiteral(
            "select count(*) from account where fhbz=1 and jzbz=0 and kjnf=? and kjyf=?"),
        {year, month});
    if (reviewed.isNull() || reviewed.toInt() == 0)
        return Refusal{ReviewMessages::NothingToUnreview};
    const int lines = Sql::exec(m_db,
                                QStringLiteral("update account set fhbz=0, fh='' where fhbz=1 and "
                                               "jzbz=0 and kjnf=? and kjyf=?"),
                                {year, month})
                          .numRowsAffected();
    transaction.commit();
    return lines;
}
