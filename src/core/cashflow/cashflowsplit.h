#pragma once

#include "core/common/result.h"
#include "core/db/money.h"
#include "core/voucher/voucher.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

struct OpenBooks;

// The split of a voucher's cash movement over the leaf cash-flow items, kept in xjll_workSheet
// under the voucher's year, month and number. A debit on a cash-flow account (iteminfo.xjll = 1)
// is cash coming in, a credit cash going out: the voucher's movement V = Σ(jfje − dfje) over
// those lines, and a split that matches it has W = Σ(lrje − lcje) = V. The cash flows of the
// year before the books were opened are split the same way under (opening year, 1, 0), the
// opening values, which are never tested against a voucher.
namespace CashFlowSplit {

struct Row
{
    QString bm;
    QString mc;
    Money lrje; // inflow
    Money lcje; // outflow
};

namespace Messages {
inline const QString OpeningNotNeeded = QStringLiteral("年初起用的帐套不用设置初值  ");
// Our own words for what the dialog never meets but a script or another workstation can cause.
QString voucherMissing(const VoucherKey &key); // "凭证不存在：2024年5月3号"
QString notLeaf(const QString &code);          // "只能拆分到明细现金流量项目：…"
QString negative(const QString &code);         // "流入、流出金额不能为负数：…"
inline const QString Duplicate = QStringLiteral("同一现金流量项目只能拆分一次：%1");
} // namespace Messages

// The identity the opening values are kept under, or the refusal for books opened in January.
Result<VoucherKey> openingKey(const OpenBooks &books);
inline bool isOpening(const VoucherKey &key)
{
    return key.number == 0;
}

// The split dialog's working list: one row per leaf item in code order, with the stored amounts
// of the split of `key` on the matching rows (stored rows of items that are no leaves any more
// are not shown).
QList<Row> workingList(const QSqlDatabase &db, const VoucherKey &key);
// The stored split of `key` with the items' names, by code (what the worksheet shows).
QList<Row> stored(const QSqlDatabase &db, const VoucherKey &key);

bool voucherExists(const QSqlDatabase &db, const VoucherKey &key);
// V: the voucher's cash movement.
Money voucherMovement(const QSqlDatabase &db, const VoucherKey &key);
// W: inflows less outflows.
Money splitMovement(const QList<Row> &rows);

// The balance test of a voucher's split; opening values are never tested.
struct Balance
{
    bool tested = false;
    Money voucher; // V
    Money split;   // W
    bool matches() const { return !tested || voucher == split; }
};
Balance balanceOf(const QSqlDatabase &db, const VoucherKey &key, const QList<Row> &rows);
// "凭证的借方、贷方差值为(V),与\n工作底稿的流入、流出差值(W)不等,是否继续?"
QString mismatchQuestion(Money voucher, Money split);

// What a stored split left behind: the rows written and the voucher's flag.
struct Outcome
{
    int rows = 0;
    int flag = 0;         // account.xjllcf of the voucher's lines
    bool matched = false; // V = W (always for the opening values)
};

// Replaces the split of `key` as a whole with the rows that carry an amount, and sets the
// voucher's flag (1 when rows are left or V = W), in one transaction. A mismatch is refused
// with the question unless `acceptMismatch`. Rows must name leaf items, once each, with amounts
// that are not negative and lie within the books' range; a voucher (number > 0) must exist.
Result<Outcome> save(const QSqlDatabase &db, const VoucherKey &key, const QList<Row> &rows,
                     bool acceptMismatch);

} // namespace CashFlowSplit
