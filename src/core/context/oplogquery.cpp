/*
 * Builds the WHERE text and its bound values from a filter, and uses that one text both to list
 * and to delete usage-log rows. So a delete removes exactly the rows that a list with the same
 * filter shows. It also reads the operator names the filter can choose from.
 */
#include "core/context/oplogquery.h"

#include "core/db/sql.h"

#include <QDateTime>
#include <QSqlQuery>

namespace OpLog {

QString condition(const Filter &filter, QVariantList *values)
{
    // Starting with 1=1 lets every condition be appended with " and". The placeholders appear in
    // the same order as their values are appended, which the binding relies on.
    QString text = QStringLiteral(" where  1=1 ");
    if (!filter.operatorName.isEmpty() && filter.operatorName != AllOperators) {
        text += QStringLiteral(" and czy=?");
        values->append(filter.operatorName);
    }
    if (filter.from.isValid()) {
        text += QStringLiteral(" and rq >= ?");
        values->append(Sql::dateValue(filter.from));
    }
    if (filter.to.isValid()) {
        text += QStringLiteral(" and rq <= ?");
        values->append(Sql::dateValue(filter.to));
    }
    return text;
}

QString listStatement(const Filter &filter, QVariantList *values)
{
    // Rows of the same minute are ordered by id, newest first.
    return QStringLiteral("select * from Oplog ") + condition(filter, values)
           + QStringLiteral(" order by rq desc, id desc");
}

RowSet list(const QSqlDatabase &db, const Filter &filter)
{
    QVariantList values;
    const QString statement = listStatement(filter, &values);
    QSqlQuery query = Sql::exec(db, statement, values);
    RowSet rows = RowSet::fromQuery(query);
    rows.setCaption(QStringLiteral("czy"), QStringLiteral("操作员"));
    rows.setCaption(QStringLiteral("title"), QStringLiteral("内容"));
    rows.setCaption(QStringLiteral("rq"), QStringLiteral("时间"));
    return rows;
}

int deleteMatching(const QSqlDatabase &db, const Filter &filter)
{
    QVariantList values;
    // An empty filter leaves only 1=1, so every entry is deleted.
    const QString statement = QStringLiteral("delete from Oplog ") + condition(filter, &values);
    return Sql::exec(db, statement, values).numRowsAffected();
}

QStringList operatorNames(const QSqlDatabase &db)
{
    QStringList names;
    QSqlQuery query = Sql::exec(db, QStringLiteral("select id,name from op_detail order by id"));
    while (query.next())
        names << query.value(1).toString();
    return names;
}

} // namespace OpLog
