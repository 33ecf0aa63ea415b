#include "infrastructure/persistence/database/search_index_catch_up.h"

#include "core/platform/log.h"
#include "core/platform/timer_source.h"

#include <QCoreApplication>
#include <QThread>

namespace quorvel::db {

SearchIndexCatchUp::SearchIndexCatchUp(Step step) : _step(std::move(step)) {}

SearchIndexCatchUp::~SearchIndexCatchUp() = default;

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
    QObject::connect(_timer.get(), &Timer::timeout, _timer.get(), [this] { _runStep(); });
    return true;
}

void SearchIndexCatchUp::schedule() {
    if (_ready()) {
        _timer->start(quietDelay, true);
    }
}

bool SearchIndexCatchUp::isScheduled() const {
    return _timer && _timer->isActive();
}

void SearchIndexCatchUp::_runStep() {
    bool remaining = false;
    try {
        remaining = _step();
    } catch (const std::exception& error) {
        // The rows stay uncovered, and the search reads them without the index; the next write tries again.
        log::e("The search index could not catch up", error.what());
        return;
    }
    if (remaining) {
        _timer->start(std::chrono::milliseconds(0), true);
    }
}

} // namespace quorvel::db
