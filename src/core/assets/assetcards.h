#pragma once

#include "core/assets/assetcard.h"
#include "core/common/result.h"
#include "core/rowset/rowset.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

// The fixed-asset cards (gdzc_kp): the list of the cards in use, the code proposal, the editor's
// live rate and amount, its checks and its save, and deletion.
namespace AssetCards {

// The editor fields a refusal puts the focus on.
enum class Field : quint8 {
    None,
    Code,
    Name,
    Category,
    Department,
    IncreaseMethod,
    UsageState,
    Value,
    Date,
    Method,
    SalvageRate,
    Life,
    Done,
    Account
};

struct Refused
{
    Field field = Field::None;
    QString message;
};

// The card columns as a select list, each name after `prefix` ("k."), and the card read back
// from a row of them starting at `first`: for queries that join the cards to other tables.
QString selectColumns(const QString &prefix = QString());
AssetCard fromRow(const QVariantList &row, int first = 0);

// The card of that code; nothing when there is none.
std::optional<AssetCard> find(const QSqlDatabase &db, const QString &gzbh); // throws DbError
// The cards in use in month `period` (not disposed before it), by code.
QList<AssetCard> inUse(const QSqlDatabase &db, int period);
// Every card, by code.
QList<AssetCard> all(const QSqlDatabase &db);

// A new card's values: zeros, no method, entered today.
AssetCard newCard(const QDate &today);
// The count of cards plus one, zero-padded to 4 characters; empty when a card has that code.
QString proposeCode(const QSqlDatabase &db);

// The editor's live recomputation after a change of a value or of the method: the rate and
// amount of `method`, except the units-of-workload method, which shows 0 and 0.
void recompute(AssetCard &card, const QString &method);

// Whether a depreciation row names the card: its values are then locked in the editor.
bool depreciated(const QSqlDatabase &db, const QString &gzbh);
inline const QString DepreciatedNotice = QStringLiteral("该资产已做过折旧，部分数据修改受限。   ");

// The editor's checks in their order. `oldCode` is the card's code when the editor opened, null
// in add mode.
std::optional<Refused> check(const QSqlDatabase &db, const AssetCard &card,
                             const QString &oldCode = QString());
// Checks and writes the card in one transaction, moving the depreciation, workload and reduction
// rows of a renamed card to the new code. Sets `rzyf` from `rq`.
Result<AssetCard> save(const QSqlDatabase &db, AssetCard card, const QString &oldCode = QString());

inline const QString RemoveQuestion = QStringLiteral("确实要删除吗?");
inline const QString RemoveCaption = QStringLiteral("确认信息");
Status checkRemove(const QSqlDatabase &db, const QString &gzbh);
Status remove(const QSqlDatabase &db, const QString &gzbh);

// The card list as the list screen shows and prints it (rpt45), for the cards in use in
// `period`.
RowSet listing(const QSqlDatabase &db, int period);
// One card with the names of its codes (rpt55).
RowSet cardSheet(const QSqlDatabase &db, const AssetCard &card);

} // namespace AssetCards
