#pragma once

#include <QString>

namespace quorvel::db {

// Makes the SQLite file at `path` and its journals the user's alone (0600) before SQLite opens it. SQLite
// creates a database file 0644 less the umask, and its -wal, -shm and -journal files with the database file's
// own permissions: a database file made private first keeps them all private. A failure is logged, and the
// file is opened all the same.
void makeDatabaseFilesPrivate(const QString& path);

} // namespace quorvel::db
