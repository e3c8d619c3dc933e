#include "core/db/sqlitedialect.h"

#include "core/context/privatefiles.h"
#include "core/db/dberror.h"
#include "core/db/sql.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <cstdio>
#include <exception>

namespace {

// How long a statement waits for another process's write lock before it gives up.
constexpr int BusyTimeoutMs = 30000;
// Dropping waits only for a passing transaction: an open set is refused, not waited for.
constexpr int DropWaitMs = 1000;

const QString FileSuffix = QStringLiteral(".db");

void removeWithCompanions(const QString &path)
{
    for (const QString &suffix :
         {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
        QFile::remove(path + suffix);
}

} // namespace

QString SqliteDialect::mapDdl(const QString &statement) const
{
    static const QRegularExpression identity(QStringLiteral("\\bint\\s+IDENTITY\\b"),
                                             QRegularExpression::CaseInsensitiveOption);
    QString mapped = statement;
    return mapped.replace(identity, QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT"));
}

QString SqliteDialect::sumCents(const QString &expression) const
{
    // SQLite keeps decimals as doubles: round each amount to whole cents before adding, so the
    // sum is an exact integer however many rows there are.
    return QStringLiteral("coalesce(sum(cast(round((%1)*100) as integer)),0)").arg(expression);
}

QString SqliteDialect::cents(const QString &column) const
{
    return QStringLiteral("cast(round(coalesce(%1,0)*100) as integer)").arg(column);
}

QString SqliteDialect::addCents(const QString &column, const QString &cents) const
{
    // Add in whole cents and store the double nearest the exact sum, as a fresh value would be:
    // adding doubles would carry every earlier rounding into the balance.
    return QStringLiteral("round(coalesce(%1,0)*100+(%2))/100.0").arg(column, cents);
}

QString SqliteDialect::asciiLowerCase(const QString &expression) const
{
    // The built-in lower() folds ASCII letters only (no ICU extension is loaded).
    return QStringLiteral("lower(%1)").arg(expression);
}

QString SqliteDialect::dayOf(const QString &column) const
{
    // Date-times are stored as ISO texts, which Sql::dateOf reads without parsing a time.
    return column;
}

Sql::Statement SqliteDialect::firstRowOfGroups(const FirstRowOfGroups &query) const
{
    // With a single min() in a grouped query SQLite takes the other bare columns from the row
    // holding that minimum: one pass over the rows, in the index's order.
    return {QStringLiteral("select %1, %2, %3, min(%4) from %5 where %6 group by %1 order by %1")
                .arg(query.key, query.columns.join(QLatin1Char(',')),
                     query.aggregates.join(QLatin1Char(',')), query.first, query.table,
                     query.filter),
            query.values};
}

QString SqliteDialect::beginTransaction() const
{
    // Take the write lock at once, so that two writers queue on the busy timeout instead of
    // one of them failing when it upgrades a read lock.
    return QStringLiteral("BEGIN IMMEDIATE");
}

DbError::Kind SqliteDialect::errorKind(const QSqlError &error) const
{
    // The native code is SQLite's result code; an extended code keeps the primary one in its
    // low byte.
    bool ok = false;
    const int primary = error.nativeErrorCode().toInt(&ok) & 0xff;
    if (!ok)
        return DbError::Kind::Permanent;
    // SQLITE_BUSY, SQLITE_LOCKED: another connection held the lock past the busy timeout.
    if (primary == 5 || primary == 6)
        return DbError::Kind::Transient;
    // SQLITE_CONSTRAINT covers every constraint; only a unique one is a conflict.
    if (primary == 19 && error.databaseText().contains(QLatin1String("UNIQUE constraint")))
        return DbError::Kind::Conflict;
    return DbError::Kind::Permanent;
}

QString SqliteDialect::fileOf(const QString &dataFolder, const QString &catalog)
{
    const QString name = catalog == QLatin1String("template") ? catalog : catalog + FileSuffix;
    return QDir(dataFolder).filePath(name);
}

QString SqliteDialect::folderOf(const QSqlDatabase &master)
{
    return QFileInfo(master.databaseName()).absolutePath();
}

QSqlDatabase SqliteDialect::open(const QString &connectionName, const ConnectionSettings &settings,
                                 const QString &catalog, bool create) const
{
    requirePlainName(catalog);
    const QString path = fileOf(settings.dataFolder, catalog);
    if (create) {
        if (!PrivateFiles::makeFolder(settings.dataFolder))
            throw DbError(QStringLiteral("无法建立数据文件夹：%1").arg(settings.dataFolder));
        PrivateFiles::createEmpty(path); // an existing file is opened as it is
    } else if (!QFileInfo::exists(path)) {
        throw DbError(QStringLiteral("数据库连接失败！    \n找不到数据库文件：%1").arg(path));
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    db.setDatabaseName(path);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs));
    if (!db.open()) {
        const QString why = db.lastError().text();
        throw DbError(QStringLiteral("数据库连接失败！    \n%1：%2").arg(path, why));
    }
    try {
        // The first statement touches the file: an unwritable folder fails here, not later.
        Sql::exec(db, QStringLiteral("PRAGMA journal_mode=WAL"));
    } catch (const DbError &error) {
        db.close();
        throw DbError(QStringLiteral("数据库连接失败！    \n%1：%2").arg(path, error.message()));
    }
    return db;
}

bool SqliteDialect::databaseExists(const QSqlDatabase &master, const QString &catalog) const
{
    requirePlainName(catalog);
    return QFileInfo::exists(fileOf(folderOf(master), catalog));
}

void SqliteDialect::copyDatabase(const QSqlDatabase &master, const QString &from,
                                 const QString &to) const
{
    requirePlainName(from);
    requirePlainName(to);
    const QString folder = folderOf(master);
    readFile(fileOf(folder, from),
             [&](const QSqlDatabase &source) { vacuumInto(source, fileOf(folder, to)); });
}

void SqliteDialect::vacuumInto(const QSqlDatabase &source, const QString &target)
{
    // VACUUM INTO writes a consistent copy even while others have the source open; the copy
    // gets its final name only when it is complete.
    const QString partial = target + QStringLiteral(".part");
    removeWithCompanions(partial);
    // VACUUM INTO fills an empty file and keeps its mode.
    if (!PrivateFiles::createEmpty(partial))
        throw DbError(QStringLiteral("无法写入文件：%1").arg(target));
    try {
        Sql::exec(source, QStringLiteral("VACUUM INTO ?"), {partial});
    } catch (...) {
        removeWithCompanions(partial);
        throw;
    }
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(target).constData())
        != 0) {
        removeWithCompanions(partial);
        throw DbError(QStringLiteral("无法写入文件：%1").arg(target));
    }
}

