#pragma once

#include <QString>

// The books and the password hashes are for the owner's eyes only: the folders and files the
// program makes for them are created readable and writable by the owner alone, whatever the
// umask. Files SQLite adds beside a database (-wal, -shm) take the database file's mode.
namespace PrivateFiles {

// Makes the folder with its missing parents; the folder itself, when made here, is owner-only.
bool makeFolder(const QString &path);
// Makes an empty owner-only file; false when it exists already or cannot be made.
bool createEmpty(const QString &path);

} // namespace PrivateFiles
