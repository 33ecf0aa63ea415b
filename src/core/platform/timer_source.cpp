/*
 * Implements the timers on QTimer and builds the awaitable sleep on whatever timer the source
 * creates, so a source with virtual time gets a matching sleep.
 */
#include "core/platform/timer_source.h"

#include <QTimer>

#include <qcoro/qcorosignal.h>

namespace quorvel {

namespace {

class SystemTimer final : public Timer {
public:
    SystemTimer() {
        // Qt's default coarse timers may be off by up to 5 percent of the interval.
        _timer.setTimerType(Qt::PreciseTimer);
        connect(&_timer, &QTimer::timeout, this, &Timer::timeout);
    }
    void start(std::chrono::milliseconds interval, bool singleShot) override {
        _timer.setSingleShot(singleShot);
        _timer.start(interval);
    }
    void stop() override { _timer.stop(); }
    bool isActive() const override { return _timer.isActive(); }

private:
    QTimer _timer;
};

} // namespace

std::unique_ptr<Timer> SystemTimerSource::createTimer() {
    return std::make_unique<SystemTimer>();
}

QCoro::Task<> TimerSource::sleep(std::chrono::milliseconds duration) {
    // Held in the coroutine's frame, so the timer outlives the suspension and is destroyed when
    // the sleep ends.
    auto timer = createTimer();
    Timer* raw = timer.get();
    raw->start(duration, true);
    co_await qCoro(raw, &Timer::timeout);
}

} // namespace quorvel
