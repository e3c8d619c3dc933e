/*
 * Stores asset reductions and the month's workload rows. Each write runs inside a Transaction that
 * is committed only at its end, so every refusal returns before anything is committed. Both parts
 * consult DepreciationRun::depreciatedFrom: once the month or a later one is depreciated, a
 * reduction can no longer be changed or deleted, and no workload is entered for that month.
 * Reductions keep gdzc_kp.zxyf in step. It is set to the reduction's month number on save and
 * reset to 0 when the reduction is removed or moved to another card. Workload entry goes through
 * prepare, then save, which reads back the stored totals.
 */
#include "core/assets/reductions.h"

#include "core/assets/assetcard.h"
#include "core/assets/depreciationrun.h"
#include "core/db/sql.h"
#include "core/db/textfields.h"
#include "core/db/transaction.h"

#include <QHash>

namespace AssetReductions {
namespace {

Reduction reductionOf(const QVariantList &r)
{
    // The field order follows the column order of Select: gzbh, rq, zjbm, qlsr, qlfy, bz.
    return {r.at(0).toString(),           Sql::dateOf(r.at(1)),         r.at(2).toString(),
            Money::fromSqlValue(r.at(3)), Money::fromSqlValue(r.at(4)), r.at(5).toString()};
}

const QString Select = QStringLiteral("select gzbh,rq,zjbm,qlsr,qlfy,bz from gdzc_jiansao");

bool exists(const QSqlDatabase &db, const QString &statement, const QVariantList &values)
{
    return Sql::scalar(db, statement, values).isValid();
}

// A reduction is frozen once depreciation ran in its month or later.
Status frozen(const QSqlDatabase &db, const Reduction &reduction, const QString &message)
{
    // The reduction's own date decides. A reduction dated in March is frozen once March or any
    // later month has depreciation rows.
    if (DepreciationRun::depreciatedFrom(db, monthNumber(reduction.rq)))
        return Refusal{message};
    return Done{};
}

} // namespace

QList<Reduction> list(const QSqlDatabase &db)
{
    QList<Reduction> reductions;
    for (const QVariantList &r : Sql::rows(db, Select + QStringLiteral(" order by rq,gzbh")))
        reductions.append(reductionOf(r));
    return reductions;
}

std::optional<Reduction> find(const QSqlDatabase &db, const QString &gzbh)
{
    const QVariantList r = Sql::row(db, Select + QStringLiteral(" where gzbh=?"), {gzbh});
    if (r.isEmpty())
        return std::nullopt;
    return reductionOf(r);
}

RowSet listing(const QSqlDatabase &db)
{
    RowSet rows({{QStringLiteral("gzbh"), QStringLiteral("固资编号")},
                 {QStringLiteral("gzmc"), QStringLiteral("固资名称")},
                 {QStringLiteral("rq"), QStringLiteral("减少日期")},
                 {QStringLiteral("zjmc"), QStringLiteral("减少方式")},
                 {QStringLiteral("qlsr"), QStringLiteral("清理收入")},
                 {QStringLiteral("qlfy"), QStringLiteral("清理费用")},
                 {QStringLiteral("bz"), QStringLiteral("备注")}});
    // The left joins keep a reduction whose card or method of decrease matches no row; its name
    // columns then come back null.
    for (const QVariantList &r :
         Sql::rows(db, QStringLiteral("select j.gzbh,k.gzmc,j.rq,f.zjmc,j.qlsr,j.qlfy,j.bz "
                                      "from gdzc_jiansao j left join gdzc_kp k on k.gzbh=j.gzbh "
                                      "left join gdzc_zjfs f on f.zjbm=j.zjbm "
                                      "order by j.rq,j.gzbh")))
        rows.appendRow({r.at(0), r.at(1), Sql::dateOf(r.at(2)), r.at(3),
                        Money::fromSqlValue(r.at(4)).toFixed(),
                        Money::fromSqlValue(r.at(5)).toFixed(), r.at(6)});
    return rows;
}

Status canModify(const QSqlDatabase &db, const Reduction &reduction)
{
    return frozen(db, reduction, QStringLiteral("本月已经折旧不能修改。 "));
}

Status canRemove(const QSqlDatabase &db, const Reduction &reduction)
{
    return frozen(db, reduction, QStringLiteral("本月已经折旧不能删除。 "));
}

std::optional<Refused> check(const QSqlDatabase &db, const Reduction &reduction,
                             const QString &oldCode)
{
    const QString code = reduction.gzbh.trimmed();
    // The code is checked trimmed, as save stores it, and must name an existing card.
    if (code.isEmpty() || !exists(db, QStringLiteral("select 1 from gdzc_kp where gzbh=?"), {code}))
        return Refused{Field::Card, QStringLiteral("请输入固定资产编号。    ")};
    // In add mode any stored reduction of the card refuses. In edit mode the query excludes
    // oldCode, so keeping the same card passes, while moving onto a card that already has a
    // reduction refuses.
    if (oldCode.isNull()) {
        if (exists(db, QStringLiteral("select 1 from gdzc_jiansao where gzbh=?"), {code}))
            return Refused{Field::Card, QStringLiteral("该资产减少变动单已经录入过。  ")};
    } else if (exists(db, QStringLiteral("select 1 from gdzc_jiansao where gzbh=? and gzbh<>?"),
                      {code, oldCode})) {
        return Refused{Field::Card, QStringLiteral("该资产减少变动单已经录入过。。  ")};
    }
    if (!reduction.rq.isValid())
        return Refused{Field::Date, QStringLiteral("请输入固定资产减少日期。   ")};
    // The first failing check is the one returned, so a bad amount is reported before an over-long
    // remark.
    if (!Money::inRange(reduction.qlsr) || !Money::inRange(reduction.qlfy))
        return Refused{Field::Amount, Money::outOfRangeMessage()};
    if (const Status text = TextFields::check(QStringLiteral("gdzc_jiansao"), QStringLiteral("bz"),
                                              QStringLiteral("备注"), reduction.bz);
        !text)
        return Refused{Field::Remarks, text.message()};
    return std::nullopt;
}

Status save(const QSqlDatabase &db, const Reduction &reduction, const QString &oldCode)
{
    Transaction transaction(db);
    // Editing first reads the stored reduction by oldCode and refuses if its month is frozen,
    // before the new values are validated.
    if (!oldCode.isNull()) {
        const std::optional<Reduction> stored = find(db, oldCode);
        if (!stored)
            return Refusal{QStringLiteral("请输入固定资产编号。    ")};
        if (const Status allowed = canModify(db, *stored); !allowed)
            return allowed;
    }
    if (const std::optional<Refused> refused = check(db, reduction, oldCode))
        return Refusal{refused->message};
    const QString code = reduction.gzbh.trimmed();
    const QVariantList values{code,
                              Sql::dateValue(reduction.rq),
                              reduction.zjbm,
                              reduction.qlsr.toSqlValue(),
                              reduction.qlfy.toSqlValue(),
                              reduction.bz};
    if (oldCode.isNull()) {
        Sql::exec(db,
                  QStringLiteral("insert into gdzc_jiansao (gzbh,rq,zjbm,qlsr,qlfy,bz) "
                                 "values (?,?,?,?,?,?)"),
                  values);
    } else {
        // The card the reduction leaves is in use again.
        if (code != oldCode)
            Sql::exec(db, QStringLiteral("update gdzc_kp set zxyf=0 where gzbh=?"), {oldCode});
        Sql::exec(db,
                  QStringLiteral("update gdzc_jiansao set gzbh=?,rq=?,zjbm=?,qlsr=?,qlfy=?,bz=? "
                                 "where gzbh=?"),
                  QVariantList(values) << oldCode);
    }
    // This runs in both modes after the reduction row is written. The card gets monthNumber(rq) as
    // zxyf, and prepare reads it (zxyf=0 or zxyf>=period) to keep the card eligible through that
    // month.
    Sql::exec(db, QStringLiteral("update gdzc_kp set zxyf=? where gzbh=?"),
              {monthNumber(reduction.rq), code});
    transaction.commit();
    return Done{};
}

Status remove(const QSqlDatabase &db, const QString &gzbh)
{
    Transaction transaction(db);
    const std::optional<Reduction> stored = find(db, gzbh);
    // Removing a reduction that is not stored succeeds without writing anything.
    if (!stored)
        return Done{};
    if (const Status allowed = canRemove(db, *stored); !allowed)
        return allowed;
    // The card goes back in use in the same transaction that deletes the reduction.
    Sql::exec(db, QStringLiteral("update gdzc_kp set zxyf=0 where gzbh=?"), {gzbh});
    Sql::exec(db, QStringLiteral("delete from gdzc_jiansao where gzbh=?"), {gzbh});
    transaction.commit();
    return Done{};
}

} // namespace AssetReductions

