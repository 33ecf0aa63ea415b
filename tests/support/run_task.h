#pragma once

#include "core/platform/loop_pass_turns.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <stdexcept>
#include <utility>

namespace quorvel::test {

// Lets the work handed to later passes of the event loop (the slices of a download's pages) run now, as
// the loop would, without firing timers or reading sockets.
inline void drainLoopPassTurns() {
    while (LoopPassTurns::ofThisThread().waiting() > 0) {
        QCoreApplication::sendPostedEvents();
    }
}

namespace detail {

template <class T>
QCoro::Task<> settle(QCoro::Task<T> task, std::optional<T>& result, std::exception_ptr& error, bool& done,
                     QEventLoop& loop) {
    try {
        result.emplace(co_await std::move(task));
    } catch (...) {
        error = std::current_exception();
    }
    done = true;
    loop.quit();
}

inline QCoro::Task<> settle(QCoro::Task<> task, std::exception_ptr& error, bool& done, QEventLoop& loop) {
    try {
        co_await std::move(task);
    } catch (...) {
        error = std::current_exception();
    }
    done = true;
    loop.quit();
}

inline void spin(QEventLoop& loop, const bool& done) {
    if (done) {
        return;
    }
    // A task that never completes fails the test instead of hanging it.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    guard.start(20'000);
    loop.exec();
    if (!done) {
        throw std::runtime_error("the task did not complete within 20 s");
    }
}

} // namespace detail

// Runs the task on a nested event loop and returns its result or rethrows its exception (QCoro::waitFor
// never returns when the task throws).
template <class T> T runTask(QCoro::Task<T>&& task) {
    std::optional<T> result;
    std::exception_ptr error;
    bool done = false;
    QEventLoop loop;
    auto settling = detail::settle(std::move(task), result, error, done, loop);
    detail::spin(loop, done);
    drainLoopPassTurns();
    if (error) {
        std::rethrow_exception(error);
    }
    return std::move(*result);
}

inline void runTask(QCoro::Task<>&& task) {
    std::exception_ptr error;
    bool done = false;
    QEventLoop loop;
    auto settling = detail::settle(std::move(task), error, done, loop);
    detail::spin(loop, done);
    drainLoopPassTurns();
    if (error) {
        std::rethrow_exception(error);
    }
}

} // namespace quorvel::test
