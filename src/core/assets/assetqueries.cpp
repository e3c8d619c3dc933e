/*
 * Builds the row sets of the asset queries as the screens show and print them. grouping() supplies
 * the leading name column for department or category, together with its join, its sort key and an
 * optional filter. depreciation() and assets() splice that filter into their SQL and bind its
 * values after their own. Both of these sum their money columns while reading and end with a total
 * line, and workload() has no total. The panel and template helpers only format the window's
 * heading text and pick the print template.
 */
#include "core/assets/assetqueries.h"

#include "core/assets/assetcard.h"
#include "core/assets/rate.h"
#include "core/db/money.h"
#include "core/db/sql.h"

namespace AssetQueries {
namespace {

// The group column, its join and the filter condition on the alias `t` of the table that holds
// the department and category codes.
struct Grouping
{
    RowSet::Column column;
    // Joins the alias n, whose name column nameColumn() selects as the first column.
    QString join;
    QString order;
    QString condition;
    // Bound after the query's own parameters, matching where condition's placeholder sits in the
    // statement.
    QVariantList values;
};

Grouping grouping(By by, const QString &filter)
{
    Grouping g;
    // A department filter matches by prefix, so "01" also takes "0101" and its other
    // sub-departments. A category filter must match exactly.
    if (by == By::Department) {
        g = {{QStringLiteral("bmmc"), QStringLiteral("部门")},
             QStringLiteral("left join bmbm n on n.bmbm=t.bmbm"),
             QStringLiteral("t.bmbm"),
             {},
             {}};
        if (!filter.isEmpty()) {
            g.condition = QStringLiteral(" and t.bmbm like ?");
            g.values << filter + QLatin1Char('%');
        }
        return g;
    }
    // Every value other than Department groups by category.
    g = {{QStringLiteral("lbmc"), QStringLiteral("类别")},
         QStringLiteral("left join gdzc_zcType n on n.lbbm=t.lbbm"),
         QStringLiteral("t.lbbm"),
         {},
         {}};
    if (!filter.isEmpty()) {
        g.condition = QStringLiteral(" and t.lbbm=?");
        g.values << filter;
    }
    return g;
}

QString nameColumn(By by)
{
    return by == By::Department ? QStringLiteral("n.bmmc") : QStringLiteral("n.lbmc");
}

} // namespace

// The original value and the salvage rate come from the card, and the other values come from the
// month's gdzc_zjlist row. A temporary AssetCard holds gzyz, ljzj and yjczl, so that zcjz() and
// yjcz() compute net value and salvage the same way the cards do.
RowSet depreciation(const QSqlDatabase &db, int year, int month, By by, const QString &filter)
{
    const Grouping g = grouping(by, filter);
    RowSet rows({g.column,
                 {QStringLiteral("gzbh"), QStringLiteral("编号")},
                 {QStringLiteral("gzmc"), QStringLiteral("资产名称")},
                 {QStringLiteral("gzyz"), QStringLiteral("入帐原值")},
                 {QStringLiteral("y_ljzj"), QStringLiteral("期初累计折旧")},
                 {QStringLiteral("yzjl"), QStringLiteral("月折旧率%")},
                 {QStringLiteral("yzje"), QStringLiteral("本月折旧额")},
                 {QStringLiteral("ljzj"), QStringLiteral("累计折旧")},
                 {QStringLiteral("zcjz"), QStringLiteral("资产净值")},
                 {QStringLiteral("yjcz"), QStringLiteral("预计残值")}});
    Money value, opening, charged, accumulated;
    const QString statement =
        QStringLiteral("select %1,t.gzbh,k.gzmc,k.gzyz,t.y_ljzj,t.yzjl,t.yzje,t.ljzj,k.yjczl "
                       "from gdzc_zjlist t join gdzc_kp k on k.gzbh=t.gzbh %2 where t.yue=?%3 "
                       "order by %4,t.gzbh")
            .arg(nameColumn(by), g.join, g.condition, g.order);
    // The month number is bound first, for t.yue, and the filter values follow it.
    for (const QVariantList &r :
         Sql::rows(db, statement, QVariantList{monthNumber(year, month)} + g.values)) {
        AssetCard card;
        card.gzyz = Money::fromSqlValue(r.at(3));
        card.ljzj = Money::fromSqlValue(r.at(7));
        card.yjczl = Rate::fromSqlValue(r.at(8));
        const Money before = Money::fromSqlValue(r.at(4));
        const Money amount = Money::fromSqlValue(r.at(6));
        rows.appendRow({r.at(0), r.at(1), r.at(2), card.gzyz.toFixed(), before.toFixed(),
                        Rate::toText(Rate::fromSqlValue(r.at(5)), 4), amount.toFixed(),
                        card.ljzj.toFixed(), card.zcjz().toFixed(), card.yjcz().toFixed()});
        value += card.gzyz;
        opening += before;
        charged += amount;
        accumulated += card.ljzj;
    }
    // The total line shows total value minus total accumulated depreciation as its net value. Its
    // rate column is empty and its salvage column shows a zero amount, not a sum.
    rows.appendRow({QVariant(), TotalLabel, QVariant(), value.toFixed(), opening.toFixed(),
                    QVariant(), charged.toFixed(), accumulated.toFixed(),
                    (value - accumulated).toFixed(), Money().toFixed()});
    return rows;
}

RowSet assets(const QSqlDatabase &db, int year, int month, By by, const QString &filter)
{
    const Grouping g = grouping(by, filter);
    RowSet rows({g.column,
                 {QStringLiteral("gzbh"), QStringLiteral("固资编号")},
                 {QStringLiteral("gzmc"), QStringLiteral("固资名称")},
                 {QStringLiteral("ggxh"), QStringLiteral("规格型号")},
                 {QStringLiteral("gzyz"), QStringLiteral("原值")},
                 {QStringLiteral("rq"), QStringLiteral("入帐日期")},
                 {QStringLiteral("yjyf"), QStringLiteral("预计使用月份（工作量）")},
                 {QStringLiteral("yjczl"), QStringLiteral("残值率(%)")}});
    // Bound twice: once for cards not disposed before the month (zxyf 0 means not disposed) and
    // once for cards entered in or before it.
    const int period = monthNumber(year, month);
    Money total;
    const QString statement =
        QStringLiteral("select %1,t.gzbh,t.gzmc,t.ggxh,t.gzyz,t.rq,t.yjyf,t.yjczl from gdzc_kp t "
                       "%2 where (t.zxyf=0 or t.zxyf>=?) and t.rzyf<=?%3 order by %4,t.gzbh")
            .arg(nameColumn(by), g.join, g.condition, g.order);
    for (const QVariantList &r :
         Sql::rows(db, statement, QVariantList{period, period} + g.values)) {
        const Money value = Money::fromSqlValue(r.at(4));
        // The rate shows with 4 decimals, and the life or total workload shows as an integer.
        rows.appendRow({r.at(0), r.at(1), r.at(2), r.at(3), value.toFixed(), Sql::dateOf(r.at(5)),
                        r.at(6).toInt(), Rate::toText(Rate::fromSqlValue(r.at(7)), 4)});
        total += value;
    }
    rows.appendRow({QVariant(), TotalLabel, QVariant(), QVariant(), total.toFixed(), QVariant(),
                    QVariant(), QVariant()});
    return rows;
}

// Reads the workload rows between the two month numbers, both included. The left join keeps a row
// whose card is gone, with an empty name and total.
RowSet workload(const QSqlDatabase &db, int year, int fromMonth, int toMonth)
{
    RowSet rows({{QStringLiteral("yf"), QStringLiteral("期间")},
                 {QStringLiteral("gzbh"), QStringLiteral("资产编号")},
                 {QStringLiteral("gzmc"), QStringLiteral("资产名称")},
                 {QStringLiteral("yjyf"), QStringLiteral("预计工作总量")},
                 {QStringLiteral("gzl"), QStringLiteral("本期工作量")},
                 {QStringLiteral("qmgzl"), QStringLiteral("期末累计工作量")}});
    for (const QVariantList &r :
         Sql::rows(db,
                   QStringLiteral("select g.yue,g.gzbh,k.gzmc,k.yjyf,g.gzl,g.qcgzl from gdzc_gzl g "
                                  "left join gdzc_kp k on k.gzbh=g.gzbh "
                                  "where g.yue>=? and g.yue<=? order by g.yue,g.gzbh"),
                   {monthNumber(year, fromMonth), monthNumber(year, toMonth)})) {
        // Month numbers of December are multiples of 12.
        const int m = (r.at(0).toInt() - 1) % 12 + 1;
        // For example, month number 24 gives (23 % 12) + 1 = 12. The closing cumulative workload
        // is the opening qcgzl plus this period's gzl.
        rows.appendRow({QStringLiteral("%1月").arg(m), r.at(1), r.at(2), r.at(3).toInt(),
                        r.at(4).toInt(), r.at(5).toInt() + r.at(4).toInt()});
    }
    return rows;
}

QString depreciationPanel(int year, int month)
{
    return QStringLiteral("折旧月份：%1年%2月").arg(year).arg(month);
}

QString assetsPanel(int year, int month)
{
    return QStringLiteral("期间：%1年%2月").arg(year).arg(month);
}

QString workloadPanel(int year, int fromMonth, int toMonth)
{
    return QStringLiteral("%1年%2月--%3月").arg(year).arg(fromMonth).arg(toMonth);
}

// Each of the four combinations of query and grouping has its own template.
QString templateOf(bool depreciationQuery, By by)
{
    if (depreciationQuery)
        return by == By::Department ? QStringLiteral("rpt01") : QStringLiteral("rpt56");
    return by == By::Department ? QStringLiteral("rpt13") : QStringLiteral("rpt05");
}

} // namespace AssetQueries
