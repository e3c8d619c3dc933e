#include "core/assets/depreciation.h"

#include "core/assets/rate.h"
#include "core/db/sql.h"

namespace {

__extension__ using Wide = __int128;

// num / den rounded to an integer, half away from zero; den > 0.
qint64 roundedQuotient(Wide num, Wide den)
{
    const Wide magnitude = num < 0 ? -num : num;
    const auto rounded = qint64((magnitude * 2 + den) / (den * 2));
    return num < 0 ? -rounded : rounded;
}

// The part of the value that is depreciated, 1 − yjczl / 100, as a fraction over this scale.
constexpr qint64 PercentScale = 100 * Rate::One;

Wide depreciable(const AssetCard &card)
{
    return Wide(PercentScale) - card.yjczl;
}

// r (a fraction, in millionths) as the rate in percent, in millionths.
qint64 percentOf(qint64 r)
{
    return r * 100;
}

} // namespace

bool DepreciationMethod::isKnown(const QString &name)
{
    return name == StraightLine || name == SumOfYears || name == DoubleDeclining
           || name == Workload;
}

Money AssetCard::yjcz() const
{
    return Money::fromCents(roundedQuotient(Wide(gzyz.cents()) * yjczl, PercentScale));
}

Depreciation CalcDepreciation(const AssetCard &card, const QString &method,
                              std::optional<int> workload)
{
    Depreciation result;
    if (card.yjyf <= 0)
        return result;
    const Wide value = card.gzyz.cents();
    const Wide life = card.yjyf;
    if (method == DepreciationMethod::StraightLine) {
        const qint64 r = roundedQuotient(depreciable(card) * Rate::One, PercentScale * life);
        result.amount = Money::fromCents(roundedQuotient(value * r, Rate::One));
        result.rate = percentOf(r);
    } else if (method == DepreciationMethod::SumOfYears) {
        // The months of life left at the start of the current year of life, over the sum of
        // the digits counted in months, yjyf × (yjyf + 12) / 2.
        const Wide remaining = card.yjyf - 12 * (card.ytyf / 12);
        const qint64 r = roundedQuotient(remaining * 2 * Rate::One, life * (life + 12));
        result.amount = Money::fromCents(
            roundedQuotient(value * depreciable(card) * r, Wide(PercentScale) * Rate::One));
        result.rate = percentOf(r);
    } else if (method == DepreciationMethod::DoubleDeclining) {
        const qint64 r = roundedQuotient(Wide(2) * Rate::One, life);
        result.amount = Money::fromCents(roundedQuotient(Wide(card.zcjz().cents()) * r, Rate::One));
        result.rate = percentOf(r);
    } else if (method == DepreciationMethod::Workload && workload) {
        result.amount = Money::fromCents(
            roundedQuotient(value * depreciable(card) * *workload, Wide(PercentScale) * life));
    }
    return result;
}

std::optional<int> monthWorkload(const QSqlDatabase &db, const QString &gzbh, int period)
{
    const QVariant gzl = Sql::scalar(
        db, QStringLiteral("select gzl from gdzc_gzl where yue=? and gzbh=?"), {period, gzbh});
    if (!gzl.isValid())
        return std::nullopt;
    return gzl.toInt();
}

Depreciation CalcDepreciation(const QSqlDatabase &db, const AssetCard &card, const QString &method,
                              int period)
{
    std::optional<int> workload;
    if (method == DepreciationMethod::Workload)
        workload = monthWorkload(db, card.gzbh, period);
    return CalcDepreciation(card, method, workload);
}
