#pragma once

#include "core/assets/assetcard.h"
#include "core/assets/depreciation.h"
#include "core/common/result.h"
#include "core/voucher/voucher.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

// The month's depreciation run, its reversal and the voucher proposal that charges the month's
// depreciation. A month is not depreciated, depreciated (rows of gdzc_zjlist with its month
// number) or followed by a depreciated later month.
namespace DepreciationRun {

inline const QString AlreadyRun = QStringLiteral("本月已经做过折旧。 ");
inline const QString LaterRun = QStringLiteral("本月以后的月份已经做过折旧。 ");
inline const QString ReverseLaterFirst = QStringLiteral("应该先反折旧本月以后月份所做的折旧。 ");
inline const QString NotRun = QStringLiteral("本月尚未做过折旧。 ");
inline const QString RunDone = QStringLiteral("折旧计算完毕！     ");
inline const QString RunFailed = QStringLiteral("折旧计算失败！     ");
inline const QString ReverseDone = QStringLiteral("反折旧计算完毕！     ");
inline const QString ReverseFailed = QStringLiteral("反折旧计算失败！     ");
inline const QString RunLog = QStringLiteral("进入月末折旧");
inline const QString ReverseLog = QStringLiteral("进入反折旧");

// The menu's checks, run again inside the run and the reversal.
Status canRun(const QSqlDatabase &db, int period);
Status canReverse(const QSqlDatabase &db, int period);
// Whether any depreciation row has a month number at or after `period`.
bool depreciatedFrom(const QSqlDatabase &db, int period);
bool depreciatedIn(const QSqlDatabase &db, int period);

// What the run knows of one card in the month.
struct CardMonth
{
    AssetCard card;
    bool depreciates = true;     // its usage state does not read "不计提折旧"
    std::optional<int> workload; // its workload of the month, if entered
};

// The month's rate, amount and the months (or workload) it uses up.
struct Settled
{
    qint64 rate = 0;
    Money amount;
    int step = 0; // added to ytyf when the amount is not 0
    bool operator==(const Settled &) const = default;
};

// The card's depreciation of month `period` after the run's cut-off rules: nothing in the month
// of entry, in a state that does not depreciate, at or below the salvage value, or with the life
// used up; never below the salvage value, and down to it in the last month (or with the last
// workload).
Settled settle(const CardMonth &month, int period);

struct RunSummary
{
    int rows = 0; // depreciation rows written, one per card in use
    Money total;  // the month's depreciation
};

// Depreciates the month: every card in use, entered in or before the month, gets a row, and the
// cards whose amount is not 0 advance. One transaction under the lock of the month: a second run
// of the same month, from another workstation too, is refused.
Result<RunSummary> run(const QSqlDatabase &db, int year, int month);
// Restores the cards from the month's rows and deletes the rows; returns how many.
Result<int> reverse(const QSqlDatabase &db, int year, int month);

} // namespace DepreciationRun

// The voucher that charges the month's depreciation: one credit to the accumulated-depreciation
// account for the total, one debit per depreciation account of the cards. Nothing is stored:
// the voucher screen is prefilled and the user saves it like any voucher.
namespace DepreciationVoucher {

inline const QString Origin = QStringLiteral("sys_jzzj");
inline const QString CreditSummary = QStringLiteral("折旧费用");
inline const QString DebitSummary = QStringLiteral("计提折旧费用");
inline const QString NotDepreciated = QStringLiteral("本月还没有折旧。   ");
inline const QString AlreadyMade = QStringLiteral("本月折旧凭证已生成过，如有必要删除后再做。");
inline const QString LogText = QStringLiteral("进入制作折旧凭证");

// The menu's checks.
Status canPropose(const QSqlDatabase &db, int year, int month);
// The account credited: the highest code among the accounts named 累计折旧 or coded 165 or
// 1502, else among those whose name holds 累计折旧; empty when the chart holds none.
QString accumulatedAccount(const QSqlDatabase &db);
// The lines; none when every amount of the month is 0.
QList<GeneratedLine> propose(const QSqlDatabase &db, int year, int month);

} // namespace DepreciationVoucher
