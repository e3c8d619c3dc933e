/*
 * Manages the account-set list in the master database together with the databases behind it. Every
 * change to the list runs under SetListLock: the list is locked, the database is made or dropped,
 * the list row is written, and release() commits. Leaving early through a return or an exception
 * discards the change. Set databases are copied from a template database, which is rebuilt when
 * its version differs, or restored from a backup. create and restore share addSet, which checks
 * the name, picks the id and code, and drops the new database again if its list row cannot be
 * written.
 */
#include "core/db/accountsetstore.h"

#include "core/db/dberror.h"
#include "core/db/schema.h"
#include "core/db/sql.h"
#include "core/db/templatebuilder.h"
#include "core/db/textfields.h"

#include <QFileInfo>
#include <QSqlQuery>

namespace {

const QString CreateFailed = QStringLiteral("建立帐套出现错误。   ");
const QString DropFailed = QStringLiteral("删除出错！    ");
const QString RestoreFailed = QStringLiteral("恢复帐套出现错误。   ");
const QString NameMissing = QStringLiteral("请输入帐套名称。   ");
// The limit is counted in UTF-16 units of the trimmed name.
constexpr int NameMaxLength = 50; // lxfs_ztmc.ztmc

// Holds the account-set list for one change; gives it up, keeping or discarding the change,
// when released or when the scope ends.
class SetListLock
{
public:
    SetListLock(const SqlDialect &dialect, const QSqlDatabase &master)
        : m_dialect(dialect)
        , m_master(master)
    {
        m_dialect.lockSetList(m_master);
    }
    // Without release(), the change is discarded. An error from the unlock itself is swallowed, so
    // the destructor never throws.
    ~SetListLock()
    {
        if (m_held) {
            try {
                m_dialect.unlockSetList(m_master, false);
            } catch (const DbError &) {
                // The connection is gone; the server lets go of the lock with it.
            }
        }
    }
    void release()
    {
        // m_held is cleared first, so if the committing unlock throws, the destructor does not try
        // to unlock again.
        m_held = false;
        m_dialect.unlockSetList(m_master, true);
    }

private:
    const SqlDialect &m_dialect;
    QSqlDatabase m_master;
    bool m_held = true;
};

DbError withContext(const QString &message, const DbError &cause)
{
    // The cause's message goes on a second line under the user-facing one.
    return DbError(message + u'\n' + cause.message());
}

} // namespace

AccountSetStore::AccountSetStore(const ConnectionSettings &settings, const QString &connectionName)
    : m_master(connectionName, settings, SqlDialect::masterCatalog(), true)
{}

bool AccountSetStore::setListExists() const
{
    return master().tables().contains(QStringLiteral("lxfs_ztmc"), Qt::CaseInsensitive);
}

void AccountSetStore::bootstrap()
{
    // The list is locked before it is looked for, so two workstations starting at once do not both
    // create it. The early return unlocks without committing, since nothing changed.
    SetListLock lock(dialect(), master());
    if (setListExists())
        return;
    Sql::exec(master(), Schema::setListStatement());
    // An existing database of the first code is kept, and only its list row is added.
    if (!dialect().databaseExists(master(), FirstSetCode))
        createFromTemplate(FirstSetCode);
    Sql::exec(master(), QStringLiteral("insert into lxfs_ztmc (id,code,ztmc) values (?,?,?)"),
              {1, FirstSetCode, FirstSetName});
    lock.release();
}

QList<AccountSet> AccountSetStore::list() const
{
    QList<AccountSet> sets;
    QSqlQuery query =
        Sql::exec(master(), QStringLiteral("select id, code, ztmc from lxfs_ztmc order by id"));
    while (query.next())
        sets.append({query.value(0).toInt(), query.value(1).toString(), query.value(2).toString()});
    return sets;
}

std::optional<AccountSet> AccountSetStore::find(const QString &code) const
{
    // Each call reads the whole list again from the server.
    for (const AccountSet &set : list()) {
        // Codes match without regard to case: lanx4 finds LANX4.
        if (set.code.compare(code, Qt::CaseInsensitive) == 0)
            return set;
    }
    return std::nullopt;
}

void AccountSetStore::ensureTemplate()
{
    const QString templateName = dialect().templateCatalog();
    // A template whose recorded version matches is reused as it is.
    if (dialect().databaseExists(master(), templateName)) {
        DbConnection existing(QStringLiteral("lanx-template-check"), settings(), templateName);
        if (TemplateBuilder::versionOf(existing.db()) == TemplateBuilder::version())
            return;
    }
    // Build under another name and swap it in complete, so that no set is ever made from a
    // half-built template.
    const QString buildName = templateName + QStringLiteral("_build");
    // A build database left by an earlier failed run is dropped first.
    dialect().dropDatabase(master(), buildName);
    {
        DbConnection building(QStringLiteral("lanx-template-build"), settings(), buildName, true);
        TemplateBuilder::build(building.db());
    }
    dialect().renameDatabase(master(), buildName, templateName);
}

