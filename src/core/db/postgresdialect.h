/*
 * Supplies the PostgreSQL answers to the SqlDialect interface: SQL text, error classification, a
 * COPY-based bulk insert, change announcements over LISTEN/NOTIFY, and database-level management.
 * The class holds no state, so one static instance serves every connection, and PostgresCopy
 * builds a temporary one just to classify an error.
 */
#pragma once

#include "core/db/sqldialect.h"

// PostgreSQL: every account set is a database on one server; the account-set list lives in the
// database "master"; the template is a database from which new sets are created.
class PostgresDialect : public SqlDialect
{
public:
    Provider provider() const override { return Provider::PostgreSQL; }
    QString mapDdl(const QString &statement) const override;
    QString sumCents(const QString &expression) const override;
    QString cents(const QString &column) const override;
    QString addCents(const QString &column, const QString &cents) const override;
    QString asciiLowerCase(const QString &expression) const override;
    QString dayOf(const QString &column) const override;
    Sql::Statement firstRowOfGroups(const FirstRowOfGroups &query) const override;
    QString beginTransaction() const override;
    DbError::Kind errorKind(const QSqlError &error) const override;
    // Returns a COPY writer that starts the stream only on its first row.
    std::unique_ptr<BulkInsert> bulkInsert(const QSqlDatabase &db, const QString &table,
                                           const QStringList &columns) const override;
    void refreshStatistics(const QSqlDatabase &db, const QString &table) const override;
    std::optional<Together> runTogether(const QSqlDatabase &db,
                                        const QList<Sql::Statement> &statements) const override;
    // A trigger function, then a drop and a create of each table's statement-level trigger, so
    // that running the list again replaces the triggers instead of duplicating them.
    QStringList codeChangeAnnouncements() const override;
    // The server process ID of the connection, read through libpq.
    qint64 sessionOf(const QSqlDatabase &db) const override;
    void listenForCodeChanges(const QSqlDatabase &db) const override;
    // Returns Unknown while a transaction or statement is open, Changed when a notice on the
    // lanx_codes channel was waiting, and Unchanged otherwise. Notices are consumed, so a repeat
    // call with no new changes gives Unchanged.
    CodeChanges takeCodeChanges(const QSqlDatabase &db) const override;
    // Collects the end of an answer that Qt left unread, and only while the connection is still
    // inside an active statement.
    void endAnswer(const QSqlDatabase &db) const override;

    QSqlDatabase open(const QString &connectionName, const ConnectionSettings &settings,
                      const QString &catalog, bool create) const override;
    bool databaseExists(const QSqlDatabase &master, const QString &catalog) const override;
    void copyDatabase(const QSqlDatabase &master, const QString &from,
                      const QString &to) const override;
    void dropDatabase(const QSqlDatabase &master, const QString &catalog) const override;
    void renameDatabase(const QSqlDatabase &master, const QString &from,
                        const QString &to) const override;
    void backupDatabase(const QSqlDatabase &db, const ConnectionSettings &settings,
                        const QString &file) const override;
    bool isBackupFile(const QString &file, const ConnectionSettings &settings) const override;
    void restoreDatabase(const QSqlDatabase &master, const ConnectionSettings &settings,
                         const QString &file, const QString &catalog) const override;
    void lockSetList(const QSqlDatabase &master) const override;
    void unlockSetList(const QSqlDatabase &master, bool keepChanges) const override;
    QString templateCatalog() const override { return QStringLiteral("lanx_template"); }

private:
    static QSqlDatabase connect(const QString &connectionName, const ConnectionSettings &settings,
                                const QString &catalog);
    static void createEmpty(const ConnectionSettings &settings, const QString &catalog);
};
