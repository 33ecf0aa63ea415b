#pragma once

#include "core/platform/timer_source.h"

#include <QObject>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace quorvel {

// A wait that reached its limit before the awaited work answered.
class TimeLimitError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace time_limit_detail {

class Settled final : public QObject {
    Q_OBJECT
signals:
    void done();
};

template <class T> struct Race {
    std::optional<T> value;
    std::exception_ptr error;
    bool settled = false;
    Settled signal;

    void settle() {
        settled = true;
        emit signal.done();
    }
};

template <class T> QCoro::Task<> runIntoRace(QCoro::Task<T> task, std::shared_ptr<Race<T>> race) {
    try {
        T value = co_await std::move(task);
        if (!race->settled) {
            race->value.emplace(std::move(value));
            race->settle();
        }
    } catch (...) {
        if (!race->settled) {
            race->error = std::current_exception();
            race->settle();
        }
    }
}

} // namespace time_limit_detail

// The task's result, or TimeLimitError when `limit` passes first on `timers`' clock. The task is not
// cancelled at the limit: it runs on and its late result is dropped.
template <class T>
QCoro::Task<T> withinTimeLimit(QCoro::Task<T> task, std::shared_ptr<TimerSource> timers,
                               std::chrono::milliseconds limit) {
    using time_limit_detail::Race;
    auto race = std::make_shared<Race<T>>();
    auto running = time_limit_detail::runIntoRace(std::move(task), race);
    if (!race->settled) {
        std::unique_ptr<Timer> timer = timers->createTimer();
        Race<T>* const waiting = race.get();
        QObject::connect(timer.get(), &Timer::timeout, &race->signal, [waiting] {
            if (!waiting->settled)
                waiting->settle();
        });
        timer->start(limit, true);
        co_await qCoro(&race->signal, &time_limit_detail::Settled::done);
        timer->stop();
    }
    if (race->error)
        std::rethrow_exception(race->error);
    if (!race->value)
        throw TimeLimitError("TimeoutException after " + std::to_string(limit.count()) + " ms");
    co_return std::move(*race->value);
}

} // namespace quorvel
