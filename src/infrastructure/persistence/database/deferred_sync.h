#pragma once

#include "core/platform/log.h"

#include <SQLiteCpp/Database.h>

namespace quorvel::db {

// Lets one transaction commit without waiting for the disk, then puts the full sync back for every other
// write: a stamp's commit still reaches the disk before it returns, and with it every commit before it.
class DeferredSync {
public:
    explicit DeferredSync(SQLite::Database& connection) : _connection(connection) {
        _connection.exec("PRAGMA synchronous = NORMAL");
    }
    ~DeferredSync() {
        try {
            _connection.exec("PRAGMA synchronous = FULL");
        } catch (const std::exception& error) {
            log::e("The full sync of the local database could not be restored", error.what());
        }
    }
    DeferredSync(const DeferredSync&) = delete;
    DeferredSync& operator=(const DeferredSync&) = delete;

private:
    SQLite::Database& _connection;
};

} // namespace quorvel::db
