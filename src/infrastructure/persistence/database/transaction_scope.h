#pragma once

#include <functional>
#include <string>

namespace SQLite {
class Database;
}

namespace quorvel::db {

// When a transaction that a scope begins takes the write lock of the file: at once (a write of the logic
// thread: it never meets a newer snapshot halfway), or at its first write (a read, and the catch-up's worker,
// which may find nothing to write).
enum class TransactionLock { immediate, deferred };

// The one way a transaction or a savepoint is opened and ended on any connection of the database or of the
// search index file. It begins a transaction when the connection is in none, else a savepoint inside the open
// one; commit() commits or releases it, and anything else rolls it back, a failed commit included. SQLite
// leaves some failures half done (a RELEASE that commits and meets a full disk rolls the pages back yet
// keeps the connection in a transaction, and every later BEGIN fails), so the end is checked on the
// connection itself: a scope that began a transaction leaves the connection in none, whatever failed, and
// the next write works once the cause is gone. The error that reaches the caller is always the first one,
// never one of the rollback.
class TransactionScope {
public:
    TransactionScope(SQLite::Database& connection, TransactionLock lock, std::string savepoint);
    // Rolls back what was not committed.
    ~TransactionScope();
    TransactionScope(const TransactionScope&) = delete;
    TransactionScope& operator=(const TransactionScope&) = delete;

    // Whether the scope began the connection's transaction, rather than a savepoint inside it.
    bool outermost() const { return _outermost; }
    // Commits the transaction, or releases the savepoint; when that fails, rolls back and throws its error.
    void commit();

private:
    void rollBack() noexcept;

    SQLite::Database& _connection;
    std::string _savepoint;
    bool _outermost;
    bool _open = true;
};

// Runs the body in a TransactionScope and commits it: a failure of the body or of the commit is rolled back
// and reaches the caller.
void inTransaction(SQLite::Database& connection, TransactionLock lock, const std::string& savepoint,
                   const std::function<void()>& body);

// Whether the connection is inside a transaction.
bool isInTransaction(SQLite::Database& connection);

// Ends the transaction the connection is in, if any, after a failure that may have left it there; logs what
// it cannot end. For the few places that begin a transaction with statements of their own, kept prepared.
void rollBackWhatIsOpen(SQLite::Database& connection) noexcept;

} // namespace quorvel::db
