#pragma once

#include "core/platform/clock.h"
#include "core/platform/timer_source.h"

#include <chrono>
#include <cstdint>
#include <vector>

namespace quorvel::test {

// A clock and timer source that only move when the test advances them. Timers fire in due order,
// repeating timers as many times as the advanced span holds. Setting the wall clock (setNow) moves neither
// the monotonic clock nor the timers, as setting a computer's clock does.
class VirtualTime final : public Clock, public TimerSource {
public:
    explicit VirtualTime(std::int64_t startMicros = 1'767'225'600'000'000); // 2026-01-01T00:00:00Z

    std::int64_t nowMicros() const override { return _now; }
    std::int64_t monotonicMicros() const override { return _monotonic; }
    std::unique_ptr<Timer> createTimer() override;

    // Moves time forward, firing every timer that falls due on the way, then runs posted events.
    void advance(std::chrono::microseconds span);
    void setNow(std::int64_t micros) { _now = micros; }
    int activeTimerCount() const;

private:
    friend class VirtualTimer;
    void add(class VirtualTimer* timer) { _timers.push_back(timer); }
    void remove(class VirtualTimer* timer);

    std::int64_t _now;
    std::int64_t _monotonic = 0;
    std::uint64_t _sequence = 0;
    std::vector<class VirtualTimer*> _timers;
};

} // namespace quorvel::test
