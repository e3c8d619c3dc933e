#include "core/voucher/voucherimport.h"

#include "core/db/bulkinsert.h"
#include "core/db/dberror.h"
#include "core/db/periodlock.h"
#include "core/db/sqldialect.h"
#include "core/period/currentperiod.h"
#include "core/voucher/voucherrows.h"

#include <QMap>

#include <limits>

namespace {

// A refusal found while writing; it rolls the transaction back.
struct WriteRefusal
{
    VoucherCheck check;
};

// An import of this many lines or more refreshes the planner's statistics when it is done.
constexpr qint64 RefreshStatisticsLines = 10000;

int monthKey(const QDate &date)
{
    return date.year() * 12 + date.month();
}

} // namespace

VoucherImport::VoucherImport(const VoucherService &service, VoucherAsk ask, int chunkLines)
    : m_service(service)
    , m_ask(std::move(ask))
    , m_chunkLines(qMax(1, chunkLines))
{
    m_checks.leaves = VoucherService::chartLeaves(service.m_db);
}

VoucherImport::~VoucherImport() = default;

bool VoucherImport::add(Voucher voucher, int tag)
{
    if (m_refused)
        return false;
    m_chunkLineCount += voucher.lineCount();
    m_chunk.append(std::move(voucher));
    m_tags.append(tag);
    return m_chunkLineCount < m_chunkLines || writeChunk();
}

bool VoucherImport::finish()
{
    if (m_refused || !writeChunk())
        return false;
    try {
        if (m_transaction)
            m_transaction->commit();
        m_transaction.reset();
    } catch (const DbError &error) {
        VoucherSaveResult failed;
        failed.kind = VoucherSaveResult::Failed;
        failed.check = VoucherCheck::refuse(error.message());
        return refuse(int(m_chunk.size()) - 1, failed);
    }
    if (m_lines >= RefreshStatisticsLines) {
        try {
            SqlDialect::of(m_service.m_db)
                .refreshStatistics(m_service.m_db, QStringLiteral("account"));
        } catch (const DbError &) {
            // The vouchers are in; the server refreshes its statistics itself before long.
        }
    }
    return true;
}

bool VoucherImport::refuse(int index, const VoucherSaveResult &result)
{
    m_refused = true;
    m_result = result;
    if (index >= 0 && index < m_chunk.size()) {
        m_failed = m_chunk.at(index);
        m_failedTag = m_tags.at(index);
    }
    m_insert.reset(); // ends a COPY in progress before the rollback
    m_transaction.reset();
    return false;
}

// Months are locked in ascending order within a chunk, and each once: the numbers in use are
// read under the lock.
void VoucherImport::lockMonths()
{
    QMap<int, QDate> months;
    for (const Voucher &voucher : std::as_const(m_chunk)) {
        const QDate &date = voucher.header.date;
        if (voucher.lineCount() > 0 && !m_used.contains(monthKey(date)))
            months.insert(monthKey(date), date);
    }
    for (const QDate &date : std::as_const(months)) {
        PeriodLock::take(m_service.m_db, date.year(), date.month());
        QSet<int> &numbers = m_used[monthKey(date)];
        int &top = m_highest[monthKey(date)];
        for (const int number : m_service.numbersOf(date.year(), date.month())) {
            numbers.insert(number);
            top = qMax(top, number);
        }
    }
}

// A free requested number stays; a used one, or 0, becomes the month's highest + 1.
int VoucherImport::settle(const QDate &date, int requested)
{
    QSet<int> &numbers = m_used[monthKey(date)];
    int &top = m_highest[monthKey(date)];
    const int number = requested != 0 && !numbers.contains(requested) ? requested : top + 1;
    numbers.insert(number);
    top = qMax(top, number);
    return number;
}

// Checks every voucher of the chunk, then writes them; the chunk is empty afterwards.
bool VoucherImport::writeChunk()
{
    QList<VoucherCheck> checks;
    checks.reserve(m_chunk.size());
    for (int i = 0; i < m_chunk.size(); ++i) {
        VoucherSaveResult one;
        checks.append(m_service.prepare(m_chunk[i], m_ask, &one, &m_checks));
        if (one.kind == VoucherSaveResult::Refused)
            return refuse(i, one);
    }
    int current = 0;
    try {
        if (!m_transaction) {
            m_transaction.emplace(m_service.m_db);
            m_insert = BulkInsert::into(m_service.m_db, QStringLiteral("account"),
                                        VoucherRows::Columns.split(u','));
        }
        lockMonths();
        // A closing of a month commits under its lock, now held: the period read now is the one
        // the vouchers land in, whatever the checks before the transaction saw.
        const BooksMonth period = ReadBooksPeriods(m_service.m_db).current;
        for (; current < m_chunk.size(); ++current) {
            Voucher voucher = m_chunk.at(current);
            if (voucher.lineCount() == 0) {
                if (m_written)
                    m_written->append(voucher);
                continue;
            }
            const QDate &date = voucher.header.date;
            if (BooksMonth{date.year(), date.month()} < period)
                throw WriteRefusal{
                    VoucherCheck::refuse(VoucherMessages::BeforePeriod, VoucherField::Date)};
            voucher.header.number = settle(voucher.header.date, voucher.header.number);
            if (voucher.header.number > 9999)
                throw WriteRefusal{
                    VoucherCheck::refuse(VoucherMessages::NumberUsed, VoucherField::Number)};
            m_service.input_save_pz(voucher, checks.at(current));
            for (const VoucherLine &line : voucher.lines())
                m_insert->add(VoucherRows::values(line));
            ++m_vouchers;
            m_lines += voucher.lineCount();
            if (m_written) {
                m_service.finishSave(voucher);
                m_written->append(voucher);
            }
        }
        m_insert->flush();
    } catch (const WriteRefusal &refusal) {
        VoucherSaveResult refused;
        refused.kind = VoucherSaveResult::Refused;
        refused.check = refusal.check;
        return refuse(current, refused);
    } catch (const DbError &error) {
        VoucherSaveResult failed;
        failed.kind = VoucherSaveResult::Failed;
        failed.check = VoucherCheck::refuse(error.message());
        return refuse(qMin(current, int(m_chunk.size()) - 1), failed);
    }
    m_chunk.clear();
    m_tags.clear();
    m_chunkLineCount = 0;
    return true;
}

// Beside VoucherImport, which it runs with one chunk for all the vouchers.
VoucherSaveResult VoucherService::saveAll(QList<Voucher> &vouchers, const VoucherAsk &ask,
                                          int *failedIndex) const
{
    QList<Voucher> written;
    VoucherImport import(*this, ask, std::numeric_limits<int>::max());
    import.collectWritten(&written);
    for (int i = 0; i < vouchers.size(); ++i) {
        if (!import.add(vouchers.at(i), i))
            break;
    }
    if (!import.finish()) {
        if (failedIndex)
            *failedIndex = import.failedTag();
        return import.result();
    }
    vouchers = written;
    return {};
}
