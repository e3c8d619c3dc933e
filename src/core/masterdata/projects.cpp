/*
 * Keeps the project table xmbm, whose rows pair a code with a name, and guards changes to it. list
 * reads every row ordered by code. save checks the typed code and name, refuses a code another row
 * holds, then inserts or updates. isUsed looks for a code in account and xmqc; save consults it
 * before changing a code, and checkRemove before a delete. checkRemove can be called alone to ask
 * first, and remove runs it again before deleting.
 */
#include "core/masterdata/projects.h"

#include "core/db/sql.h"
#include "core/db/textfields.h"

#include <QSqlQuery>

namespace Projects {

QList<Project> list(const QSqlDatabase &db)
{
    QList<Project> projects;
    QSqlQuery query = Sql::exec(db, QStringLiteral("select xmbm, xmmc from xmbm order by xmbm"));
    while (query.next())
        projects.append({query.value(0).toString(), query.value(1).toString()});
    return projects;
}

bool isUsed(const QSqlDatabase &db, const QString &code)
{
    // A matching row in either table is enough; an invalid result from Sql::scalar is taken to
    // mean no row matched.
    return Sql::scalar(db, QStringLiteral("select xmbm from account where xmbm = ?"), {code})
               .isValid()
           || Sql::scalar(db, QStringLiteral("select xmbm from xmqc where xmbm = ?"), {code})
                  .isValid();
}

Result<QString> save(const QSqlDatabase &db, const QString &code, const QString &name,
                     const QString &oldCode)
{
    const QString typed = code.trimmed();
    if (typed.isEmpty())
        return Refusal{QStringLiteral("请输入编码。")};
    if (typed.size() > CodeMaxLength)
        return Refusal{QStringLiteral("项目编码最多%1位。").arg(CodeMaxLength)};
    if (name.trimmed().size() > NameMaxLength)
        return Refusal{QStringLiteral("项目名称不能超过%1个字符。").arg(NameMaxLength)};
    if (TextFields::hasControlCharacters(typed) || TextFields::hasControlCharacters(name))
        return Refusal{TextFields::controlCharactersMessage(QStringLiteral("项目编码和名称"))};
    // Only a null oldCode means a new project; an empty but non-null string is taken as the code
    // of an existing row.
    const bool adding = oldCode.isNull();
    // When editing, the row's own code is excluded, so saving 01 with its code unchanged is no
    // duplicate, while changing 01 to 02 is refused if 02 exists.
    const QVariant taken =
        adding
            ? Sql::scalar(db, QStringLiteral("select xmbm from xmbm where xmbm = ?"), {typed})
            : Sql::scalar(db, QStringLiteral("select xmbm from xmbm where xmbm = ? and xmbm <> ?"),
                          {typed, oldCode});
    if (taken.isValid())
        return Refusal{QStringLiteral("编码重复,请重新输入。")};
    if (adding) {
        Sql::exec(db, QStringLiteral("insert into xmbm (xmbm, xmmc) values (?, ?)"),
                  {typed, name.trimmed()});
        return typed;
    }
    // Voucher lines and openings name a project by its code.
    if (typed != oldCode && isUsed(db, oldCode))
        return Refusal{QStringLiteral("编码已用不能修改。")};
    // The update is keyed on oldCode, so a change of code moves the row itself. A used project
    // reaches here only with its code unchanged, and its name can still change.
    Sql::exec(db, QStringLiteral("update xmbm set xmbm = ?, xmmc = ? where xmbm = ?"),
              {typed, name.trimmed(), oldCode});
    return typed;
}

Status checkRemove(const QSqlDatabase &db, const QString &code)
{
    if (!Sql::scalar(db, QStringLiteral("select xmbm from xmbm where xmbm = ?"), {code}).isValid())
        return Refusal{QStringLiteral("项目不存在：%1").arg(code)};
    if (isUsed(db, code))
        return Refusal{QStringLiteral("已使用不能删除。")};
    return Done{};
}

Status remove(const QSqlDatabase &db, const QString &code)
{
    const Status allowed = checkRemove(db, code);
    if (allowed)
        Sql::exec(db, QStringLiteral("delete from xmbm where xmbm = ?"), {code});
    return allowed;
}

} // namespace Projects
