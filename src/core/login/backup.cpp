/*
 * Names, places and writes database backups; the backup itself is made by the set's SqlDialect.
 * Month and day have no leading zero, so set code A01 on day 5 of month 3 gives
 * "A01-<year>-3-5.bak".
 */
#include "core/login/backup.h"

#include "core/context/privatefiles.h"
#include "core/db/dberror.h"
#include "core/db/sqldialect.h"

#include <QDir>

namespace Backup {

QString defaultFileName(const QString &setCode, const QDate &day)
{
    return QStringLiteral("%1-%2-%3-%4.bak")
        .arg(setCode)
        .arg(day.year())
        .arg(day.month())
        .arg(day.day());
}

QString defaultFolder(const QString &home)
{
    const QString folder = QDir(home).filePath(QStringLiteral("bak"));
    // The folder path goes through PrivateFiles::makeFolder before it is returned.
    PrivateFiles::makeFolder(folder);
    return folder;
}

void write(const QSqlDatabase &set, const ConnectionSettings &settings, const QString &file)
{
    try {
        SqlDialect::of(set).backupDatabase(set, settings, file);
    } catch (const DbError &error) {
        // The dialect's DbError is rethrown with a heading placed before its message, so callers
        // still catch a single type.
        throw DbError(QStringLiteral("备份出错！   \n") + error.message());
    }
}

} // namespace Backup
