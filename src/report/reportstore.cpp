/*
 * Loads and replaces the report table rows that share one rptname, the template family. load
 * returns them ordered by typeid; save rewrites the whole family in one transaction and renumbers
 * its records from 1 in list order.
 */
#include "report/reportstore.h"

#include "core/db/sql.h"
#include "core/db/transaction.h"

#include <QSqlQuery>

namespace ReportStore {

QList<ReportRecord> load(const QSqlDatabase &db, const QString &family)
{
    QList<ReportRecord> rows;
    QSqlQuery query = Sql::exec(db,
                                QStringLiteral("select rptname,comment,typeid,report from report "
                                               "where rptname=? order by typeid"),
                                {family});
    while (query.next())
        rows.append({query.value(0).toString(), query.value(1).toString(), query.value(2).toInt(),
                     query.value(3).toString()});
    return rows;
}

void save(const QSqlDatabase &db, const QString &family, QList<ReportRecord> &rows)
{
    // Numbered on a copy, so the caller's list changes only after the commit; an empty report text
    // is stored as a null string.
    QList<ReportRecord> numbered = rows;
    QList<QVariantList> values;
    for (int i = 0; i < numbered.size(); ++i) {
        numbered[i].typeId = i + 1;
        const ReportRecord &row = numbered.at(i);
        values.append({row.rptname, row.comment, row.typeId,
                       row.report.isEmpty() ? QVariant(QMetaType(QMetaType::QString))
                                            : QVariant(row.report)});
    }
    Transaction transaction(db);
    // Every row of the family goes first, so records left out of the list disappear.
    Sql::exec(db, QStringLiteral("delete from report where rptname=?"), {family});
    Sql::execBatch(db,
                   QStringLiteral("insert into report (rptname,comment,typeid,report) "
                                  "values (?,?,?,?)"),
                   values);
    transaction.commit();
    rows = numbered;
}

} // namespace ReportStore
