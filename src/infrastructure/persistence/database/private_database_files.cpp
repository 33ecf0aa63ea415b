/*
 * Secures the database file first, then its journals in turn; `done &&` skips every call after a
 * failure, so the single warning logged concerns the first one.
 */
#include "infrastructure/persistence/database/private_database_files.h"

#include "core/platform/log.h"
#include "infrastructure/persistence/private_file.h"

namespace quorvel::db {

void makeDatabaseFilesPrivate(const QString& path) {
    QString error;
    bool done = PrivateFile::ensureExists(path, &error);
    for (const char* journal : {"-wal", "-shm", "-journal"}) {
        done = done && PrivateFile::restrictToOwner(path + QLatin1String(journal), &error);
    }
    if (!done) {
        log::w("The database file cannot be made private", error.toStdString());
    }
}

} // namespace quorvel::db