void SqliteDialect::readFile(const QString &path,
                             const std::function<void(const QSqlDatabase &)> &work)
{
    const QString name = QStringLiteral("lanx-file-%1").arg(quintptr(&work));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(
            QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs));
        std::exception_ptr failure;
        if (!db.open()) {
            failure = std::make_exception_ptr(
                DbError(QStringLiteral("无法打开文件：%1\n%2").arg(path, db.lastError().text())));
        } else {
            try {
                work(db);
            } catch (...) {
                failure = std::current_exception();
            }
            db.close();
        }
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        if (failure)
            std::rethrow_exception(failure);
    }
}

void SqliteDialect::backupDatabase(const QSqlDatabase &db, const ConnectionSettings &,
                                   const QString &file) const
{
    vacuumInto(db, file);
}

bool SqliteDialect::isBackupFile(const QString &file, const ConnectionSettings &) const
{
    QFile probe(file);
    if (!probe.open(QIODevice::ReadOnly) || probe.read(16) != QByteArray("SQLite format 3\0", 16))
        return false;
    probe.close();
    bool ours = false;
    try {
        readFile(file, [&ours](const QSqlDatabase &db) {
            const QStringList tables = db.tables();
            ours = tables.contains(QStringLiteral("schema_version"))
                   && tables.contains(QStringLiteral("ztInfo"))
                   && tables.contains(QStringLiteral("account"));
        });
    } catch (const DbError &) {
        return false;
    }
    return ours;
}