namespace AssetWorkload {
namespace {

QList<Row> monthRows(const QSqlDatabase &db, int period)
{
    QList<Row> rows;
    // The join drops workload rows whose card is no longer in gdzc_kp. Here yjyf is the card's
    // expected total workload.
    for (const QVariantList &r :
         Sql::rows(db,
                   QStringLiteral("select g.gzbh,k.gzmc,k.yjyf,g.qcgzl,g.gzl from gdzc_gzl g "
                                  "join gdzc_kp k on k.gzbh=g.gzbh where g.yue=? order by g.gzbh"),
                   {period}))
        rows.append({r.at(0).toString(), r.at(1).toString(), r.at(2).toInt(), r.at(3).toInt(),
                     r.at(4).toInt()});
    return rows;
}

} // namespace

Status canEnter(const QSqlDatabase &db, int year, int month)
{
    if (DepreciationRun::depreciatedFrom(db, monthNumber(year, month)))
        return Refusal{Frozen};
    return Done{};
}

Result<QList<Row>> prepare(const QSqlDatabase &db, int year, int month)
{
    const int period = monthNumber(year, month);
    Transaction transaction(db);
    if (const Status allowed = canEnter(db, year, month); !allowed)
        return Refusal{allowed.message()};
    // Entered before the month's first day is entered in an earlier month.
    const QString eligible = QStringLiteral(
        "select gzbh,ytyf from gdzc_kp where zjff=? and yjyf>ytyf and (zxyf=0 or zxyf>=?) "
        "and rzyf<?");
    // The eligible query takes three parameters in this order: the method name, then the month
    // number twice (not disposed before the month, entered before it).
    const QVariantList values{QStringLiteral("工作量法"), period, period};
    // The parameters are the row month for yue first, then the three of the eligible query.
    Sql::exec(db,
              QStringLiteral("delete from gdzc_gzl where yue=? and gzbh not in (select gzbh "
                             "from (%1) e)")
                  .arg(eligible),
              QVariantList{period} + values);
    // New rows start with the card's ytyf as the workload before the month and 0 for the month.
    // The parameters are the month written into yue, the three eligible ones, then the month of
    // the not-exists test, so rows already entered keep their workload.
    Sql::exec(db,
              QStringLiteral("insert into gdzc_gzl (gzbh,qcgzl,yue,gzl) select e.gzbh,e.ytyf,?,0 "
                             "from (%1) e where not exists (select 1 from gdzc_gzl g "
                             "where g.gzbh=e.gzbh and g.yue=?)")
                  .arg(eligible),
              QVariantList{period} + values + QVariantList{period});
    transaction.commit();
    // The rows are read after the commit.
    return monthRows(db, period);
}

Status save(const QSqlDatabase &db, int year, int month, const QList<Row> &rows)
{
    const int period = monthNumber(year, month);
    Transaction transaction(db);
    if (const Status allowed = canEnter(db, year, month); !allowed)
        return allowed;
    // The checks read the stored totals, not what the caller was shown.
    QHash<QString, Row> stored;
    for (const Row &r : monthRows(db, period))
        stored.insert(r.gzbh, r);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // A card with no stored row gets a default Row with both totals 0. Any positive workload
        // for it is refused, while a 0 passes and its update matches no row.
        const Row known = stored.value(rows[i].gzbh);
        if (rows[i].gzl < 0)
            return Refusal{QStringLiteral("第%1行本期工作量不能小于0。").arg(i + 1)};
        // The sum is widened to qint64 so it cannot overflow int. With qcgzl 900 and yjyf 1000, a
        // gzl of 150 gives 1050 and refuses row i+1.
        if (qint64(known.qcgzl) + rows[i].gzl > known.yjyf)
            return Refusal{QStringLiteral("第%1行期初加本期工作量不应大于预计工作量。").arg(i + 1)};
    }
    // Every row is validated before the first update, so a refusal leaves all workloads as they
    // were.
    for (const Row &r : rows)
        Sql::exec(db, QStringLiteral("update gdzc_gzl set gzl=? where gzbh=? and yue=?"),
                  {r.gzl, r.gzbh, period});
    transaction.commit();
    return Done{};
}

Status set(const QSqlDatabase &db, int year, int month, const QString &gzbh, int gzl)
{
    // prepare commits its own transaction and save opens another. The other rows go back to save
    // with the workloads prepare read.
    const Result<QList<Row>> prepared = prepare(db, year, month);
    if (!prepared)
        return Refusal{prepared.message()};
    QList<Row> rows = prepared.value();
    const auto row =
        std::find_if(rows.begin(), rows.end(), [&](const Row &r) { return r.gzbh == gzbh; });
    // A card that prepare did not keep, because it is not eligible this month, cannot take a
    // workload.
    if (row == rows.end())
        return Refusal{QStringLiteral("该资产本月不能录入工作量。")};
    row->gzl = gzl;
    return save(db, year, month, rows);
}

} // namespace AssetWorkload
