/*
 * Opens a transaction or a nested savepoint in the constructor, ends it in commit(), and undoes it
 * in the destructor when commit() was not reached. SQLite's own autocommit flag, not a counter
 * kept here, tells both which of the two to open and what is left to undo. Nested scopes on one
 * connection must end in the reverse order of their opening.
 */
#include "infrastructure/persistence/database/transaction_scope.h"

#include "core/platform/log.h"

#include <SQLiteCpp/Database.h>
#include <sqlite3.h>

#include <exception>
#include <utility>

namespace quorvel::db {

// The savepoint's name goes into the SQL unquoted, so it must be a plain identifier.
TransactionScope::TransactionScope(SQLite::Database& connection, TransactionLock lock, std::string savepoint)
    : _connection(connection), _savepoint(std::move(savepoint)), _outermost(!isInTransaction(connection)) {
    if (_outermost) {
        _connection.exec(lock == TransactionLock::immediate ? "BEGIN IMMEDIATE" : "BEGIN");
    } else {
        _connection.exec("SAVEPOINT " + _savepoint);
    }
}

TransactionScope::~TransactionScope() {
    if (_open) {
        rollBack();
    }
}

void TransactionScope::commit() {
    try {
        _connection.exec(_outermost ? std::string("COMMIT") : "RELEASE " + _savepoint);
    } catch (...) {
        rollBack();
        throw;
    }
    // Reached only on success; on failure rollBack() clears the flag, so the destructor does not
    // roll back twice.
    _open = false;
}

void TransactionScope::rollBack() noexcept {
    _open = false;
    if (_outermost) {
        rollBackWhatIsOpen(_connection);
        return;
    }
    // A failure that SQLite answers by rolling back the whole transaction (a full disk, out of memory)
    // leaves no savepoint: the transaction around it has ended too.
    if (!isInTransaction(_connection)) {
        return;
    }
    try {
        // ROLLBACK TO undoes the changes but keeps the savepoint on SQLite's stack; RELEASE then
        // takes it off.
        _connection.exec("ROLLBACK TO " + _savepoint + "; RELEASE " + _savepoint);
    } catch (const std::exception& error) {
        // The transaction around it rolls back whole when the failure reaches it.
        log::e("A failed savepoint of the local database could not be rolled back", error.what());
    }
}

void inTransaction(SQLite::Database& connection, TransactionLock lock, const std::string& savepoint,
                   const std::function<void()>& body) {
    TransactionScope scope(connection, lock, savepoint);
    body();
    scope.commit();
}

bool isInTransaction(SQLite::Database& connection) {
    // SQLite switches autocommit off while a transaction is open, so zero means inside one.
    return sqlite3_get_autocommit(connection.getHandle()) == 0;
}

void rollBackWhatIsOpen(SQLite::Database& connection) noexcept {
    if (!isInTransaction(connection)) {
        return;
    }
    try {
        connection.exec("ROLLBACK");
    } catch (const std::exception& error) {
        log::e("A failed transaction of the local database could not be rolled back", error.what());
    }
    if (isInTransaction(connection)) {
        log::e("The local database is still inside a transaction after its rollback");
    }
}

} // namespace quorvel::db
