#include "infrastructure/persistence/database/search_index_catch_up.h"

#include "core/platform/log.h"
#include "core/platform/timer_source.h"

#include <QCoreApplication>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <SQLiteCpp/Database.h>

namespace quorvel::db {

SearchIndexCatchUp::SearchIndexCatchUp(Open open, Step step)
    : _open(std::move(open)), _step(std::move(step)) {
    _worker.setMaxThreadCount(1);
    _worker.setExpiryTimeout(-1);
}

SearchIndexCatchUp::~SearchIndexCatchUp() {
    _stop = true;
    _worker.waitForDone();
}

void SearchIndexCatchUp::setTimerSource(std::shared_ptr<TimerSource> timers) {
    _timer.reset();
    _timers = std::move(timers);
}

bool SearchIndexCatchUp::_ready() {
    if (_timer) {
        return true;
    }
    if (!_timers) {
        // The event loop's timers need the application's thread; a tool without one catches up itself.
        const auto* application = QCoreApplication::instance();
        if (!application || QThread::currentThread() != application->thread()) {
            return false;
        }
        _timers = std::make_shared<SystemTimerSource>();
    }
    _timer = _timers->createTimer();
    QObject::connect(_timer.get(), &Timer::timeout, _timer.get(), [this] { startNow(); });
    return true;
}

void SearchIndexCatchUp::schedule() {
    if (_ready()) {
        // Writes come in a burst (a download's pages): the worker gives way to them until they pause.
        _stop = true;
        _timer->start(quietDelay, true);
    }
}

bool SearchIndexCatchUp::isScheduled() const {
    return _timer && _timer->isActive();
}

void SearchIndexCatchUp::waitUntilStopped() {
    _worker.waitForDone();
}

void SearchIndexCatchUp::startNow() {
    if (_running.exchange(true)) {
        // Stopping after its step: start again once it has.
        if (_ready()) {
            _timer->start(std::chrono::milliseconds(1), true);
        }
        return;
    }
    _stop = false;
    auto job = QtConcurrent::run(&_worker, [this] {
        _runSteps();
        _running = false;
    });
    (void)job;
}

void SearchIndexCatchUp::_runSteps() {
    try {
        if (!_connection) {
            _connection = _open();
        }
        while (!_stop && _step(*_connection)) {
        }
    } catch (const std::exception& error) {
        // The rows stay uncovered, and the search reads them without the index; the next write tries again.
        log::e("The search index could not catch up", error.what());
    }
}

} // namespace quorvel::db
