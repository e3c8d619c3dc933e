#pragma once

#include "core/db/transaction.h"
#include "core/voucher/voucherservice.h"

#include <QHash>
#include <QList>
#include <QSet>

#include <memory>
#include <optional>

class BulkInsert;

// Saves new vouchers given one after another (an import) in one transaction: all of them or
// none. Each goes through the checks and the numbering of save_pz. Vouchers are checked and
// written a chunk at a time, so that memory stays flat however many there are; a refusal in any
// chunk rolls back the chunks written before it.
class VoucherImport
{
public:
    static constexpr int DefaultChunkLines = 20000;

    VoucherImport(const VoucherService &service, VoucherAsk ask,
                  int chunkLines = DefaultChunkLines);
    ~VoucherImport(); // rolls back unless finish() succeeded

    VoucherImport(const VoucherImport &) = delete;
    VoucherImport &operator=(const VoucherImport &) = delete;

    // Takes a new voucher; `tag` comes back with a refusal (the caller's place of it, such as a
    // line of a file). False once the import is refused: result() tells why, failedTag() and
    // failedVoucher() which voucher, as it was given.
    bool add(Voucher voucher, int tag);
    // Writes what is left and commits. False when refused.
    bool finish();

    const VoucherSaveResult &result() const { return m_result; }
    int failedTag() const { return m_failedTag; }
    const Voucher &failedVoucher() const { return m_failed; }
    qint64 voucherCount() const { return m_vouchers; }
    qint64 lineCount() const { return m_lines; }

    // Every voucher as written (stored, under its settled number) is appended here; for callers
    // that hold the vouchers anyway.
    void collectWritten(QList<Voucher> *written) { m_written = written; }

private:
    bool writeChunk();
    bool refuse(int index, const VoucherSaveResult &result);
    void lockMonths();
    int settle(const QDate &date, int requested);

    VoucherService m_service;
    VoucherAsk m_ask;
    int m_chunkLines;
    VoucherCheckCache m_checks;
    QList<Voucher> m_chunk;
    QList<int> m_tags;
    int m_chunkLineCount = 0;
    std::optional<Transaction> m_transaction;
    std::unique_ptr<BulkInsert> m_insert;
    // Per month locked (year * 12 + month): the numbers in use and the highest.
    QHash<int, QSet<int>> m_used;
    QHash<int, int> m_highest;
    VoucherSaveResult m_result;
    Voucher m_failed;
    int m_failedTag = -1;
    bool m_refused = false;
    qint64 m_vouchers = 0;
    qint64 m_lines = 0;
    QList<Voucher> *m_written = nullptr;
};
