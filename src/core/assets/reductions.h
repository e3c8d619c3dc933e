#pragma once

#include "core/common/result.h"
#include "core/db/money.h"
#include "core/rowset/rowset.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

// Asset reductions (gdzc_jiansao): at most one per card; saving one sets the card's disposal
// month, deleting it puts the card back in use. A reduction is frozen once its month or a later
// one has been depreciated.
namespace AssetReductions {

struct Reduction
{
    QString gzbh;
    QDate rq;
    QString zjbm; // a method of decrease
    Money qlsr;   // clearance income
    Money qlfy;   // clearance cost
    QString bz;
    bool operator==(const Reduction &) const = default;
};

enum class Field : quint8 { None, Card, Date, Method, Amount, Remarks };

struct Refused
{
    Field field = Field::None;
    QString message;
};

inline const QString LogText = QStringLiteral("进入固资减少");
inline const QString RemoveQuestion = QStringLiteral("确实要删除吗?");

// Every reduction, in date order.
QList<Reduction> list(const QSqlDatabase &db);
std::optional<Reduction> find(const QSqlDatabase &db, const QString &gzbh);
// The list as the screen shows and prints it (rpt53).
RowSet listing(const QSqlDatabase &db);

// Whether the reduction may still be changed (修改) or deleted: refused once its month or a
// later one is depreciated.
Status canModify(const QSqlDatabase &db, const Reduction &reduction);
Status canRemove(const QSqlDatabase &db, const Reduction &reduction);

// The editor's checks; `oldCode` is the card of the reduction when the editor opened, null in
// add mode.
std::optional<Refused> check(const QSqlDatabase &db, const Reduction &reduction,
                             const QString &oldCode = QString());
// Writes the reduction and the card's disposal month in one transaction. A reduction moved to
// another card puts the card it left back in use.
Status save(const QSqlDatabase &db, const Reduction &reduction, const QString &oldCode = QString());
Status remove(const QSqlDatabase &db, const QString &gzbh);

} // namespace AssetReductions

// The monthly workload of the cards depreciated by units of workload (gdzc_gzl).
namespace AssetWorkload {

inline const QString Frozen = QStringLiteral("本月已经折旧不能修改。 ");

struct Row
{
    QString gzbh;
    QString gzmc;
    int yjyf = 0;  // the card's expected total workload
    int qcgzl = 0; // workload depreciated before the month
    int gzl = 0;   // the month's workload
    bool operator==(const Row &) const = default;
};

// Refused once the month or a later one is depreciated.
Status canEnter(const QSqlDatabase &db, int year, int month);
// The month's rows after bringing them in line with the eligible cards (units-of-workload cards
// with workload left, in use in the month and entered before it): rows of other cards are
// deleted, eligible cards without a row get one with the workload 0. In code order.
Result<QList<Row>> prepare(const QSqlDatabase &db, int year, int month);
// Writes the entered workloads; the first row whose accumulated workload would exceed the
// card's expected total is refused by its number (from 1).
Status save(const QSqlDatabase &db, int year, int month, const QList<Row> &rows);
// Sets one card's workload of the month (prepare, change, save).
Status set(const QSqlDatabase &db, int year, int month, const QString &gzbh, int gzl);

} // namespace AssetWorkload
