#pragma once

#include "core/domain/value_object/date_time.h"
#include "core/platform/clock.h"

#include <chrono>
#include <cstdint>
#include <optional>

namespace quorvel {

// Keeps an operation from starting while an earlier run of it is under way. A lock with a maximum age
// stops blocking once it is older, so a run that never reported its end blocks its successors only so
// long.
class OperationLock {
public:
    explicit OperationLock(std::optional<std::chrono::seconds> maxAge) : _maxAge(maxAge) {}
    OperationLock(const OperationLock&) = delete;
    OperationLock& operator=(const OperationLock&) = delete;

    // The age is measured on the monotonic clock: a wall clock set back or forward neither stretches nor
    // cuts it.
    bool isHeld(const Clock& clock) const {
        return _active && (!_maxAge || clock.monotonicMicros() - _takenAtMonotonicMicros <
                                           std::chrono::microseconds(*_maxAge).count());
    }
    void take(const Clock& clock) {
        _active = true;
        _takenAt = DateTime::now(clock);
        _takenAtMonotonicMicros = clock.monotonicMicros();
    }
    void release() { _active = false; }

    // The flag as set, stale or not, and when it was last taken (the epoch before the first time).
    bool isActive() const { return _active; }
    const DateTime& takenAt() const { return _takenAt; }

    // Releases the lock at the end of its scope, unless released before.
    class Hold {
    public:
        explicit Hold(OperationLock& lock) : _lock(&lock) {}
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        ~Hold() { release(); }
        void release() {
            if (_lock != nullptr) {
                _lock->release();
                _lock = nullptr;
            }
        }

    private:
        OperationLock* _lock;
    };

private:
    std::optional<std::chrono::seconds> _maxAge;
    bool _active = false;
    DateTime _takenAt;
    std::int64_t _takenAtMonotonicMicros = 0;
};

// One upload of stamps at a time in the whole process, whichever manager starts it: two uploads at once
// would post the same stamps twice. Held until the upload ends; every post has a time-out, so it does.
class UploadLock final : public OperationLock {
public:
    static UploadLock& processWide();

private:
    UploadLock() : OperationLock(std::nullopt) {}
};

} // namespace quorvel
