#pragma once

#include <qcoro/qcorotask.h>

#include <vector>

namespace quorvel {

// The device's vibrator, as the platform offers it.
class Vibration {
public:
    virtual ~Vibration() = default;
    virtual QCoro::Task<bool> hasVibrator() = 0;
    virtual QCoro::Task<bool> hasCustomVibrationsSupport() = 0;
    // Alternately pause and vibrate for the given milliseconds, at an amplitude of 1 to 255.
    virtual void vibrate(const std::vector<int>& patternMs, int amplitude) = 0;
    // One plain vibration of the platform's own length.
    virtual void vibrate() = 0;
};

} // namespace quorvel
