/*
 * Reads, checks and writes the split of a voucher's cash movement over leaf cash-flow items in
 * xjll_workSheet. stored() reads the saved rows, and workingList() lays them over the current leaf
 * items for the dialog. balanceOf() compares the split's W with the voucher's V, which
 * voucherMovement() sums from the account lines on cash-flow items. save() first drops empty rows
 * and validates the rest. It then takes the month's lock, checks the voucher, deletes and
 * reinserts the rows, and sets account.xjllcf, all in one transaction. Opening values (number 0)
 * skip the voucher check, the balance test and the flag update.
 */
#include "core/cashflow/cashflowsplit.h"

#include "core/cashflow/cashflowcodes.h"
#include "core/db/periodlock.h"
#include "core/db/sql.h"
#include "core/db/sqldialect.h"
#include "core/db/transaction.h"
#include "core/login/openbooks.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

namespace CashFlowSplit {

QString Messages::voucherMissing(const VoucherKey &key)
{
    return QStringLiteral("凭证不存在：%1年%2月%3号").arg(key.year).arg(key.month).arg(key.number);
}

QString Messages::notLeaf(const QString &code)
{
    return QStringLiteral("只能拆分到明细现金流量项目：%1").arg(code);
}

QString Messages::negative(const QString &code)
{
    return QStringLiteral("流入、流出金额不能为负数：%1").arg(code);
}

Result<VoucherKey> openingKey(const OpenBooks &books)
{
    // Books opened in January have no earlier months to cover; otherwise books opened in month 4
    // of year Y keep their opening values under (Y, 1, 0).
    if (books.startMonth == 1)
        return Refusal{Messages::OpeningNotNeeded};
    return VoucherKey{books.startYear, 1, 0};
}

QList<Row> stored(const QSqlDatabase &db, const VoucherKey &key)
{
    // The left join keeps a stored row whose code is missing from xjll_code, with an empty name.
    QSqlQuery query = Sql::exec(db,
                                QStringLiteral("select w.bm, c.mc, w.lrje, w.lcje from "
                                               "xjll_workSheet w left join xjll_code c on "
                                               "c.bm=w.bm where w.kjnf=? and w.kjyf=? and "
                                               "w.pzbh=? order by w.bm"),
                                {key.year, key.month, key.number});
    QList<Row> rows;
    while (query.next())
        rows.append({query.value(0).toString(), query.value(1).toString(),
                     Money::fromSqlValue(query.value(2)), Money::fromSqlValue(query.value(3))});
    return rows;
}

QList<Row> workingList(const QSqlDatabase &db, const VoucherKey &key)
{
    QHash<QString, Row> saved;
    // Keyed by code, so if a code were stored twice the later row wins.
    for (const Row &row : stored(db, key))
        saved.insert(row.bm, row);
    QList<Row> rows;
    for (const CashFlowCodes::Item &item : CashFlowCodes::leaves(db)) {
        // A leaf with nothing stored gets a default Row, whose amounts are zero, as the
        // zero-started sum in splitMovement shows.
        const Row found = saved.value(item.bm);
        rows.append({item.bm, item.mc, found.lrje, found.lcje});
    }
    return rows;
}

bool voucherExists(const QSqlDatabase &db, const VoucherKey &key)
{
    // Any account line with this year, month and number makes the result valid; no line gives an
    // invalid variant and so false.
    return Sql::scalar(db,
                       QStringLiteral("select pzbh from account where kjnf=? and kjyf=? and "
                                      "pzbh=?"),
                       {key.year, key.month, key.number})
        .isValid();
}

Money voucherMovement(const QSqlDatabase &db, const VoucherKey &key)
{
    // Only lines whose item has xjll = 1 count: a 500.00 debit on cash and a 200.00 credit on cash
    // give V = 300.00.
    const QVariant cents = Sql::scalar(
        db,
        QStringLiteral("select %1 from account a join iteminfo i on i.itembm=a.itembm where "
                       "i.xjll=1 and a.kjnf=? and a.kjyf=? and a.pzbh=?")
            .arg(SqlDialect::of(db).sumCents(QStringLiteral("a.jfje-a.dfje"))),
        {key.year, key.month, key.number});
    return Money::fromCents(cents.toLongLong());
}

Money splitMovement(const QList<Row> &rows)
{
    Money sum;
    for (const Row &row : rows)
        sum += row.lrje - row.lcje;
    return sum;
}

Balance balanceOf(const QSqlDatabase &db, const VoucherKey &key, const QList<Row> &rows)
{
    Balance balance;
    balance.split = splitMovement(rows);
    // Opening values return with tested false, so matches() is true and the database is not read.
    if (isOpening(key))
        return balance;
    balance.tested = true;
    balance.voucher = voucherMovement(db, key);
    return balance;
}

QString mismatchQuestion(Money voucher, Money split)
{
    return QStringLiteral("凭证的借方、贷方差值为(") + voucher.toPlain() + QStringLiteral("),与")
           + u'\n' + QStringLiteral("工作底稿的流入、流出差值(") + split.toPlain()
           + QStringLiteral(")不等,是否继续?");
}

Result<Outcome> save(const QSqlDatabase &db, const VoucherKey &key, const QList<Row> &rows,
                     bool acceptMismatch)
{
    // The rows that carry an amount, checked before anything is written.
    QList<Row> kept;
    QSet<QString> seen;
    for (const Row &row : rows) {
        // Empty rows are dropped before any test, so a zero row never causes a refusal, even for a
        // repeated or non-leaf code.
        if (row.lrje.isZero() && row.lcje.isZero())
            continue;
        if (row.lrje.cents() < 0 || row.lcje.cents() < 0)
            return Refusal{Messages::negative(row.bm)};
        if (!Money::inRange(row.lrje) || !Money::inRange(row.lcje))
            return Refusal{Money::outOfRangeMessage()};
        // Duplicates are judged only among rows that carry an amount.
        if (seen.contains(row.bm))
            return Refusal{Messages::Duplicate.arg(row.bm)};
        seen.insert(row.bm);
        kept.append(row);
    }
    QSet<QString> leaves;
    for (const CashFlowCodes::Item &item : CashFlowCodes::leaves(db))
        leaves.insert(item.bm);
    for (const Row &row : kept) {
        if (!leaves.contains(row.bm)) {
            // A code that exists but has sub-items gets its own message, apart from a code that is
            // not there at all.
            return Refusal{CashFlowCodes::find(db, row.bm)
                               ? Messages::notLeaf(row.bm)
                               : CashFlowCodes::Messages::notFound(row.bm)};
        }
    }
    // Each amount may be in range while their sum is not, so W is checked on its own.
    if (!Money::inRange(splitMovement(kept)))
        return Refusal{Money::outOfRangeMessage()};

    // Every refusal below returns before commit(), so nothing written after this point is
    // committed.
    Transaction transaction(db);
    Outcome outcome;
    outcome.rows = int(kept.size());
    // Stays true for opening values, which are never tested.
    outcome.matched = true;
    if (!isOpening(key)) {
        // Deleting a voucher takes the month's lock too: the voucher found here stays until the
        // split is in, so no split outlives its voucher.
        PeriodLock::take(db, key.year, key.month);
        // Checked only after the lock is held.
        if (!voucherExists(db, key))
            return Refusal{Messages::voucherMissing(key)};
        const Balance balance = balanceOf(db, key, kept);
        outcome.matched = balance.matches();
        if (!outcome.matched && !acceptMismatch)
            return Refusal{mismatchQuestion(balance.voucher, balance.split)};
    }
    // || binds before ?:, so the flag is 1 when rows are kept or V = W. An accepted mismatch with
    // no rows, such as V = 300 and W = 0, gives 0.
    outcome.flag = outcome.rows > 0 || outcome.matched ? 1 : 0;
    // Delete then insert replaces the whole split, so an empty kept list leaves nothing stored.
    Sql::exec(db, QStringLiteral("delete from xjll_workSheet where kjnf=? and kjyf=? and pzbh=?"),
              {key.year, key.month, key.number});
    QList<QVariantList> values;
    for (const Row &row : kept)
        values.append({key.year, key.month, key.number, row.bm, row.lrje.toSqlValue(),
                       row.lcje.toSqlValue()});
    Sql::execBatch(db,
                   QStringLiteral("insert into xjll_workSheet (kjnf,kjyf,pzbh,bm,lrje,lcje) "
                                  "values (?,?,?,?,?,?)"),
                   values);
    // Opening values have no account lines to flag.
    if (!isOpening(key)) {
        Sql::exec(db,
                  QStringLiteral("update account set xjllcf=? where kjnf=? and kjyf=? and pzbh=?"),
                  {outcome.flag, key.year, key.month, key.number});
    }
    transaction.commit();
    return outcome;
}

} // namespace CashFlowSplit
