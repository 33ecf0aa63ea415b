/*
 * Signals a scan result by vibration and then by sound. It first asks whether the device vibrates
 * and stops there if not, then picks one of three kinds from the verdict and the stamp outcome.
 * The kind decides the sound file and the vibration, sent as one pattern where supported and as
 * separate calls otherwise.
 */
#include "ui/scan/scan_result_signal.h"

#include "core/platform/log.h"
#include "core/platform/timer_source.h"
#include "ui/shell/alert_sound_player.h"
#include "ui/shell/vibration.h"

#include <chrono>

namespace quorvel {

ScanResultSignal::ScanResultSignal(std::shared_ptr<Vibration> vibration,
                                   std::shared_ptr<AlertSoundPlayer> player,
                                   std::shared_ptr<TimerSource> timers)
    : _vibration(std::move(vibration)), _player(std::move(player)), _timers(std::move(timers)) {}

QCoro::Task<> ScanResultSignal::animate(ResultDisplayStatus verdict, ResultDisplayStampStatus stampOutcome) {
    using namespace std::chrono_literals;
    // Copies held by the coroutine keep the three services alive if this object is destroyed while
    // the task is suspended; no member is touched after these lines.
    auto vibration = _vibration;
    auto player = _player;
    auto timers = _timers;
    try {
        auto asking = vibration->hasVibrator();
        if (!co_await asking) {
            co_return;
        }
        auto askingCustom = vibration->hasCustomVibrationsSupport();
        const bool custom = co_await askingCustom;
        enum class Kind { valid, warning, notValid };
        // As on the result panel, a valid stamp outweighs a warning or a failed verdict.
        const Kind kind =
            (verdict == ResultDisplayStatus::valid || stampOutcome == ResultDisplayStampStatus::valid)
                ? Kind::valid
            : verdict == ResultDisplayStatus::warning ? Kind::warning
                                                      : Kind::notValid;
        player->setSource(kind == Kind::valid     ? QStringLiteral("assets/sounds/valid.wav")
                          : kind == Kind::warning ? QStringLiteral("assets/sounds/warning.ogg")
                                                  : QStringLiteral("assets/sounds/notvalid.wav"));
        if (custom) {
            // A pattern starts with a pause: each vibration follows one.
            vibration->vibrate(kind == Kind::valid     ? std::vector<int>{0, 200, 100, 200}
                               : kind == Kind::warning ? std::vector<int>{0, 300, 100, 300, 100, 300}
                                                       : std::vector<int>{0, 1000},
                               255);
        } else {
            // Without patterns, the kinds differ by count and gap: two calls 100 ms apart for
            // valid, three for a warning, two almost joined for not valid.
            const int times = kind == Kind::warning ? 3 : 2;
            const auto gap = kind == Kind::notValid ? 1ms : 100ms;
            for (int i = 0; i < times; ++i) {
                if (i > 0) {
                    co_await timers->sleep(gap);
                }
                vibration->vibrate();
            }
        }
        // Playing starts after the last vibration call; a warning without patterns has waited two
        // gaps, 200 ms, by then.
        player->play();
    } catch (const std::exception& error) {
        // A failure at any step ends up here and skips the steps left, the sound included.
        log::w("ScanTicketsScreen - result signal not played", error.what());
    }
}

} // namespace quorvel
