/*
 * Accepts only catalog names of 1 to 63 ASCII letters, digits and underscores, never starting with
 * a digit.
 */
#include "core/db/sqldialect.h"

#include "core/db/dberror.h"

#include <QRegularExpression>

void SqlDialect::requirePlainName(const QString &catalog)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
    if (!plain.match(catalog).hasMatch())
        throw DbError(QStringLiteral("数据库名称不正确：%1").arg(catalog));
}
