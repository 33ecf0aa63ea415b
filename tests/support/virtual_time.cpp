/*
 * Lets tests drive timers by hand: time moves when it is advanced, and timers fire from inside
 * that call. Each timer registers with its VirtualTime when built and leaves it when destroyed, so
 * the time object must outlive its timers. A shared start sequence orders timers due at the same
 * moment. The search begins again after each firing, so handlers may start, stop or destroy timers
 * on the way.
 */
#include "tests/support/virtual_time.h"

#include "tests/support/run_task.h"

#include <QCoreApplication>

#include <algorithm>
#include <limits>

namespace quorvel::test {

class VirtualTimer final : public Timer {
public:
    explicit VirtualTimer(VirtualTime& time) : _time(time) { _time.add(this); }
    ~VirtualTimer() override { _time.remove(this); }

    void start(std::chrono::milliseconds interval, bool singleShot) override {
        _interval = std::chrono::duration_cast<std::chrono::microseconds>(interval).count();
        _singleShot = singleShot;
        _due = _time._monotonic + _interval;
        _order = ++_time._sequence;
        _active = true;
    }
    void stop() override { _active = false; }
    bool isActive() const override { return _active; }

    VirtualTime& _time;
    std::int64_t _interval = 0;
    std::int64_t _due = 0;
    std::uint64_t _order = 0;
    bool _singleShot = true;
    bool _active = false;
};

VirtualTime::VirtualTime(std::int64_t startMicros) : _now(startMicros) {}

std::unique_ptr<Timer> VirtualTime::createTimer() {
    return std::make_unique<VirtualTimer>(*this);
}

void VirtualTime::remove(VirtualTimer* timer) {
    std::erase(_timers, timer);
}

int VirtualTime::activeTimerCount() const {
    return int(std::count_if(_timers.begin(), _timers.end(), [](auto* t) { return t->_active; }));
}

void VirtualTime::advance(std::chrono::microseconds span) {
    const std::int64_t end = _monotonic + span.count();
    QCoreApplication::sendPostedEvents();
    drainLoopPassTurns();
    for (;;) {
        // The earliest due timer; among equals, the one started first.
        VirtualTimer* next = nullptr;
        for (auto* timer : _timers) {
            if (!timer->_active || timer->_due > end)
                continue;
            if (!next || timer->_due < next->_due ||
                (timer->_due == next->_due && timer->_order < next->_order))
                next = timer;
        }
        if (!next)
            break;
        // A timer already due, such as one with a zero interval, fires without moving time.
        // Otherwise both clocks take the same step, keeping the offset a setNow gave them.
        if (next->_due > _monotonic) {
            _now += next->_due - _monotonic;
            _monotonic = next->_due;
        }
        if (next->_singleShot) {
            next->_active = false;
        } else {
            // At least one microsecond, or a repeating timer with a zero interval would stay due
            // and the loop would never end.
            next->_due += std::max<std::int64_t>(next->_interval, 1);
            next->_order = ++_sequence;
        }
        emit next->timeout();
        // Let coroutines resumed by the timer run before the next one fires.
        QCoreApplication::sendPostedEvents();
        drainLoopPassTurns();
    }
    _now += end - _monotonic;
    _monotonic = end;
}

} // namespace quorvel::test
