#pragma once

#include "core/db/money.h"

#include <QDate>
#include <QString>

// One fixed-asset card (gdzc_kp). Rates are in millionths of a percent (see Rate); for the
// units-of-workload method `yjyf` is the expected total workload and `ytyf` the workload
// already depreciated.
struct AssetCard
{
    QString gzbh;
    QString gzmc;
    QString lbbm;
    QString ggxh;
    QString bmbm;
    QString zjbm;
    QString zkbm;
    Money gzyz;
    Money ljzj;
    QString cfwz;
    QDate rq;
    int rzyf = 0;
    QString zjff;
    qint64 yjczl = 0;
    int yjyf = 0;
    int ytyf = 0;
    qint64 yzjl = 0;
    Money yzje;
    QString dykm;
    int zxyf = 0;

    // Net value (当前净值).
    Money zcjz() const { return gzyz - ljzj; }
    // Expected net salvage value (预计净残值): the value times the salvage rate, to the cent.
    Money yjcz() const;

    bool operator==(const AssetCard &) const = default;
};

// Month numbers of the fixed-asset tables: year × 12 + month.
inline int monthNumber(int year, int month)
{
    return year * 12 + month;
}
inline int monthNumber(const QDate &date)
{
    return monthNumber(date.year(), date.month());
}
