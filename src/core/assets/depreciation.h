#pragma once

#include "core/assets/assetcard.h"

#include <QSqlDatabase>
#include <QString>

#include <optional>

// The four depreciation methods, by the names the cards store.
namespace DepreciationMethod {
inline const QString StraightLine = QStringLiteral("年平均折旧法");
inline const QString SumOfYears = QStringLiteral("年数总和法");
inline const QString DoubleDeclining = QStringLiteral("双倍余额递减法");
inline const QString Workload = QStringLiteral("工作量法");
bool isKnown(const QString &name);
} // namespace DepreciationMethod

// A monthly rate in millionths of a percent and the monthly amount.
struct Depreciation
{
    qint64 rate = 0;
    Money amount;
    bool operator==(const Depreciation &) const = default;
};

// The monthly rate and amount of a card by the method named. Rates are rounded to 6 decimals of
// the fraction and amounts to the cent, both exactly and half away from zero. Both are 0 for a
// name that is none of the four and for a life (or total workload) not above 0; the
// units-of-workload method needs the month's workload and gives 0 without one.
Depreciation CalcDepreciation(const AssetCard &card, const QString &method,
                              std::optional<int> workload = std::nullopt);
// The same with the card's workload of the month `period` read from gdzc_gzl.
Depreciation CalcDepreciation(const QSqlDatabase &db, const AssetCard &card, const QString &method,
                              int period); // throws DbError

// The month's workload of a card, if one was entered.
std::optional<int> monthWorkload(const QSqlDatabase &db, const QString &gzbh,
                                 int period); // throws DbError
