/*
 * Holds the voucher being entered: a buffer of lines in grid order, plus a separate list of stored
 * lines removed since the read. Every edit goes through setLine, insertLine or removeLine, so each
 * line's RowState and storedKey stay right, and hasLineChanges can tell from them alone whether a
 * save is needed. markAllStored and setStoredLines reset the buffer to the database's view.
 * SameStoredVoucher compares a fresh read with loadedLines.
 */
#include "core/voucher/voucher.h"

#include <algorithm>
#include <cmath>

void Voucher::setLine(int row, const VoucherLine &line)
{
    // Only the values are replaced: the stored key and state of the old line survive. Unchanged
    // becomes Changed, while an Inserted line stays Inserted.
    VoucherLine &target = m_lines[row];
    const RowState state = target.state;
    const auto storedKey = target.storedKey;
    target = line;
    target.storedKey = storedKey;
    target.state = state == RowState::Unchanged ? RowState::Changed : state;
}

void Voucher::setDisplayNames(int row, const QString &kmmc, const QString &bmmc,
                              const QString &xmmc)
{
    // Writes the fields directly instead of through setLine, so that filling names never marks a
    // line Changed.
    VoucherLine &target = m_lines[row];
    target.kmmc = kmmc;
    target.bmmc = bmmc;
    target.xmmc = xmmc;
}

int Voucher::appendLine()
{
    return insertLine(lineCount());
}

int Voucher::insertLine(int row)
{
    // A new line has no storedKey, so removing it later simply drops it.
    VoucherLine blank;
    blank.state = RowState::Inserted;
    m_lines.insert(row, blank);
    return row;
}

void Voucher::removeLine(int row)
{
    VoucherLine line = m_lines.takeAt(row);
    // Only lines read from the database need a delete, so unsaved lines vanish without a trace.
    if (line.isStored()) {
        line.state = RowState::Deleted;
        m_deleted.append(line);
        linesRemoved = true;
    }
}

void Voucher::clearLines()
{
    for (VoucherLine &line : m_lines) {
        if (line.isStored()) {
            line.state = RowState::Deleted;
            m_deleted.append(line);
        }
    }
    // Unlike removeLine, this leaves linesRemoved as it was.
    m_lines.clear();
}

bool Voucher::hasLineChanges() const
{
    if (!m_deleted.isEmpty())
        return true;
    for (const VoucherLine &line : m_lines) {
        if (line.state != RowState::Unchanged)
            return true;
    }
    return false;
}

void Voucher::swapSides(int row)
{
    VoucherLine line = m_lines.at(row);
    std::swap(line.jfje, line.dfje);
    setLine(row, line);
}

void Voucher::balanceRow(int row)
{
    VoucherLine line = m_lines.at(row);
    // Clearing first makes the totals below cover only the other lines.
    if (!line.jfje.isZero() || !line.dfje.isZero()) {
        line.jfje = Money();
        line.dfje = Money();
        setLine(row, line);
    }
    // Example: other debits 300 and credits 200 give 100, which goes on the credit side.
    const Money difference = debitTotal() - creditTotal();
    if (difference > Money())
        line.dfje = difference;
    else if (difference < Money())
        line.jfje = -difference;
    else
        return;
    setLine(row, line);
}

void Voucher::balanceSide(int row, bool debit)
{
    VoucherLine line = m_lines.at(row);
    // Takes this line's own amounts out of the totals. Example: total debits 100 with 30 on this
    // line, credits 150, debit side: jfje = 150 - 70 = 80.
    const Money otherDebits = debitTotal() - line.jfje;
    const Money otherCredits = creditTotal() - line.dfje;
    line.jfje = debit ? otherCredits - otherDebits : Money();
    line.dfje = debit ? Money() : otherDebits - otherCredits;
    // Calls setLine only on a real change, so an unchanged line keeps its state.
    if (line.jfje != m_lines.at(row).jfje || line.dfje != m_lines.at(row).dfje)
        setLine(row, line);
}

Money Voucher::debitTotal() const
{
    Money sum;
    for (const VoucherLine &line : m_lines)
        sum += line.jfje;
    return sum;
}

Money Voucher::creditTotal() const
{
    Money sum;
    for (const VoucherLine &line : m_lines)
        sum += line.dfje;
    return sum;
}

void Voucher::prefill(const QList<GeneratedLine> &lines)
{
    // Stored lines already in the buffer end up in deletedLines.
    clearLines();
    for (const GeneratedLine &generated : lines) {
        VoucherLine line;
        line.itembm = generated.itembm;
        line.pzzy = generated.pzzy;
        line.jfje = generated.jfje;
        line.dfje = generated.dfje;
        line.pzly = generated.pzly;
        line.state = RowState::Inserted;
        m_lines.append(line);
    }
}

int Voucher::findAccount(const QString &itembm) const
{
    for (int row = 0; row < lineCount(); ++row) {
        // An exact comparison; codes are not trimmed.
        if (m_lines.at(row).itembm == itembm)
            return row;
    }
    return -1;
}

void Voucher::markAllStored()
{
    m_deleted.clear();
    for (VoucherLine &line : m_lines) {
        line.state = RowState::Unchanged;
        // The key is taken from the values as saved, so a renumbered voucher is found under its
        // new key on the next save.
        line.storedKey = std::array<int, 4>{line.kjnf, line.kjyf, line.pzbh, line.pzfl};
    }
    loadedLines = m_lines;
}

void Voucher::setStoredLines(QList<VoucherLine> lines)
{
    m_lines = std::move(lines);
    markAllStored();
}

bool SameStoredVoucher(const QList<VoucherLine> &now, const QList<VoucherLine> &loaded)
{
    const auto same = [](const VoucherLine &a, const VoucherLine &b) {
        // The key columns kjnf, kjyf and pzbh are not compared; the caller reads `now` under that
        // key.
        return a.pzfl == b.pzfl && a.rq == b.rq && a.itembm == b.itembm && a.pzzy == b.pzzy
               && a.jfje == b.jfje && a.dfje == b.dfje && a.bmbm == b.bmbm && a.xmbm == b.xmbm
               && a.zd == b.zd;
    };
    // With both ranges given, lists of different lengths compare unequal.
    return std::equal(now.cbegin(), now.cend(), loaded.cbegin(), loaded.cend(), same);
}

Money VoucherLine::homeAmountOf(double rate, Money foreign)
{
    // Rounds half away from zero: rate 6.5 on 10.01 gives 6506.5 cents, which becomes 65.07.
    return Money::fromCents(std::llround(rate * double(foreign.cents())));
}
