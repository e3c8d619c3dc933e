/*
 * Reads the opening and current periods from the first ztInfo row; with no row, both keep year and
 * month zero.
 */
#include "core/period/currentperiod.h"

#include "core/db/sql.h"

#include <QSqlQuery>

BooksPeriods ReadBooksPeriods(const QSqlDatabase &db)
{
    QSqlQuery query = Sql::exec(db, QStringLiteral("select qykjnf,qykjyf,kjnf,kjyf from ztInfo"));
    BooksPeriods periods;
    if (query.next()) {
        periods.opening = {query.value(0).toInt(), query.value(1).toInt()};
        periods.current = {query.value(2).toInt(), query.value(3).toInt()};
    }
    return periods;
}
