#include "infrastructure/persistence/database/read_snapshot.h"

#include "core/platform/log.h"
#include "infrastructure/persistence/database/my_database.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

namespace quorvel::db {

namespace {

bool inTransaction(MyDatabase& database) {
    return sqlite3_get_autocommit(database.connection().getHandle()) == 0;
}

} // namespace

// Both statements are prepared once: a ticket read opens and closes a snapshot at every scan.
ReadSnapshot::ReadSnapshot(MyDatabase& database) : _database(database), _owned(!inTransaction(database)) {
    if (_owned) {
        _database.prepare("BEGIN").exec();
    }
}

ReadSnapshot::~ReadSnapshot() {
    if (_owned && inTransaction(_database)) {
        try {
            _database.prepare("COMMIT").exec();
        } catch (const std::exception& error) {
            log::e("A read transaction could not be closed", error.what());
        }
    }
}

} // namespace quorvel::db
