#pragma once

#include "core/domain/enum/result_display_stamp_status.h"
#include "core/domain/enum/result_display_status.h"

#include <qcoro/qcorotask.h>

#include <memory>

namespace quorvel {

class AlertSoundPlayer;
class TimerSource;
class Vibration;

// The sound and vibration of a result. Only a device with a vibrator gives either: a computer stays silent.
class ScanResultSignal {
public:
    ScanResultSignal(std::shared_ptr<Vibration> vibration, std::shared_ptr<AlertSoundPlayer> player,
                     std::shared_ptr<TimerSource> timers);

    // Never throws: a signal that cannot play is left out.
    QCoro::Task<> animate(ResultDisplayStatus verdict, ResultDisplayStampStatus stampOutcome);

private:
    std::shared_ptr<Vibration> _vibration;
    std::shared_ptr<AlertSoundPlayer> _player;
    std::shared_ptr<TimerSource> _timers;
};

} // namespace quorvel
