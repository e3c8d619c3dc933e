#pragma once

#include "core/db/money.h"
#include "core/voucher/voucher.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

// The profit-and-loss carry-forward of a month: a voucher proposal that moves the closing
// balance of every profit-and-loss leaf account (category 5) to the current-year profit account.
// Nothing is stored here: the voucher screen is prefilled with the lines and the user saves them
// like any voucher; the "sys_jzsy" marker on the saved lines keeps a month to one transfer.
struct CarryForwardProposal
{
    enum Kind : quint8 { Proposed, NotAllPosted, AlreadyCarried, NothingToCarry, NoProfitAccount };
    Kind kind = Proposed;
    QString message;            // the refusal's text; empty for a proposal
    QString profitAccount;      // the account of the first line
    Money profit;               // revenues less expenses of the month's closing balances
    QList<GeneratedLine> lines; // the profit line first, then one line per account in code order
    bool ok() const { return kind == Proposed; }
};

namespace CarryForward {

inline const QString Origin = QStringLiteral("sys_jzsy");
inline const QString Summary = QStringLiteral("结转本年利润");

// The proposal for the month, from the posted balances at its end.
CarryForwardProposal propose(const QSqlDatabase &db, int year, int month); // throws DbError

// Among the accounts named 本年利润 and those coded 321 and 3131, the highest code in text order;
// empty when the chart holds none.
QString profitAccount(const QSqlDatabase &db); // throws DbError

} // namespace CarryForward

// The texts of the carry-forward window.
namespace CarryForwardMessages {
inline const QString NotAllPosted = QStringLiteral("凭证没有全部登帐。   ");
inline const QString AlreadyCarried = QStringLiteral("结转凭证已生成过，如有必要删除后再结转。");
inline const QString NothingToCarry = QStringLiteral("本月没有要结转的数据。    ");
// A proposal without a profit account would only fail the balance check when saved.
inline const QString NoProfitAccount = QStringLiteral(
    "没有找到本年利润科目（名称含“本年利润”或编码为321、3131），请先在科目表中设置。");
inline const QString LogText = QStringLiteral("进入结转损益");
inline const QString Title = QStringLiteral("结转损益科目");
} // namespace CarryForwardMessages
