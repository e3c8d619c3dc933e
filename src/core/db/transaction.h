#pragma once

#include <QSqlDatabase>

// A write transaction that rolls back unless commit() was called: every early return and
// every exception leaves the books as they were.
//
// Guards nest: a guard opened while another one is open on the same connection becomes a
// savepoint inside it, so a helper that needs a transaction can open one whether or not its
// caller already did. An inner guard that rolls back undoes only its own work; an inner commit
// takes effect only when the outermost guard commits.
class Transaction
{
public:
    explicit Transaction(const QSqlDatabase &db); // throws DbError
    ~Transaction();

    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit(); // throws DbError; the transaction is over either way

    // How many guards are open on this connection (0 outside any transaction).
    static int depth(const QSqlDatabase &db);

private:
    void rollback();
    void close();
    QString savepoint() const;

    QSqlDatabase m_db;
    int m_level = 0; // 0 for the outermost guard, n for the n-th savepoint inside it
    bool m_open = false;
};
