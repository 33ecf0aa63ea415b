#pragma once

#include <chrono>
#include <cstdint>

namespace quorvel {

// Where "now" comes from, so tests can move time by hand.
class Clock {
public:
    virtual ~Clock() = default;
    // Microseconds since the epoch, UTC: for what is shown or stored.
    virtual std::int64_t nowMicros() const = 0;
    // Microseconds from an unspecified start, never going back: for intervals (the repeat filter, the age of
    // a lock, a toast's time on screen), which a wall clock set back or forward would stretch or cut.
    virtual std::int64_t monotonicMicros() const = 0;
};

class SystemClock final : public Clock {
public:
    std::int64_t nowMicros() const override {
        return std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    }
    std::int64_t monotonicMicros() const override {
        return std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
};

} // namespace quorvel
