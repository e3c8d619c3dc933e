/*
 * Runs and reverses a month's depreciation of the asset cards and proposes the voucher of a month
 * that was run. run() takes the month's lock inside a transaction. It refuses a month that was
 * already run or that has a later run after it, writes one gdzc_zjlist row per card in use with
 * the amount settle() decides, and copies the new values back onto the charged cards. Each row
 * keeps the card's earlier values in its y_ columns. reverse() writes those values back before it
 * deletes the month's rows, and only the latest run month can be reversed. The voucher credits the
 * month's total to one accumulated-depreciation account and debits each charged account.
 */
#include "core/assets/depreciationrun.h"

#include "core/assets/assetcards.h"
#include "core/assets/assetdictionaries.h"
#include "core/assets/rate.h"
#include "core/db/bulkinsert.h"
#include "core/db/periodlock.h"
#include "core/db/sql.h"
#include "core/db/sqldialect.h"
#include "core/db/transaction.h"

#include <QMap>

namespace DepreciationRun {
namespace {

// The condition is pasted into the SQL as the comparison operator, and the callers pass only the
// literals "=", ">=" and ">".
bool anyRow(const QSqlDatabase &db, const char *condition, int period)
{
    return Sql::scalar(db,
                       QStringLiteral("select 1 from gdzc_zjlist where yue%1? limit 1")
                           .arg(QLatin1String(condition)),
                       {period})
        .isValid();
}

// The cards in use in the month and entered in or before it, with their usage state's mark and
// their workload of the month.
QList<CardMonth> cardsOfMonth(const QSqlDatabase &db, int period)
{
    // The month is bound three times: once for the workload join, once for not disposed before it,
    // and once for entered by it. The left joins keep cards without a usage state or without a
    // workload row.
    const QString statement =
        QStringLiteral("select %1,u.zjbz,g.gzl from gdzc_kp k "
                       "left join gdzc_useInfo u on u.zkbm=k.zkbm "
                       "left join gdzc_gzl g on g.gzbh=k.gzbh and g.yue=? "
                       "where (k.zxyf=0 or k.zxyf>=?) and k.rzyf<=? order by k.gzbh")
            .arg(AssetCards::selectColumns(QStringLiteral("k.")));
    // Must equal the number of columns selectColumns() lists, because the usage mark is read at
    // index Marks and the workload at Marks + 1.
    constexpr int Marks = 20; // the card's columns come first
    QList<CardMonth> months;
    QSqlQuery query = Sql::exec(db, statement, {period, period, period});
    while (query.next()) {
        QVariantList row;
        for (int i = 0; i < Marks + 2; ++i)
            row << query.value(i);
        // Any mark other than NoDepreciation counts as depreciating, including the empty text of a
        // card without a usage state.
        CardMonth m{AssetCards::fromRow(row),
                    row.at(Marks).toString() != AssetDictionaries::NoDepreciation, std::nullopt};
        // A card without a workload row for the month keeps an empty workload, so its
        // units-of-workload amount comes out 0.
        if (!row.at(Marks + 1).isNull())
            m.workload = row.at(Marks + 1).toInt();
        months.append(m);
    }
    return months;
}

// Limits the card update to cards that have a row in the month. %1 can add a condition on that
// row, and the statement binds the month once.
const QString CardsFromRows = QStringLiteral(
    "where exists (select 1 from gdzc_zjlist z where z.gzbh=gdzc_kp.gzbh and z.yue=?%1)");

// A correlated subquery reading one column of the card's row for the month. Each use binds the
// month once, so the updates below bind it four times plus once for CardsFromRows.
QString rowValue(const QString &expression)
{
    return QStringLiteral("(select %1 from gdzc_zjlist z where z.gzbh=gdzc_kp.gzbh and z.yue=?)")
        .arg(expression);
}

} // namespace

bool depreciatedIn(const QSqlDatabase &db, int period)
{
    return anyRow(db, "=", period);
}

bool depreciatedFrom(const QSqlDatabase &db, int period)
{
    return anyRow(db, ">=", period);
}

// The month itself is checked before any later month. For example, running March after April has
// already run is refused with LaterRun.
Status canRun(const QSqlDatabase &db, int period)
{
    if (anyRow(db, "=", period))
        return Refusal{AlreadyRun};
    if (anyRow(db, ">", period))
        return Refusal{LaterRun};
    return Done{};
}

// A later run is refused first, so reversals go back one month at a time from the latest.
Status canReverse(const QSqlDatabase &db, int period)
{
    if (anyRow(db, ">", period))
        return Refusal{ReverseLaterFirst};
    if (!anyRow(db, "=", period))
        return Refusal{NotRun};
    return Done{};
}

// Returns the rate, the amount and how far ytyf advances: the month's workload for the
// units-of-workload method and 1 for the others. The amount is capped so the net value stops at
// salvage, and the last step of life charges whatever is left above salvage, even when that is
// more than the computed amount.
Settled settle(const CardMonth &month, int period)
{
    const AssetCard &card = month.card;
    const Depreciation d = CalcDepreciation(card, card.zjff, month.workload);
    const Money net = card.zcjz();
    const Money salvage = card.yjcz();
    const int step = card.zjff == DepreciationMethod::Workload ? month.workload.value_or(0) : 1;
    // A card whose months (or workload) went past its life counts as used up too: its
    // sum-of-the-years'-digits rate would turn negative.
    if (card.rzyf == period || !month.depreciates || net <= salvage || card.yjyf <= card.ytyf)
        return Settled{0, Money(), step};
    // For example, net 100.00, salvage 5.00 and a computed 120.00 charge 95.00. So does a
    // straight-line card with yjyf 60 and ytyf 59, whatever its computed amount.
    if (net - d.amount < salvage || card.yjyf - card.ytyf == step)
        return Settled{d.rate, net - salvage, step};
    return Settled{d.rate, d.amount, step};
}

Result<RunSummary> run(const QSqlDatabase &db, int year, int month)
{
    const int period = monthNumber(year, month);
    Transaction transaction(db);
    // Whoever comes second waits here for the first run's commit and is then refused.
    PeriodLock::take(db, year, month);
    if (const Status allowed = canRun(db, period); !allowed)
        return Refusal{allowed.message()};
    // The column order here must match the order of the values in rows->add below.
    const std::unique_ptr<BulkInsert> rows = BulkInsert::into(
        db, QStringLiteral("gdzc_zjlist"),
        {QStringLiteral("gzbh"), QStringLiteral("yue"), QStringLiteral("kjnf"),
         QStringLiteral("kjyf"), QStringLiteral("bmbm"), QStringLiteral("lbbm"),
         QStringLiteral("dykm"), QStringLiteral("yzjl"), QStringLiteral("yzje"),
         QStringLiteral("ljzj"), QStringLiteral("ytyf"), QStringLiteral("y_ljzj"),
         QStringLiteral("y_ytyf"), QStringLiteral("y_yzjl"), QStringLiteral("y_yzje")});
    RunSummary summary;
    for (const CardMonth &m : cardsOfMonth(db, period)) {
        const AssetCard &c = m.card;
        const Settled s = settle(m, period);
        // The months used advance only when something was charged, so a zero amount leaves ytyf
        // unchanged.
        const int ytyf = s.amount.isZero() ? c.ytyf : c.ytyf + s.step;
        // Each row stores the card's new accumulated value and months, and in its y_ columns the
        // card's ljzj, ytyf, yzjl and yzje from before the run, which reverse() restores.
        rows->add({c.gzbh, period, year, month, c.bmbm, c.lbbm, c.dykm, Rate::toSqlValue(s.rate),
                   s.amount.toSqlValue(), (c.ljzj + s.amount).toSqlValue(), ytyf,
                   c.ljzj.toSqlValue(), c.ytyf, Rate::toSqlValue(c.yzjl), c.yzje.toSqlValue()});
        ++summary.rows;
        summary.total += s.amount;
    }
    // Flushed before the update, because its subqueries read these rows.
    rows->flush();
    // The cards that depreciated take the row's values; the others keep theirs.
    Sql::exec(db,
              QStringLiteral("update gdzc_kp set ljzj=%1,ytyf=%2,yzjl=%3,yzje=%4 ")
                      .arg(rowValue(QStringLiteral("z.ljzj")), rowValue(QStringLiteral("z.ytyf")),
                           rowValue(QStringLiteral("z.yzjl")), rowValue(QStringLiteral("z.yzje")))
                  + CardsFromRows.arg(QStringLiteral(" and z.yzje<>0")),
              {period, period, period, period, period});
    SqlDialect::of(db).refreshStatistics(db, QStringLiteral("gdzc_zjlist"));
    transaction.commit();
    return summary;
}

Result<int> reverse(const QSqlDatabase &db, int year, int month)
{
    const int period = monthNumber(year, month);
    Transaction transaction(db);
    PeriodLock::take(db, year, month);
    if (const Status allowed = canReverse(db, period); !allowed)
        return Refusal{allowed.message()};
    // Restores every card that has a row in the month, including the cards that were charged
    // nothing, which get back the values they already had.
    Sql::exec(
        db,
        QStringLiteral("update gdzc_kp set ljzj=%1,ytyf=%2,yzjl=%3,yzje=%4 ")
                .arg(rowValue(QStringLiteral("z.y_ljzj")), rowValue(QStringLiteral("z.y_ytyf")),
                     rowValue(QStringLiteral("z.y_yzjl")), rowValue(QStringLiteral("z.y_yzje")))
            + CardsFromRows.arg(QString()),
        {period, period, period, period, period});
    // Returns how many rows were deleted, which is the number of cards the run wrote.
    const int removed =
        Sql::exec(db, QStringLiteral("delete from gdzc_zjlist where yue=?"), {period})
            .numRowsAffected();
    transaction.commit();
    return removed;
}

} // namespace DepreciationRun

