#pragma once

#include "core/db/sqlstatement.h"

#include <QSqlDatabase>

// A write transaction that rolls back unless commit() was called: every early return and
// every exception leaves the books as they were.
//
// Guards nest: a guard opened while another one is open on the same connection becomes a
// savepoint inside it, so a helper that needs a transaction can open one whether or not its
// caller already did. An inner guard that rolls back undoes only its own work; an inner commit
// takes effect only when the outermost guard commits.
//
// A transaction whose work begins and ends with statements that can be sent together may start
// with them: the server then sees its start with the first of them and its commit with the last
// (one exchange each on PostgreSQL, where a short write is otherwise mostly waiting).
class Transaction
{
public:
    // WithFirstStatements: until begin() or commitWith(), only another guard may run anything
    // on the connection (its start sends this one's first).
    enum class Start { Now, WithFirstStatements };

    explicit Transaction(const QSqlDatabase &db, Start start = Start::Now); // throws DbError
    ~Transaction();

    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    // Runs the first statements of the work, after the start where it is still to be sent, in
    // one exchange where the backend allows; the rows of each. Throws DbError.
    QList<QList<QVariantList>> begin(const QList<Sql::Statement> &statements);

    void commit(); // throws DbError; the transaction is over either way
    // Runs the last statements of the work and commits, in one exchange where the backend
    // allows. Throws DbError; the transaction is over either way.
    void commitWith(const QList<Sql::Statement> &statements);

    // How many guards are open on this connection (0 outside any transaction).
    static int depth(const QSqlDatabase &db);

private:
    void rollback();
    void close();
    QString savepoint() const;
    QString startStatement() const;
    // Takes back the start this guard still owes the server; true when it did.
    bool takeWaitingStart();
    // Puts that start ahead of the statements; true when there was one.
    bool startWith(QList<Sql::Statement> &statements);

    QSqlDatabase m_db;
    int m_level = 0; // 0 for the outermost guard, n for the n-th savepoint inside it
    bool m_open = false;
};
