#pragma once

#include <QString>

#include <stdexcept>

// A database or file operation failed: the server is unreachable, a statement was rejected, a
// file could not be written. The core throws it; the screens and the command line catch it at
// their edge and show its text. Refusals by the rules of the books are not errors of this kind:
// they come back as values carrying the system's message.
//
// A transient error (a lock wait that timed out, a serialization failure, a deadlock, a lost
// connection) may succeed when the whole transaction is tried again; so may a conflict, a unique
// key that another writer took meanwhile, for work that reads the keys it writes afresh (voucher
// numbers). A permanent one (a rejected statement, a value that does not fit) fails the same way
// every time and is never retried.
class DbError : public std::runtime_error
{
public:
    enum class Kind { Permanent, Transient, Conflict };

    explicit DbError(const QString &message, Kind kind = Kind::Permanent)
        : std::runtime_error(message.toStdString())
        , m_message(message)
        , m_kind(kind)
    {}

    const QString &message() const { return m_message; }
    Kind kind() const { return m_kind; }
    bool isTransient() const { return m_kind == Kind::Transient; }
    bool isConflict() const { return m_kind == Kind::Conflict; }

private:
    QString m_message;
    Kind m_kind;
};