void SqliteDialect::restoreDatabase(const QSqlDatabase &master, const ConnectionSettings &,
                                    const QString &file, const QString &catalog) const
{
    requirePlainName(catalog);
    const QString target = fileOf(folderOf(master), catalog);
    if (QFileInfo::exists(target))
        throw DbError(QStringLiteral("数据库已存在：%1").arg(catalog));
    readFile(file, [&target](const QSqlDatabase &backup) { vacuumInto(backup, target); });
}

void SqliteDialect::dropDatabase(const QSqlDatabase &master, const QString &catalog) const
{
    requirePlainName(catalog);
    const QString path = fileOf(folderOf(master), catalog);
    if (QFileInfo::exists(path))
        removeUnused(path);
    removeWithCompanions(path);
}

namespace {

bool isBusy(const QSqlQuery &query)
{
    // SQLITE_BUSY and SQLITE_LOCKED. Any other failure (a file that is no database, such as a
    // template whose building broke off) does not stop the removal.
    const QString code = query.lastError().nativeErrorCode();
    return code == QLatin1String("5") || code == QLatin1String("6");
}

bool inUseElsewhere(const QSqlDatabase &db)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA journal_mode=DELETE")))
        return isBusy(query);
    if (query.next()
        && query.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0)
        return true;
    query.finish();
    if (!query.exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE"))
        || !query.exec(QStringLiteral("BEGIN EXCLUSIVE")))
        return isBusy(query);
    return false;
}

} // namespace

void SqliteDialect::removeUnused(const QString &path)
{
    // Every connection of a database in WAL mode holds a shared lock on the file for as long as
    // it is open, and leaving WAL mode needs the only lock: it fails while another workstation
    // has the set open, as DROP DATABASE does on a server. The exclusive lock taken then is held
    // until the file is gone, so that nobody opens the set in between.
    const QString name = QStringLiteral("lanx-drop-%1").arg(quintptr(&path));
    QString refusal;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(DropWaitMs));
        if (!db.open()) {
            refusal = db.lastError().text();
        } else {
            if (inUseElsewhere(db))
                refusal = QStringLiteral("数据库正在使用中：%1").arg(path);
            else if (!QFile::remove(path))
                refusal = QStringLiteral("无法删除数据库文件：%1").arg(path);
            db.close();
        }
        db = QSqlDatabase();
    }
    QSqlDatabase::removeDatabase(name);
    if (!refusal.isEmpty())
        throw DbError(refusal);
}

void SqliteDialect::renameDatabase(const QSqlDatabase &master, const QString &from,
                                   const QString &to) const
{
    requirePlainName(from);
    requirePlainName(to);
    const QString folder = folderOf(master);
    const QString target = fileOf(folder, to);
    removeWithCompanions(target);
    if (std::rename(QFile::encodeName(fileOf(folder, from)).constData(),
                    QFile::encodeName(target).constData())
        != 0)
        throw DbError(QStringLiteral("无法写入数据库文件：%1").arg(target));
}

void SqliteDialect::lockSetList(const QSqlDatabase &master) const
{
    Sql::exec(master, beginTransaction());
}

void SqliteDialect::unlockSetList(const QSqlDatabase &master, bool keepChanges) const
{
    Sql::exec(master, keepChanges ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK"));
}

void SqliteDialect::refreshStatistics(const QSqlDatabase &, const QString &) const
{
    // SQLite plans from its indexes alone until ANALYZE is first run, and none ever is here.
}

QStringList SqliteDialect::codeChangeAnnouncements() const
{
    return {};
}

qint64 SqliteDialect::sessionOf(const QSqlDatabase &) const
{
    return 0;
}

void SqliteDialect::listenForCodeChanges(const QSqlDatabase &) const {}

SqlDialect::CodeChanges SqliteDialect::takeCodeChanges(const QSqlDatabase &) const
{
    return CodeChanges::Unknown;
}

void SqliteDialect::endAnswer(const QSqlDatabase &) const {}

std::optional<SqlDialect::Together> SqliteDialect::runTogether(const QSqlDatabase &,
                                                               const QList<Sql::Statement> &) const
{
    return std::nullopt; // a statement costs no round trip here
}
