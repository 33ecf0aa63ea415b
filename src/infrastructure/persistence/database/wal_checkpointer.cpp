/*
 * Runs passive checkpoints on a one-thread pool, repeating them until one pass has copied the
 * whole log or the time is up. Both ways in queue the same loop: the background one logs a
 * shortfall, the awaited one turns the returned text into an exception. The first job opens the
 * connection and later jobs reuse it.
 */
#include "infrastructure/persistence/database/wal_checkpointer.h"

#include "core/platform/log.h"

#include <QThread>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <stdexcept>

namespace quorvel::db {

namespace {
constexpr const char* kReaderKeptCheckpoint =
    "The local database's writes could not be made durable: a reader kept the checkpoint from completing";
} // namespace

WalCheckpointer::WalCheckpointer(QString filePath) : _filePath(std::move(filePath)) {
    _worker.setMaxThreadCount(1);
    // A negative timeout keeps the idle thread alive between jobs.
    _worker.setExpiryTimeout(-1);
}

WalCheckpointer::~WalCheckpointer() {
    _worker.waitForDone();
}

void WalCheckpointer::startInBackground() {
    // exchange() sets the flag and returns its old value in one step, so of two simultaneous
    // callers only one queues a job.
    if (_backgroundRunning.exchange(true)) {
        return;
    }
    auto job = QtConcurrent::run(&_worker, [this] {
        if (const auto failure = runUntilComplete(std::chrono::milliseconds(0))) {
            log::d("A background checkpoint of the local database stopped short: " + *failure);
        }
        _backgroundRunning = false;
    });
    (void)job;
}

QCoro::Task<void> WalCheckpointer::checkpoint(std::chrono::milliseconds patience) {
    auto job = QtConcurrent::run(&_worker, [this, patience] { return runUntilComplete(patience); });
    const std::optional<std::string> failure = co_await job;
    if (failure) {
        throw std::runtime_error(*failure);
    }
}

std::optional<std::string> WalCheckpointer::runUntilComplete(std::chrono::milliseconds patience) {
    try {
        if (!_connection) {
            _connection = std::make_unique<SQLite::Database>(_filePath.toStdString(),
                                                             SQLite::OPEN_READWRITE | SQLite::OPEN_NOMUTEX);
            // The checkpoint syncs the log before copying it and the file after: only with a full sync.
            _connection->exec("PRAGMA synchronous = FULL");
        }
        // Counted from when the job starts, so time spent queued behind another job costs no
        // patience. With zero patience the loop makes one pass and gives up.
        const auto deadline = std::chrono::steady_clock::now() + patience;
        while (true) {
            // Passive: it never waits for the writer, so the logic thread is never kept waiting by it. It
            // copies every frame up to the last commit made when it started.
            SQLite::Statement checkpoint(*_connection, "PRAGMA wal_checkpoint(PASSIVE)");
            if (checkpoint.executeStep()) {
                const bool busy = checkpoint.getColumn(0).getInt() != 0;
                const int frames = checkpoint.getColumn(1).getInt();
                const int copied = checkpoint.getColumn(2).getInt();
                // With 120 frames in the log and 80 copied, a reader still needs the older pages,
                // and the loop tries again.
                if (!busy && frames == copied) {
                    return std::nullopt;
                }
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                return std::string(kReaderKeptCheckpoint);
            }
            QThread::msleep(5);
        }
    } catch (const std::exception& error) {
        return std::string("The local database's writes could not be made durable: ") + error.what();
    }
}

} // namespace quorvel::db
