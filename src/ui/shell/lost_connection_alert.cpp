/*
 * Decides whether a lost-connection warning is due and raises it. The check looks first for
 * anything covering the host's screen, then at the settings' switch, then at the minutes since the
 * stored last alert. Raising it starts sound and vibration in a detached coroutine, stores the new
 * alert time, and opens the dialog if the host still has a navigator. The stored time is what
 * links the two calls: the next check reads it back from the settings. The caller is expected to
 * check first, since showing does not repeat the test.
 */
#include "ui/shell/lost_connection_alert.h"

#include "core/application/persistence/settings_manager.h"
#include "core/platform/clock.h"
#include "core/platform/log.h"
#include "core/platform/timer_source.h"
#include "ui/common/message_dialog.h"
#include "ui/common/plain_label.h"
#include "ui/l10n/localization.h"
#include "ui/shell/alert_sound_player.h"
#include "ui/shell/navigator.h"
#include "ui/shell/vibration.h"

#include <QApplication>
#include <QLabel>

namespace quorvel {

namespace {

const QString kAlertDialogName = QStringLiteral("lostConnectionAlertDialog");

// Rethrowing is the way to reach the message inside an exception_ptr. The pointer must not be
// null; the callers pass current_exception() from within a handler.
std::string alertFailureText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& known) {
        return known.what();
    } catch (...) {
        return "unknown error";
    }
}

} // namespace

const std::vector<int>& LostConnectionAlert::vibrationPattern() {
    // The entries alternate pause and pulse, starting with a pause of 0. The whole pattern lasts 5
    // × 500 + 4 × 100 = 2900 ms.
    static const std::vector<int> pattern{0, 500, 100, 500, 100, 500, 100, 500, 100, 500};
    return pattern;
}

LostConnectionAlert::LostConnectionAlert(QWidget* host, Services services)
    : _host(host), _settings(std::move(services.settings)), _clock(std::move(services.clock)),
      _timers(std::move(services.timers)), _player(std::move(services.alertSound)),
      _vibration(std::move(services.vibration)) {}

LostConnectionAlert::~LostConnectionAlert() = default;

QString LostConnectionAlert::soundAssetFor(std::int64_t soundType) {
    switch (soundType) {
    case 1:
        return QStringLiteral("assets/sounds/warning.ogg");
    case 2:
        return QStringLiteral("assets/sounds/buzzer.wav");
    case 3:
        return QStringLiteral("assets/sounds/alarm.wav");
    // Zero and unknown types give an empty name, which animateAlertPopup() takes as no sound.
    default:
        return {};
    }
}

bool LostConnectionAlert::isNecessaryToShowAlertDialog() {
    // A dialog or another screen over the bar's screen: the agent is busy there.
    Navigator* navigator = _host ? Navigator::of(_host) : nullptr;
    if (!navigator || !navigator->isOnTop(_host) || openModalWindow())
        return false;
    if (!_settings->getDisconnectAlertPopupEnable())
        return false;
    // Read from the settings each time, because another alert object may have stored a later time
    // since.
    _lastAlert = _settings->getDisconnectAlertPopupLastAlert();
    const DateTime now = DateTime::now(*_clock);
    // Whole minutes, truncated toward zero: a last alert in the future (the clock was set back) gives
    // negative minutes and holds the alert back.
    const std::int64_t minutes = now.difference(_lastAlert).count() / (60LL * 1'000'000LL);
    // With a delay of 5, an alert 4 min 59 s after the last one counts as 4 minutes and is held
    // back; at 5 min 0 s it is due.
    return minutes >= _settings->getDisconnectAlertPopupDelayBetweenTwoAlerts();
}

QWidget* LostConnectionAlert::openModalWindow() const {
    if (!_host)
        return nullptr;
    QWidget* window = _host->window();
    // The search covers all descendants, and isWindow() keeps only those that are windows of their
    // own, such as a sheet whose parent lies deep in the page.
    const auto children = window->findChildren<QWidget*>();
    for (QWidget* child : children) {
        if (child->isWindow() && child->isModal() && child->isVisible())
            return child;
    }
    // Catches a modal window that has no parent in this window. The host's own window is left out,
    // or a bar inside a modal window would block itself.
    QWidget* modal = QApplication::activeModalWidget();
    return modal && modal != window ? modal : nullptr;
}

void LostConnectionAlert::showAlertDialog(const QString& title, const QString& text) {
    // The task is not awaited. The coroutine is static and holds its own shared pointers, so it
    // can finish after this object is gone.
    auto animation = animateAlertPopup(_settings, _player, _vibration, _timers);

    _lastAlert = DateTime::now(*_clock);
    // Stored before the navigator is looked up, so the delay starts again even when no dialog can
    // be shown.
    _settings->setDisconnectAlertPopupLastAlert(_lastAlert);

    Navigator* navigator = _host ? Navigator::of(_host) : nullptr;
    if (!navigator)
        return;
    auto* message = new PlainLabel(text);
    message->setObjectName(QStringLiteral("alertMessage"));
    message->setWordWrap(true);
    message->setAlignment(Qt::AlignCenter);
    message->setStyleSheet(QStringLiteral("color: white; font-size: 20px;"));
    showMessage(_host, title, message, {{S::of(_host).ok(), MessageButtonStyle::warning}},
                {.warning = true, .objectName = kAlertDialogName});
}

QCoro::Task<> LostConnectionAlert::animateAlertPopup(std::shared_ptr<SettingsManager> settings,
                                                     std::shared_ptr<AlertSoundPlayer> player,
                                                     std::shared_ptr<Vibration> vibration,
                                                     std::shared_ptr<TimerSource> timers) {
    // Each step that fails ends alone: the agent still gets the dialog, and the next steps still run.
    bool hasVibrator = false;
    bool customVibrations = false;
    try {
        // The second question is asked only when there is a vibrator. If either one fails, the
        // handler resets hasVibrator and the vibration step is skipped as a whole.
        hasVibrator = co_await vibration->hasVibrator();
        if (hasVibrator)
            customVibrations = co_await vibration->hasCustomVibrationsSupport();
    } catch (...) {
        log::w("Alert vibration unavailable", alertFailureText(std::current_exception()));
        hasVibrator = false;
    }

    std::int64_t soundType = 0;
    try {
        // If this read throws, soundType stays 0 and the play step at the end is skipped.
        soundType = settings->getDisconnectAlertPopupSoundType();
        const QString asset = soundAssetFor(soundType);
        if (!asset.isEmpty())
            player->setSource(asset);
    } catch (...) {
        log::w("Alert sound could not be loaded", alertFailureText(std::current_exception()));
    }

    if (hasVibrator) {
        try {
            if (customVibrations) {
                vibration->vibrate(vibrationPattern(), kVibrationAmplitude);
            } else {
                // Without pattern support, single pulses stand in for it: five calls with a 100 ms
                // sleep before each but the first, so four sleeps, or at least 400 ms.
                for (int pulse = 0; pulse < kPlainVibrations; ++pulse) {
                    if (pulse > 0)
                        co_await timers->sleep(std::chrono::milliseconds(100));
                    vibration->vibrate();
                }
            }
        } catch (...) {
            log::w("Alert vibration failed", alertFailureText(std::current_exception()));
        }
    }

    // Only types 1 to 3 pass, the ones with an asset. Playing comes after the vibration step, so
    // the sleeps between plain pulses delay the sound.
    if (soundType > 0 && !soundAssetFor(soundType).isEmpty()) {
        try {
            player->play();
        } catch (...) {
            log::w("Alert sound failed", alertFailureText(std::current_exception()));
        }
    }
}

} // namespace quorvel
