#pragma once

#include <QObject>

#include <chrono>
#include <memory>

#include <qcoro/qcorotask.h>

namespace quorvel {

// A timer on the logic thread's event loop. Emits timeout() once (single shot) or every interval.
class Timer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void start(std::chrono::milliseconds interval, bool singleShot) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;

signals:
    void timeout();
};

// Makes timers, so that tests can replace real time by virtual time.
class TimerSource {
public:
    virtual ~TimerSource() = default;
    virtual std::unique_ptr<Timer> createTimer() = 0;

    // Completes after the given time on this source's clock.
    QCoro::Task<> sleep(std::chrono::milliseconds duration);
};

// Timers of the real event loop.
class SystemTimerSource final : public TimerSource {
public:
    std::unique_ptr<Timer> createTimer() override;
};

} // namespace quorvel
