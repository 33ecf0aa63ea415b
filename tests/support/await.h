#pragma once

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

#include <qcoro/qcorotask.h>

namespace quorvel::test {

namespace detail {

template <class T> struct Settled {
    std::optional<T> value;
    std::exception_ptr error;
};
struct SettledVoid {
    bool done = false;
    std::exception_ptr error;
};

template <class T> QCoro::Task<Settled<T>> settle(QCoro::Task<T> task) {
    Settled<T> settled;
    try {
        settled.value.emplace(co_await std::move(task));
    } catch (...) {
        settled.error = std::current_exception();
    }
    co_return settled;
}

inline QCoro::Task<SettledVoid> settleVoid(QCoro::Task<void> task) {
    SettledVoid settled;
    try {
        co_await std::move(task);
        settled.done = true;
    } catch (...) {
        settled.error = std::current_exception();
    }
    co_return settled;
}

} // namespace detail

// Runs a task to its end on a local event loop and gives its result, or rethrows its failure. Unlike
// QCoro::waitFor it works with failing tasks and results that have no default constructor.
template <class T> T await(QCoro::Task<T> task) {
    if constexpr (std::is_void_v<T>) {
        auto settled = QCoro::waitFor(detail::settleVoid(std::move(task)));
        if (settled.error)
            std::rethrow_exception(settled.error);
    } else {
        auto settled = QCoro::waitFor(detail::settle(std::move(task)));
        if (settled.error)
            std::rethrow_exception(settled.error);
        return std::move(*settled.value);
    }
}

} // namespace quorvel::test
