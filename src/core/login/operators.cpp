/*
 * Reads and maintains the op_detail table of one account set: login, the operator list, adding,
 * renaming, deleting and passwords. Stored passwords are checked by passwordMatches, which accepts
 * the empty text, a hash or the scrambled form, while new passwords are written only as
 * PasswordHash hashes; logIn replaces an older form once the typed password is known to match.
 * Rights are the twenty columns bz1..bz20, always written through rightColumns and rightValues in
 * the same order so that columns and placeholders line up. update, remove and clearPassword refuse
 * operator 1.
 */
#include "core/login/operators.h"

#include "core/context/scramble.h"
#include "core/db/sql.h"
#include "core/db/textfields.h"
#include "core/db/transaction.h"
#include "core/login/passwordhash.h"

#include <QSqlQuery>

namespace Operators {

namespace {

const QString NameEmpty = QStringLiteral("用户名不能为空！   ");
const QString NameUnknown = QStringLiteral("用户名不正确，不能打开财务系统！   ");
const QString PasswordWrong = QStringLiteral("密码不正确，不能打开财务系统！   ");

// True when the typed password opens the stored one: a hash, the empty text, or the
// scrambled form an earlier version wrote.
bool passwordMatches(const QString &typed, const QString &stored, quint16 legacyKey)
{
    // Tested first: an empty stored password matches only an empty typed one, before the hash and
    // scramble paths are tried.
    if (stored.isEmpty())
        return typed.isEmpty();
    if (PasswordHash::isHash(stored))
        return PasswordHash::verify(typed, stored);
    // Whatever is neither empty nor a hash is taken as the scrambled form of an earlier version.
    return Unscramble(stored, legacyKey) == typed;
}

// Yields "bz1,bz2,...,bz20", the column order in which rightValues supplies the values.
QString rightColumns()
{
    QStringList columns;
    for (int i = 1; i <= RightCount; ++i)
        columns << QStringLiteral("bz%1").arg(i);
    return columns.join(u',');
}

QVariantList rightValues(const QList<int> &rights)
{
    QVariantList values;
    for (int i = 1; i <= RightCount; ++i)
        values << (i < rights.size() && rights.at(i) == 1 ? 1 : 0);
    return values;
}

// add passes 0 so that every existing operator counts as a clash; update passes the operator's own
// id so that keeping or recasing his own name is allowed.
std::optional<Refusal> checkName(const QSqlDatabase &db, const QString &name, int ownId)
{
    if (name.isEmpty())
        return Refusal{QStringLiteral("请输入姓名。   ")};
    // The length counts QString characters, against the 10 the vouchers hold.
    if (name.size() > NameMaxLength)
        return Refusal{QStringLiteral("操作员姓名不能超过%1个字符。   ").arg(NameMaxLength)};
    if (TextFields::hasControlCharacters(name))
        return Refusal{TextFields::controlCharactersMessage(QStringLiteral("操作员姓名"))};
    // Names are matched without regard to letter case at login, so two operators may not
    // share one.
    for (const Operator &other : list(db)) {
        if (other.id != ownId && other.name.compare(name, Qt::CaseInsensitive) == 0)
            return Refusal{QStringLiteral("操作员姓名已存在。   ")};
    }
    return std::nullopt;
}

} // namespace

QList<Operator> list(const QSqlDatabase &db)
{
    QList<Operator> operators;
    QSqlQuery query = Sql::exec(db, QStringLiteral("select id, name from op_detail order by id"));
    while (query.next())
        operators.append({query.value(0).toInt(), query.value(1).toString()});
    return operators;
}

std::optional<QSqlRecord> read(const QSqlDatabase &db, int id)
{
    QSqlQuery query = Sql::exec(db, QStringLiteral("select * from op_detail where id=?"), {id});
    if (!query.next())
        return std::nullopt;
    return query.record();
}

QList<int> rightsOf(const QSqlRecord &row)
{
    // Size RightCount + 1 with index 0 unused; a null column or any value other than 1 counts as
    // not held.
    QList<int> rights(RightCount + 1, 0);
    for (int i = 1; i <= RightCount; ++i) {
        const QVariant value = row.value(QStringLiteral("bz%1").arg(i));
        rights[i] = !value.isNull() && value.toInt() == 1 ? 1 : 0;
    }
    return rights;
}

Result<Login> logIn(const QSqlDatabase &db, const QString &typedName, const QString &typedPassword,
                    quint16 legacyKey, const QString &onlyId)
{
    // Only the name is trimmed; the password is compared exactly as typed.
    const QString name = typedName.trimmed();
    if (name.isEmpty())
        return Refusal{NameEmpty};
    QString sql = QStringLiteral("select * from op_detail");
    QVariantList values;
    // Restricting by id makes every other operator fall through to the unknown-name refusal.
    if (!onlyId.isEmpty()) {
        sql += QStringLiteral(" where id = ?");
        values << onlyId.toInt();
    }
    QSqlQuery query = Sql::exec(db, sql + QStringLiteral(" order by id"), values);
    // The first row in id order whose name matches without regard to case decides: a wrong
    // password there refuses the login and no later row is tried.
    while (query.next()) {
        if (query.value(QStringLiteral("name")).toString().compare(name, Qt::CaseInsensitive) != 0)
            continue;
        const QString stored = query.value(QStringLiteral("password")).toString();
        if (!passwordMatches(typedPassword, stored, legacyKey))
            return Refusal{PasswordWrong};
        Login login{query.value(QStringLiteral("id")).toInt(),
                    query.value(QStringLiteral("name")).toString(), query.record(),
                    stored.isEmpty()};
        // Ends the select before the update below runs on the same connection.
        query.finish();
        // A password scrambled by an earlier version, or hashed with fewer iterations than
        // today's, is hashed again now that the typed one is known to be right.
        if (PasswordHash::needsRehash(stored)) {
            Sql::exec(db, QStringLiteral("update op_detail set password=? where id=?"),
                      {PasswordHash::hash(typedPassword), login.id});
        }
        return login;
    }
    return Refusal{NameUnknown};
}

void ensureAdministrator(const QSqlDatabase &db)
{
    // Only an empty table receives the administrator; a table with any row is left as it is.
    if (Sql::scalar(db, QStringLiteral("select count(*) from op_detail")).toInt() > 0)
        return;
    // Every right held: 21 entries of 1, index 0 ignored by rightValues. The empty password makes
    // his first login ask for one.
    QList<int> all(RightCount + 1, 1);
    Sql::exec(db,
              QStringLiteral("insert into op_detail (id,name,password,%1) values (?,?,?%2)")
                  .arg(rightColumns(), QStringLiteral(",?").repeated(RightCount)),
              QVariantList{AdministratorId, QStringLiteral("管理员"), QString()}
                  + rightValues(all));
}

Result<int> add(const QSqlDatabase &db, const QString &name, const QString &password,
                const QList<int> &rights)
{
    const QString trimmed = name.trimmed();
    // The count limit is checked before the name, so a full table refuses even a valid name.
    if (Sql::scalar(db, QStringLiteral("select count(*) from op_detail")).toInt() >= MaxOperators)
        return Refusal{QStringLiteral("操作员最多10000个。  ")};
    if (const auto refusal = checkName(db, trimmed, 0))
        return *refusal;
    Transaction transaction(db);
    // max(id) is read inside the transaction that inserts the row; on an empty table it is null
    // and reads as 0, giving id 1.
    const int id = Sql::scalar(db, QStringLiteral("select max(id) from op_detail")).toInt() + 1;
    Sql::exec(db,
              QStringLiteral("insert into op_detail (id,name,password,%1) values (?,?,?%2)")
                  .arg(rightColumns(), QStringLiteral(",?").repeated(RightCount)),
              QVariantList{id, trimmed, PasswordHash::hash(password.trimmed())}
                  + rightValues(rights));
    transaction.commit();
    return id;
}

Status update(const QSqlDatabase &db, int id, const QString &name, const QList<int> &rights)
{
    if (id == AdministratorId)
        return Refusal{QStringLiteral("管理员不能修改。   ")};
    const QString trimmed = name.trimmed();
    if (const auto refusal = checkName(db, trimmed, id))
        return *refusal;
    // Placeholder order is name, bz1..bz20, then id, matching the values list below.
    QStringList assignments = {QStringLiteral("name=?")};
    for (int i = 1; i <= RightCount; ++i)
        assignments << QStringLiteral("bz%1=?").arg(i);
    Sql::exec(db, QStringLiteral("update op_detail set %1 where id=?").arg(assignments.join(u',')),
              QVariantList{trimmed} + rightValues(rights) + QVariantList{id});
    return Done{};
}

Status remove(const QSqlDatabase &db, int id)
{
    if (id == AdministratorId)
        return Refusal{QStringLiteral("管理员不能删除。   ")};
    Sql::exec(db, QStringLiteral("delete from op_detail where id=?"), {id});
    return Done{};
}

Status clearPassword(const QSqlDatabase &db, int id)
{
    if (id == AdministratorId)
        return Refusal{QStringLiteral("管理员密码不能取消。   ")};
    Sql::exec(db, QStringLiteral("update op_detail set password='' where id=?"), {id});
    return Done{};
}

Status changePassword(const QSqlDatabase &db, int id, const QString &oldPassword,
                      const QString &newPassword, const QString &confirmation, quint16 legacyKey)
{
    const QVariant row =
        Sql::scalar(db, QStringLiteral("select password from op_detail where id=?"), {id});
    // An operator deleted meanwhile from another workstation has no password to change.
    if (!row.isValid())
        return Refusal{QStringLiteral("操作员不存在。   ")};
    // The old password is accepted in every stored form, as at login, while the new one is always
    // stored as a hash.
    if (!passwordMatches(oldPassword, row.toString(), legacyKey))
        return Refusal{QStringLiteral("原密码不正确！   ")};
    // The confirmation is compared untrimmed, but emptiness is judged after trimming, so a new
    // password of only blanks is refused.
    if (newPassword != confirmation)
        return Refusal{QStringLiteral("两次输入不一致，请重新输入新密码！   ")};
    if (newPassword.trimmed().isEmpty())
        return Refusal{QStringLiteral("密码不能为空，请修改！   ")};
    Sql::exec(db, QStringLiteral("update op_detail set password=? where id=?"),
              {PasswordHash::hash(newPassword.trimmed()), id});
    return Done{};
}

} // namespace Operators
