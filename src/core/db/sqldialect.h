#pragma once

#include "core/db/connectionsettings.h"
#include "core/db/dberror.h"
#include "core/db/sqlstatement.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class BulkInsert;

// Everything that differs between the two backends lives behind this interface: the SQL text
// that is not portable, and the work on whole databases (opening, creating from the template,
// copying, dropping). The rest of the program writes one statement for both.
class SqlDialect
{
public:
    virtual ~SqlDialect() = default;

    // Both defined in dialects.cpp, beside the dialects they choose from.
    static const SqlDialect &forProvider(Provider provider);
    static const SqlDialect &of(const QSqlDatabase &db);

    virtual Provider provider() const = 0;

    // --- SQL text ---
    // Turns a statement of the schema file (neutral types, "int IDENTITY") into this backend's.
    virtual QString mapDdl(const QString &statement) const = 0;
    // An aggregate giving the exact sum of a decimal(18,2) expression in integer cents, 0 when
    // there are no rows.
    virtual QString sumCents(const QString &expression) const = 0;
    // A decimal(18,2) column in exact integer cents, NULL counting as 0: terms that add up
    // exactly within a row.
    virtual QString cents(const QString &column) const = 0;
    // A decimal(18,2) column plus an integer amount of cents, exact, with NULL counting as 0:
    // the right-hand side of a relative update.
    virtual QString addCents(const QString &column, const QString &cents) const = 0;
    // A text expression with the ASCII letters A..Z turned into a..z and every other character
    // kept, so that a text search ignores the case of Latin letters alike on both backends.
    virtual QString asciiLowerCase(const QString &expression) const = 0;
    // A date-time column as its day. The drivers hand a date over several times faster than a
    // date-time, which counts in lists of thousands of rows.
    virtual QString dayOf(const QString &column) const = 0;

    // A list of groups: the rows of `table` matching `filter` (its placeholders bound to
    // `values`), grouped by `key`; of each group the `columns` of its row with the least `first`,
    // and `aggregates` over all of its rows (neither min() nor max(): SQLite picks the row).
    struct FirstRowOfGroups
    {
        QString table;
        QString filter;
        QVariantList values;
        QString key;
        QString first;
        QStringList columns;
        QStringList aggregates;
    };
    // One statement giving a row per group in the key's order: the key, the columns, the
    // aggregates, then possibly more.
    virtual Sql::Statement firstRowOfGroups(const FirstRowOfGroups &query) const = 0;

    // The statement that opens a write transaction.
    virtual QString beginTransaction() const = 0;
    // What kind of failure an error of this backend is: lock waits, serialization failures,
    // deadlocks and lost connections are transient, a unique key already taken is a conflict,
    // everything else is permanent.
    virtual DbError::Kind errorKind(const QSqlError &error) const = 0;

    // Rows into `table` at this backend's speed, inside the transaction open on `db`.
    virtual std::unique_ptr<BulkInsert> bulkInsert(const QSqlDatabase &db, const QString &table,
                                                   const QStringList &columns) const = 0;

    // Brings the planner's statistics of `table` up to date after many rows were added at once:
    // a list joining the table to itself is planned for an empty table otherwise.
    virtual void refreshStatistics(const QSqlDatabase &db, const QString &table) const = 0;

    // What running statements in one exchange gave: the rows of each, up to the first that
    // failed (its index and error; -1 when none did).
    struct Together
    {
        QList<QList<QVariantList>> rows;
        qsizetype failed = -1;
        QSqlError error;
    };
    // Runs the statements in one exchange with the server; nullopt where this backend or the
    // connection's state does not allow it, and the caller runs them one by one.
    virtual std::optional<Together> runTogether(const QSqlDatabase &db,
                                                const QList<Sql::Statement> &statements) const = 0;

    // --- changes of the code tables, told to the other connections ---
    // What a connection learned of changes to the chart of accounts, the departments and the
    // projects since it last asked. Unknown where it cannot tell now: a transaction or a
    // statement under way, a lost connection, a backend that tells nothing.
    enum class CodeChanges { Unchanged, Changed, Unknown };
    // Statements that make the database announce every committed change of those three tables
    // to the connections listening; none where this backend announces nothing (SQLite, where a
    // lookup costs no round trip and nothing is kept between statements).
    virtual QStringList codeChangeAnnouncements() const = 0;
    // The server session behind `db`, as a number the next session of the same driver does not
    // repeat; 0 where the backend announces nothing.
    virtual qint64 sessionOf(const QSqlDatabase &db) const = 0;
    // Starts listening for the announcements on `db`'s session. Throws DbError.
    virtual void listenForCodeChanges(const QSqlDatabase &db) const = 0;
    // Takes the announcements that reached `db` since the last call, without a round trip.
    virtual CodeChanges takeCodeChanges(const QSqlDatabase &db) const = 0;
    // Reads to its end the last statement's answer once its caller is done with it, so that the
    // connection is idle and can tell of announcements. Only for a statement whose rows nobody
    // else reads.
    virtual void endAnswer(const QSqlDatabase &db) const = 0;

    // --- databases ---
    // Opens the database `catalog` under the Qt connection name given. With `create`, a missing
    // database is created empty (the master list and the template under construction); without
    // it, a missing database is an error. Throws DbError.
    virtual QSqlDatabase open(const QString &connectionName, const ConnectionSettings &settings,
                              const QString &catalog, bool create) const = 0;
    virtual bool databaseExists(const QSqlDatabase &master, const QString &catalog) const = 0;
    // A consistent copy of database `from` under the name `to`, replacing nothing: `to` must
    // not exist. Nobody may be connected to `from` on PostgreSQL.
    virtual void copyDatabase(const QSqlDatabase &master, const QString &from,
                              const QString &to) const = 0;
    virtual void dropDatabase(const QSqlDatabase &master, const QString &catalog) const = 0;
    virtual void renameDatabase(const QSqlDatabase &master, const QString &from,
                                const QString &to) const = 0;

    // Writes a consistent backup of the open database `db` to `file`, replacing it; the file
    // appears under its name only when complete. Throws DbError.
    virtual void backupDatabase(const QSqlDatabase &db, const ConnectionSettings &settings,
                                const QString &file) const = 0;
    // True when the file is a backup of an account set of this system on this backend.
    virtual bool isBackupFile(const QString &file, const ConnectionSettings &settings) const = 0;
    // Makes the database `catalog`, which must not exist, from a backup file. Nothing is left
    // behind when it fails. Throws DbError.
    virtual void restoreDatabase(const QSqlDatabase &master, const ConnectionSettings &settings,
                                 const QString &file, const QString &catalog) const = 0;

    // Serialises the changes to the account-set list between workstations: creating, dropping
    // and the first-run bootstrap run between these two calls.
    virtual void lockSetList(const QSqlDatabase &master) const = 0;
    virtual void unlockSetList(const QSqlDatabase &master, bool keepChanges) const = 0;

    static QString masterCatalog() { return QStringLiteral("master"); }
    virtual QString templateCatalog() const = 0;

protected:
    // Database names come from the program (set codes), never from user text; still, only plain
    // identifiers reach a statement. Throws DbError otherwise.
    static void requirePlainName(const QString &catalog);
};
