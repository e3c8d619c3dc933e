/*
 * Builds the grid and report row sets of a payroll month. itemColumns() fixes the column order
 * shared by every table (additions, gross, deductions, total deductions, net), and readLines()
 * fetches each row's amounts for exactly those items, so Line.amounts lines up with the items by
 * index. Entry rows, payslips and the sheet differ in their leading columns and row order; the
 * sheet adds a total line. The summary sums the lines per department by code prefix. Amounts leave
 * through amountValues() as Money::toFixed() values.
 */
#include "core/payroll/payrolltables.h"

#include "core/db/money.h"
#include "core/db/sql.h"
#include "core/masterdata/departments.h"

#include <QSqlQuery>

namespace PayrollTables {

namespace {

using PayrollItems::Item;
using PayrollMonth::Month;

// Appends one column per item, keyed by its jeN column and titled with the item name.
QList<RowSet::Column> columnsWith(const QList<RowSet::Column> &leading, const QList<Item> &items)
{
    QList<RowSet::Column> columns = leading;
    for (const Item &item : items)
        columns.append({item.column(), item.xmmc});
    return columns;
}

struct Line
{
    QString bmbm;
    QString bmmc;
    QString ygbh;
    QString name;
    // Holds one amount per entry of items, in the same order.
    QList<Money> amounts; // one per item column
};

// The month's rows with the items' amounts; `order` is the SQL order of the rows.
QList<Line> readLines(const QSqlDatabase &db, Month month, const QList<Item> &items,
                      const QString &department, const QString &order)
{
    QStringList amounts;
    for (const Item &item : items)
        amounts << QStringLiteral("g.") + item.column();
    // With no items the select has only the four leading columns. The joins are left joins, so a
    // row without a department or employee record still appears, with empty texts.
    QString sql =
        QStringLiteral("select g.bmbm, b.bmmc, g.ygbh, y.name%1 from gz_list g "
                       "left join bmbm b on b.bmbm = g.bmbm "
                       "left join gz_YGInfo y on y.ygbh = g.ygbh "
                       "where g.nian=? and g.yue=?")
            .arg(amounts.isEmpty() ? QString() : QStringLiteral(", ") + amounts.join(u','));
    QVariantList values = {month.year, month.month};
    if (!department.isEmpty()) {
        // The department with its sub-departments: the codes that begin with its code.
        sql += QStringLiteral(" and substr(g.bmbm, 1, ?) = ?");
        values << int(department.size()) << department;
    }
    QSqlQuery query = Sql::exec(db, sql + QStringLiteral(" order by ") + order, values);
    QList<Line> lines;
    while (query.next()) {
        // The codes are trimmed, so the prefix test in sums() works on trimmed text.
        Line line{query.value(0).toString().trimmed(),
                  query.value(1).toString(),
                  query.value(2).toString().trimmed(),
                  query.value(3).toString(),
                  {}};
        // Amounts start at query position 4, after the four leading columns.
        for (int i = 0; i < items.size(); ++i)
            line.amounts << Money::fromSqlValue(query.value(4 + i));
        lines.append(line);
    }
    return lines;
}

QVariantList amountValues(const QList<Money> &amounts)
{
    QVariantList values;
    for (const Money &amount : amounts)
        values << amount.toFixed();
    return values;
}

// Adds each column over the lines whose trimmed department code starts with prefix; an empty
// prefix takes every line. count must not exceed the amounts of any counted line.
QList<Money> sums(const QList<Line> &lines, qsizetype count, const QString &prefix)
{
    QList<Money> total(count);
    for (const Line &line : lines) {
        if (!line.bmbm.startsWith(prefix))
            continue;
        for (qsizetype i = 0; i < count; ++i)
            total[i] += line.amounts.at(i);
    }
    return total;
}

const QList<RowSet::Column> &personColumns()
{
    // Built once on first use and shared by the payslips and the sheet.
    static const QList<RowSet::Column> columns = {{QStringLiteral("bmmc"), QStringLiteral("部门")},
                                                  {QStringLiteral("ygbh"), QStringLiteral("编号")},
                                                  {QStringLiteral("name"), QStringLiteral("姓名")}};
    return columns;
}

} // namespace

// Only items in use appear, so an out-of-use total has no column. User items are picked by their
// exact kind text; an item whose kind matches neither is left out.
QList<Item> itemColumns(const QSqlDatabase &db)
{
    const QList<Item> used = PayrollItems::inUse(db);
    QList<Item> ordered;
    const auto append = [&](const QString &kind) {
        for (const Item &item : used) {
            if (!item.reserved() && item.zjbz == kind)
                ordered.append(item);
        }
    };
    const auto reserved = [&](int field) {
        for (const Item &item : used) {
            if (item.fieldId == field && item.reserved())
                ordered.append(item);
        }
    };
    append(PayrollItems::Addition);
    reserved(PayrollItems::GrossField);
    append(PayrollItems::Deduction);
    reserved(PayrollItems::DeductionsField);
    reserved(PayrollItems::NetField);
    return ordered;
}

RowSet entryRows(const QSqlDatabase &db, Month month, const QString &department)
{
    const QList<Item> items = itemColumns(db);
    RowSet rows(columnsWith({{QStringLiteral("ygbh"), QStringLiteral("编号")},
                             {QStringLiteral("name"), QStringLiteral("姓名")},
                             {QStringLiteral("bmmc"), QStringLiteral("部门")},
                             {QStringLiteral("bmbm"), QStringLiteral("部门编码")}},
                            items));
    for (const Line &line : readLines(db, month, items, department, QStringLiteral("g.ygbh")))
        rows.appendRow(QVariantList{line.ygbh, line.name, line.bmmc, line.bmbm}
                       + amountValues(line.amounts));
    return rows;
}

RowSet payslips(const QSqlDatabase &db, Month month, const QString &department)
{
    const QList<Item> items = itemColumns(db);
    RowSet rows(columnsWith(personColumns(), items));
    for (const Line &line :
         readLines(db, month, items, department, QStringLiteral("g.bmbm, g.ygbh")))
        rows.appendRow(QVariantList{line.bmmc, line.ygbh, line.name} + amountValues(line.amounts));
    return rows;
}

RowSet sheet(const QSqlDatabase &db, Month month, const QString &department)
{
    const QList<Item> items = itemColumns(db);
    RowSet rows(columnsWith(personColumns(), items));
    const QList<Line> lines =
        readLines(db, month, items, department, QStringLiteral("g.bmbm, g.ygbh"));
    for (const Line &line : lines)
        rows.appendRow(QVariantList{line.bmmc, line.ygbh, line.name} + amountValues(line.amounts));
    // With no row the total line holds no values.
    rows.appendRow(QVariantList{QString(), TotalText, QString()}
                   + (lines.isEmpty() ? QVariantList(items.size())
                                      : amountValues(sums(lines, items.size(), QString()))));
    return rows;
}

RowSet summary(const QSqlDatabase &db, Month month)
{
    const QList<Item> items = itemColumns(db);
    RowSet rows(columnsWith({{QStringLiteral("bmmc"), QStringLiteral("部门")}}, items));
    const QList<Line> lines = readLines(db, month, items, QString(), QStringLiteral("g.ygbh"));
    // Each department gets the sums over its code prefix, so a parent's row includes its
    // sub-departments and a line is counted in every ancestor's row. The final total line counts
    // each line once.
    for (const Departments::Department &department : Departments::list(db))
        rows.appendRow(QVariantList{department.bmmc}
                       + amountValues(sums(lines, items.size(), department.bmbm)));
    rows.appendRow(QVariantList{TotalText} + amountValues(sums(lines, items.size(), QString())));
    return rows;
}

QString monthText(Month month)
{
    return QStringLiteral("工资月份：%1年%2月").arg(month.year).arg(month.month);
}

} // namespace PayrollTables
