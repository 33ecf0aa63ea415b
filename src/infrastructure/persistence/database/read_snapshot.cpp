#include "infrastructure/persistence/database/read_snapshot.h"

#include "core/platform/log.h"
#include "infrastructure/persistence/database/my_database.h"
#include "infrastructure/persistence/database/transaction_scope.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace quorvel::db {

// Both statements are prepared once: a ticket read opens and closes a snapshot at every scan. A commit that
// fails is rolled back as a TransactionScope rolls it back, so the next write can begin.
ReadSnapshot::ReadSnapshot(MyDatabase& database)
    : _database(database), _owned(!isInTransaction(database.connection())) {
    if (_owned) {
        _database.prepare("BEGIN").exec();
    }
}

ReadSnapshot::~ReadSnapshot() {
    if (_owned && isInTransaction(_database.connection())) {
        try {
            _database.prepare("COMMIT").exec();
        } catch (const std::exception& error) {
            log::e("A read transaction could not be closed", error.what());
            rollBackWhatIsOpen(_database.connection());
        }
    }
}

} // namespace quorvel::db
