#pragma once

#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

namespace SQLite {
class Database;
} // namespace SQLite

namespace quorvel {

class Timer;
class TimerSource;

namespace db {

// Runs the search index's catch-up once the ticket writes pause, on a worker thread through a connection of
// its own, so neither the window nor a download waits for it.
class SearchIndexCatchUp {
public:
    // Opens the worker's connection, on the worker.
    using Open = std::function<std::unique_ptr<SQLite::Database>()>;
    // One step on the worker's connection: indexes a few more rows; true while rows remain.
    using Step = std::function<bool(SQLite::Database&)>;
    // How long the writes must have paused before the first step.
    static constexpr std::chrono::milliseconds quietDelay{1000};

    SearchIndexCatchUp(Open open, Step step);
    // Stops after the step under way.
    ~SearchIndexCatchUp();
    SearchIndexCatchUp(const SearchIndexCatchUp&) = delete;
    SearchIndexCatchUp& operator=(const SearchIndexCatchUp&) = delete;

    // Tests give virtual time; the event loop's timers otherwise.
    void setTimerSource(std::shared_ptr<TimerSource> timers);
    // Rows were written: the steps stop, and start again after a pause in the writes.
    void schedule();
    bool isScheduled() const;
    // Starts the steps now, without waiting for a pause.
    void startNow();
    // The worker is running steps.
    bool isRunning() const { return _running; }
    // Blocks until the worker stops: for tests and tools.
    void waitUntilStopped();

private:
    bool _ready();
    // On the worker: steps until no row remains or the writes start again.
    void _runSteps();

    Open _open;
    Step _step;
    std::shared_ptr<TimerSource> _timers;
    std::unique_ptr<Timer> _timer;
    std::atomic<bool> _running{false};
    std::atomic<bool> _stop{false};
    std::unique_ptr<SQLite::Database> _connection; // opened and used on the worker only
    // One thread: the connection is never used by two threads at once. Declared last, so it stops first.
    QThreadPool _worker;
};

} // namespace db
} // namespace quorvel
