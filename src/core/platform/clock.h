#pragma once

#include <chrono>
#include <cstdint>

namespace quorvel {

// Where "now" comes from, so tests can move time by hand.
class Clock {
public:
    virtual ~Clock() = default;
    // Microseconds since the epoch, UTC.
    virtual std::int64_t nowMicros() const = 0;
};

class SystemClock final : public Clock {
public:
    std::int64_t nowMicros() const override {
        return std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    }
};

} // namespace quorvel
