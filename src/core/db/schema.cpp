/*
 * Splits the bundled schema.sql into statements for one backend: lines are gathered until one ends
 * in a semicolon, each statement goes through the dialect's mapDdl, and the dialect's code-change
 * announcements follow; setListStatement gives fixed DDL for the master list.
 */
#include "core/db/schema.h"

#include "core/db/dberror.h"
#include "core/db/sqldialect.h"

#include <QFile>

namespace Schema {

QString resourceText(const QString &name)
{
    QFile file(QStringLiteral(":/lanx/db/") + name);
    if (!file.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("缺少程序数据文件：%1").arg(name));
    return QString::fromUtf8(file.readAll());
}

QStringList accountSetStatements(const SqlDialect &dialect)
{
    QStringList statements;
    QString current;
    const QStringList lines = resourceText(QStringLiteral("schema.sql")).split(u'\n');
    for (const QString &line : lines) {
        const QString trimmed = line.trimmed();
        // Only whole-line comments are skipped; a "--" after code on a line stays in the
        // statement.
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1String("--")))
            continue;
        current += line + u'\n';
        if (trimmed.endsWith(u';')) {
            // Drops the closing semicolon and the newline after it: "...);\n" becomes "...)".
            current.chop(current.size() - current.lastIndexOf(u';'));
            statements.append(dialect.mapDdl(current.trimmed()));
            current.clear();
        }
    }
    return statements + dialect.codeChangeAnnouncements();
}

QString setListStatement()
{
    return QStringLiteral("CREATE TABLE lxfs_ztmc (\n"
                          "    id    int NOT NULL PRIMARY KEY,\n"
                          "    code  varchar(18) NOT NULL,\n"
                          "    ztmc  varchar(50)\n"
                          ")");
}

} // namespace Schema
