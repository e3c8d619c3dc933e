/*
 * Appends one usage-log row, taking the next id from the current maximum and rounding the time
 * down to the minute.
 */
#include "core/context/oplog.h"

#include "core/db/sql.h"

namespace OpLog {

bool write(const QSqlDatabase &db, const QString &operatorName, const QString &text,
           const QDateTime &when)
{
    const QVariant highest = Sql::scalar(db, QStringLiteral("select max(id) from Oplog"));
    // An empty table gives a null max, so the first entry gets id 1.
    const int id = highest.isNull() ? 1 : highest.toInt() + 1;
    if (id > MaxId)
        return false;
    QDateTime minute = when;
    // Seconds and milliseconds are dropped, and the date is kept: 10:42:37 is stored as 10:42.
    minute.setTime(QTime(when.time().hour(), when.time().minute()));
    Sql::exec(db, QStringLiteral("insert into Oplog (id,czy,title,rq) values (?,?,?,?)"),
              {id, operatorName, text, Sql::dateTimeValue(minute)});
    return true;
}

} // namespace OpLog
