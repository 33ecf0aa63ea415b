#pragma once

#include "core/domain/value_object/date_time.h"

#include <chrono>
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

    bool isHeld(const DateTime& now) const {
        return _active && (!_maxAge || _takenAt.add(*_maxAge).isAfter(now));
    }
    void take(const DateTime& now) {
        _active = true;
        _takenAt = now;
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