void AccountSetStore::createFromTemplate(const QString &code)
{
    try {
        ensureTemplate();
        // A database of this code without a list row is a leftover of an earlier failure.
        dialect().dropDatabase(master(), code);
        dialect().copyDatabase(master(), dialect().templateCatalog(), code);
    } catch (const DbError &error) {
        // A failure in any of the three steps reaches the caller as one DbError under
        // CreateFailed.
        throw withContext(CreateFailed, error);
    }
}

Result<AccountSet> AccountSetStore::create(const QString &name)
{
    return addSet(name, [this](const QString &code) { createFromTemplate(code); });
}

Result<AccountSet> AccountSetStore::restore(const QString &file, const QString &name)
{
    // A mistyped path is a file problem, not a file of the wrong kind.
    if (!QFileInfo(file).isFile())
        throw DbError(QStringLiteral("备份文件不存在：%1").arg(file));
    // This check runs before any lock is taken, so a wrong file leaves the list untouched.
    if (!dialect().isBackupFile(file, settings()))
        return Refusal{QStringLiteral("所选文件不是本系统的帐套备份文件。   ")};
    // The lambda holds file by reference, which stays valid because addSet calls it before
    // returning.
    return addSet(name, [this, &file](const QString &code) {
        try {
            dialect().dropDatabase(master(), code);
            dialect().restoreDatabase(master(), settings(), file, code);
        } catch (const DbError &error) {
            throw withContext(RestoreFailed, error);
        }
    });
}

Result<AccountSet>
AccountSetStore::addSet(const QString &name,
                        const std::function<void(const QString &code)> &makeDatabase)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return Refusal{NameMissing};
    if (trimmed.size() > NameMaxLength)
        return Refusal{QStringLiteral("帐套名称不能超过%1个字符。   ").arg(NameMaxLength)};
    if (TextFields::hasControlCharacters(trimmed))
        return Refusal{TextFields::controlCharactersMessage(QStringLiteral("帐套名称"))};

    SetListLock lock(dialect(), master());
    const int id =
        Sql::scalar(master(), QStringLiteral("select max(id) from lxfs_ztmc")).toInt() + 1;
    const AccountSet set{id, QStringLiteral("lanx%1").arg(id), trimmed};
    // If the database cannot be made, the exception leaves through the lock's destructor and the
    // list is not changed.
    makeDatabase(set.code);
    try {
        Sql::exec(master(), QStringLiteral("insert into lxfs_ztmc (id,code,ztmc) values (?,?,?)"),
                  {set.id, set.code, set.name});
        lock.release();
    } catch (const DbError &error) {
        try {
            // The list row failed, so the database just made is dropped, keeping the list and the
            // databases matching.
            dialect().dropDatabase(master(), set.code);
        } catch (const DbError &) {
            // Left for the next creation of this code, which replaces it.
        }
        throw withContext(CreateFailed, error);
    }
    return set;
}

Status AccountSetStore::rename(int id, const QString &name)
{
    // The same name rules as in addSet apply. The change is a single update and takes no list
    // lock.
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return Refusal{NameMissing};
    if (trimmed.size() > NameMaxLength)
        return Refusal{QStringLiteral("帐套名称不能超过%1个字符。   ").arg(NameMaxLength)};
    if (TextFields::hasControlCharacters(trimmed))
        return Refusal{TextFields::controlCharactersMessage(QStringLiteral("帐套名称"))};
    Sql::exec(master(), QStringLiteral("update lxfs_ztmc set ztmc=? where id=?"), {trimmed, id});
    return Done{};
}

Status AccountSetStore::drop(const QString &code)
{
    const std::optional<AccountSet> set = find(code);
    if (!set)
        return Refusal{QStringLiteral("帐套不存在：%1").arg(code)};
    // id 1 is the first set, the one bootstrap creates.
    if (set->id == 1)
        return Refusal{QStringLiteral("第一个帐套不能删除！    ")};

    SetListLock lock(dialect(), master());
    try {
        // The database is dropped before its row is deleted. If the drop fails, the lock is
        // discarded and the row stays.
        dialect().dropDatabase(master(), set->code);
    } catch (const DbError &error) {
        throw withContext(DropFailed, error);
    }
    Sql::exec(master(), QStringLiteral("delete from lxfs_ztmc where id=?"), {set->id});
    lock.release();
    return Done{};
}
