#pragma once

#include <QSqlDatabase>

// Books made by an earlier build open in a later one: each account set records the revision of
// its tables in `schema_version.revision`, and opening a set runs the steps that bring an older
// one up to this program's revision, all in one transaction. A set newer than the program is
// refused, since this program would not know what its later tables mean.
namespace SchemaUpgrade {

// The revision of the tables this program creates and expects. Raise it with every step added
// in schemaupgrade.cpp, and change schema.sql to match the result.
constexpr int CurrentRevision = 6;

// The revision of an account set; 1 for sets made before revisions were recorded.
int revisionOf(const QSqlDatabase &db); // throws DbError

// Upgrades an older account set in place; does nothing to a current one. Throws DbError with a
// message for the user when the set is newer than the program or a step fails (nothing changed).
void bringUpToDate(const QSqlDatabase &db);

} // namespace SchemaUpgrade
