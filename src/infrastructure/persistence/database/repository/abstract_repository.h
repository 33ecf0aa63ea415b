#pragma once

#include "core/domain/repository/repository_interface.h"
#include "infrastructure/persistence/database/my_database.h"

#include <memory>
#include <utility>

namespace quorvel::db {

// Base of the database repositories: each supported operation forwards to one query of the process's
// MyDatabase, which holds all the state. insert and insertRaw fail at the call (RepositoryInterface); delete
// fails through its result.
template <class T, class Interface = RepositoryInterface<T>> class AbstractRepository : public Interface {
public:
    explicit AbstractRepository(std::shared_ptr<MyDatabase> database) : _database(std::move(database)) {}

    QCoro::Task<void> remove(T entity) override {
        (void)entity;
        throw NotImplementedError("delete");
        co_return;
    }
    // The writes of server copies commit without waiting for the disk; the log is copied into the file on a
    // worker thread.
    QCoro::Task<void> makeWritesDurable() override { co_await _database->makeWritesDurableInBackground(); }

protected:
    MyDatabase& myDatabase() const { return *_database; }
    // After a page of a download: once the log has grown long, waits for its checkpoint, as the log restarts
    // only once it is copied whole.
    QCoro::Task<void> keepWriteAheadLogShort() {
        if (_database->writeAheadLogIsLong()) {
            co_await _database->makeWritesDurableInBackground();
        }
    }

private:
    std::shared_ptr<MyDatabase> _database;
};

} // namespace quorvel::db
