#pragma once

#include "core/common/result.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

// 重排凭证号: closes the gaps in the voucher numbers of one month by moving every voucher after
// a gap forward, keeping the order of the vouchers and of their lines. A voucher's cash-flow
// split (its xjll_workSheet rows) moves with it. Database failures are thrown as DbError.
class Renumbering
{
public:
    Renumbering(const QSqlDatabase &db, int year, int month);

    // The number after which the first gap lies (k - 1 for the first k-th number that is not
    // k; 0 when voucher 1 is missing); nothing when the month is numbered 1..n or empty.
    std::optional<int> firstGap() const;
    // The question asked before renumbering.
    static QString question(int gapAfter);

    // Renumbers in one transaction under the month's lock, on the numbers found there: a month
    // that meanwhile has no gap is refused with "没有发现本月凭证出现断号的现象，不需要重排凭证号。".
    // Returns how many vouchers moved.
    Result<int> renumber() const;

private:
    static std::optional<int> gapIn(const QList<int> &numbers);
    QList<int> numbers() const;

    QSqlDatabase m_db;
    int m_year;
    int m_month;
};

namespace RenumberMessages {
inline const QString NoGap = QStringLiteral("没有发现本月凭证出现断号的现象，不需要重排凭证号。");
inline const QString Done = QStringLiteral("重排凭证号完成。");
inline const QString LogText = QStringLiteral("重排凭证号");
} // namespace RenumberMessages
