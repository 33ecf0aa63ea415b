#pragma once

#include "ui/shell/vibration.h"

namespace quorvel {

// A computer has no vibrator: the alerts only sound.
class DesktopVibration final : public Vibration {
public:
    QCoro::Task<bool> hasVibrator() override { co_return false; }
    QCoro::Task<bool> hasCustomVibrationsSupport() override { co_return false; }
    void vibrate(const std::vector<int>&, int) override {}
    void vibrate() override {}
};

} // namespace quorvel
