#pragma once

#include <QString>
#include <QThreadPool>

#include <qcoro/qcorotask.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace SQLite {
class Database;
} // namespace SQLite

namespace quorvel::db {

// Copies the write-ahead log of the database file into the file itself and syncs both, on a worker thread
// through a connection of its own. Such a checkpoint takes no writer's lock, so the logic thread goes on
// writing on its own connection meanwhile; a copy of tens of megabytes and two syncs no longer stall it.
class WalCheckpointer {
public:
    explicit WalCheckpointer(QString filePath);
    // Waits for a checkpoint under way.
    ~WalCheckpointer();

    WalCheckpointer(const WalCheckpointer&) = delete;
    WalCheckpointer& operator=(const WalCheckpointer&) = delete;

    // Starts a checkpoint unless one is under way; a failure is only logged, the next one copies the rest.
    void startInBackground();
    // Completes once every commit made before the call is in the file and synced. Throws when readers keep
    // that from happening for longer than `patience`.
    QCoro::Task<void> checkpoint(std::chrono::milliseconds patience = std::chrono::milliseconds(5000));

private:
    // On the worker: checkpoints until the log is copied whole; the failure's text, or none.
    std::optional<std::string> runUntilComplete(std::chrono::milliseconds patience);

    QString _filePath;
    std::unique_ptr<SQLite::Database> _connection; // opened on the worker at first use
    std::atomic<bool> _backgroundRunning{false};
    // One thread: the connection is never used by two threads at once. Declared last, so it stops first.
    QThreadPool _worker;
};

} // namespace quorvel::db
