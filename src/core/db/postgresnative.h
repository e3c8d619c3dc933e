#pragma once

#include "core/db/dberror.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

#include <libpq-fe.h>

// The libpq connection the Qt driver holds, for the work Qt's driver does not offer (COPY,
// notifications). Throws DbError on a connection that is not PostgreSQL's.
inline PGconn *nativeHandle(const QSqlDatabase &db)
{
    // Qt names the type by the struct behind libpq's typedef.
    const QVariant handle = db.driver()->handle();
    const char *type = handle.isValid() ? handle.typeName() : "";
    if (qstrcmp(type, "PGconn*") != 0 && qstrcmp(type, "pg_conn*") != 0)
        throw DbError(QStringLiteral("数据库操作失败：连接不是PostgreSQL连接"));
    return *static_cast<PGconn *const *>(handle.constData());
}
