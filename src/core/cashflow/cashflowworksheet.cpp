/*
 * Lists the voucher lines still to be split for a year's months and sums stored splits for the
 * statements. build() refuses months before the books' opening and reads every line of each
 * voucher with a cash-flow line or an earlier split. It gives each voucher an ordinal as it goes.
 * yearText and monthsText word the window's header, and CashFlowFigure sums inflows or outflows by
 * code prefix.
 */
#include "core/cashflow/cashflowworksheet.h"

#include "core/cashflow/cashflowcodes.h"
#include "core/db/sql.h"
#include "core/db/sqldialect.h"
#include "core/login/openbooks.h"
#include "core/voucher/voucher.h"

#include <QDate>
#include <QSqlQuery>

namespace CashFlowWorksheet {

namespace {

RowSet emptyList()
{
    // appendRow in build() gives its values in this column order.
    RowSet rows({{QStringLiteral("kjnf")},
                 {QStringLiteral("kjyf")},
                 {QStringLiteral("pzbh"), QStringLiteral("凭证号")},
                 {QStringLiteral("pzfl")},
                 {QStringLiteral("rq"), QStringLiteral("日期")},
                 {QStringLiteral("itembm"), QStringLiteral("科目编码")},
                 {QStringLiteral("kmmc"), QStringLiteral("科目名称")},
                 {QStringLiteral("pzzy"), QStringLiteral("摘要")},
                 {QStringLiteral("xjllcf"), QStringLiteral("已拆分")},
                 {QStringLiteral("jfje"), QStringLiteral("借方金额")},
                 {QStringLiteral("dfje"), QStringLiteral("贷方金额")},
                 {QStringLiteral("hh")}});
    return rows;
}

} // namespace

Result<RowSet> build(const QSqlDatabase &db, const OpenBooks &books, const Conditions &conditions)
{
    // Periods are compared as year * 12 + month: books opened in month 4 of Y refuse a start at
    // month 3 of Y, since Y*12+3 < Y*12+4.
    if (conditions.year * 12 + conditions.fromMonth < books.startYear * 12 + books.startMonth)
        return Refusal{StartBeforeOpening};
    // A voucher stays when it was split already or when one of its lines is on a cash-flow
    // account; the flag is the same on every line of a voucher.
    QSqlQuery query = Sql::exec(
        db,
        QStringLiteral(
            "select a.kjnf,a.kjyf,a.pzbh,a.pzfl,a.rq,a.itembm,i.itemmc,a.pzzy,a.xjllcf,a.jfje,"
            "a.dfje from account a left join iteminfo i on i.itembm=a.itembm "
            "where a.kjnf=? and a.kjyf>=? and a.kjyf<=? and a.xjllcf<=? and (a.xjllcf=1 or "
            "exists (select 1 from account b join iteminfo c on c.itembm=b.itembm where "
            "c.xjll=1 and b.kjnf=a.kjnf and b.kjyf=a.kjyf and b.pzbh=a.pzbh)) "
            "order by a.kjnf,a.kjyf,a.pzbh,a.pzfl"),
        {conditions.year, conditions.fromMonth, conditions.toMonth,
         conditions.includeSplit ? 1 : 0});
    RowSet rows = emptyList();
    VoucherKey last;
    int vouchers = 0;
    while (query.next()) {
        const VoucherKey key{query.value(0).toInt(), query.value(1).toInt(),
                             query.value(2).toInt()};
        // The vouchers == 0 test counts the first row whatever the default key holds; lines of
        // vouchers 3, 3, 7 get hh 1, 1, 2.
        if (vouchers == 0 || key != last)
            ++vouchers;
        last = key;
        rows.appendRow({key.year, key.month, key.number, query.value(3).toInt(),
                        Sql::dateOf(query.value(4)), query.value(5).toString(),
                        query.value(6).toString(), query.value(7).toString(),
                        query.value(8).toInt(), Money::fromSqlValue(query.value(9)).toFixed(),
                        Money::fromSqlValue(query.value(10)).toFixed(), vouchers});
    }
    return rows;
}

QString yearText(const Conditions &conditions)
{
    // The year followed by 年, as 2024年.
    return QString::number(conditions.year) + QStringLiteral("年");
}

QString monthsText(const Conditions &conditions)
{
    // From 3 to 5 this gives "3月--5月".
    return QString::number(conditions.fromMonth) + QStringLiteral("月--")
           + QString::number(conditions.toMonth) + QStringLiteral("月");
}

} // namespace CashFlowWorksheet

Money CashFlowFigure(const QSqlDatabase &db, const QString &code, int year, int fromMonth,
                     const QString &kind, int toMonth)
{
    QString column;
    // Any other kind returns zero without a query.
    if (kind == CashFlowCodes::Inflow)
        column = QStringLiteral("lrje");
    else if (kind == CashFlowCodes::Outflow)
        column = QStringLiteral("lcje");
    else
        return Money();
    // substr(bm,1,len)=code matches by prefix, so code "01" sums "0101" and "0102" together. No
    // pzbh filter applies, so when the months include month 1 the opening values stored under
    // (year, 1, 0) are counted too.
    const QVariant cents = Sql::scalar(
        db,
        QStringLiteral("select %1 from xjll_workSheet where kjnf=? and kjyf>=? and kjyf<=? and "
                       "substr(bm,1,?)=?")
            .arg(SqlDialect::of(db).sumCents(column)),
        {year, fromMonth, toMonth, int(code.size()), code});
    return Money::fromCents(cents.toLongLong());
}
