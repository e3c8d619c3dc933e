#pragma once

#include "core/masterdata/codelookup.h"

#include <QHash>
#include <QSqlDatabase>

// The chart of accounts, the departments and the projects as one connection last read them.
struct CodeTables
{
    QHash<QString, CodeLookup> accounts;    // every field, kind Leaf or HasSubCodes
    QHash<QString, CodeLookup> departments; // name, kind Leaf or HasSubCodes
    QHash<QString, CodeLookup> projects;    // name, kind Leaf

    // What the plain lookups would find; kind NotFound for a code that is not there.
    CodeLookup account(const QString &code) const { return accounts.value(code); }
    CodeLookup department(const QString &code) const { return departments.value(code); }
    CodeLookup project(const QString &code) const { return projects.value(code); }
};

// Those tables kept in memory between statements on a connection whose backend announces their
// changes (PostgreSQL): a lookup then costs no round trip to the server, and the tables are read
// again once any connection, this one included, has committed a change to them.
namespace CodeCache {

// The tables of the set open on `db`, valid until the next call on the same connection; nullptr
// where nothing kept can be trusted and the caller must read the tables itself: on SQLite, inside
// a transaction on `db` (its own uncommitted changes are not announced), and on a connection that
// cannot tell (a statement under way, a lost connection). Throws DbError when reading fails.
const CodeTables *tables(const QSqlDatabase &db);

} // namespace CodeCache