namespace DepreciationVoucher {

// Refused when the month was not run, or when the account table already holds a line of this
// origin in that month.
Status canPropose(const QSqlDatabase &db, int year, int month)
{
    if (!DepreciationRun::depreciatedIn(db, monthNumber(year, month)))
        return Refusal{NotDepreciated};
    if (Sql::scalar(db,
                    QStringLiteral("select 1 from account where pzly=? and kjnf=? and kjyf=? "
                                   "limit 1"),
                    {Origin, year, month})
            .isValid())
        return Refusal{AlreadyMade};
    return Done{};
}

// best is the highest code among all matches, and named is the highest code among exact 累计折旧 names
// and the codes 165 and 1502. Codes compare as text, and the result is empty when nothing matches.
QString accumulatedAccount(const QSqlDatabase &db)
{
    // A chart may hold other accumulated-depreciation accounts (生产性生物资产累计折旧) with a
    // higher code: an account named 累计折旧 itself, or coded 165 or 1502, comes first.
    QString best;
    QString named;
    for (const QVariantList &row :
         Sql::rows(db,
                   QStringLiteral("select itembm,itemmc from iteminfo where itemmc like ? "
                                  "or itembm=? or itembm=?"),
                   {QStringLiteral("%累计折旧%"), QStringLiteral("165"), QStringLiteral("1502")})) {
        const QString code = row.at(0).toString();
        best = std::max(best, code);
        if (row.at(1).toString().trimmed() == QStringLiteral("累计折旧")
            || code == QLatin1String("165") || code == QLatin1String("1502"))
            named = std::max(named, code);
    }
    return named.isEmpty() ? best : named;
}

QList<GeneratedLine> propose(const QSqlDatabase &db, int year, int month)
{
    // Amounts per depreciation account, in code order.
    QMap<QString, Money> charged;
    // Rows with a zero amount are left out. The sum is taken in cents by the dialect, and QMap
    // keeps the accounts sorted by code as text.
    for (const QVariantList &row :
         Sql::rows(db,
                   QStringLiteral("select dykm,%1 from gdzc_zjlist where yzje<>0 and yue=? "
                                  "group by dykm")
                       .arg(SqlDialect::of(db).sumCents(QStringLiteral("yzje"))),
                   {monthNumber(year, month)}))
        charged[row.at(0).toString()] += Money::fromCents(row.at(1).toLongLong());
    // A month that charged nothing gives no voucher lines, not a line with zero amounts.
    if (charged.isEmpty())
        return {};
    // The credit line comes first and starts with empty amounts, and its credit column collects
    // the total of every account below.
    GeneratedLine first{accumulatedAccount(db), CreditSummary, {}, {}, Origin};
    QList<GeneratedLine> lines{first};
    for (auto it = charged.cbegin(); it != charged.cend(); ++it) {
        lines.first().dfje += it.value();
        // A card charging the accumulated-depreciation account itself adds to the first line.
        if (it.key() == lines.first().itembm)
            lines.first().jfje += it.value();
        else
            lines.append({it.key(), DebitSummary, it.value(), {}, Origin});
    }
    return lines;
}

} // namespace DepreciationVoucher
