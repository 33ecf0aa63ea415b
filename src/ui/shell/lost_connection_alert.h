#pragma once

#include "core/domain/value_object/date_time.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace quorvel {

class AlertSoundPlayer;
class Clock;
class SettingsManager;
class TimerSource;
class Vibration;

// The warning a navigation bar raises when the server stops answering: sound and vibration, the time of
// the alert stored, and a warning dialog over the bar's screen. Alerts are spaced by the delay of the
// settings, across screens and restarts.
class LostConnectionAlert {
public:
    // Five pulses of 500 ms, 100 ms apart, the first at once.
    static const std::vector<int>& vibrationPattern();
    static constexpr int kVibrationAmplitude = 255;
    static constexpr int kPlainVibrations = 5;

    struct Services {
        // The alert's switch, sound and delay, and the time of the last alert.
        std::shared_ptr<SettingsManager> settings;
        std::shared_ptr<Clock> clock;
        std::shared_ptr<TimerSource> timers;
        std::shared_ptr<AlertSoundPlayer> alertSound;
        std::shared_ptr<Vibration> vibration;
    };

    LostConnectionAlert(QWidget* host, Services services);
    ~LostConnectionAlert();

    // The bar's screen is on top (no dialog, sheet or screen over it), the alert is on, and the delay has
    // passed since the last alert.
    bool isNecessaryToShowAlertDialog();
    // Sound and vibration (not waited for), the alert time stored, then the dialog.
    void showAlertDialog(const QString& title, const QString& text);

    // The asset of a sound type of the settings; empty for none.
    static QString soundAssetFor(std::int64_t soundType);

private:
    // A modal window open over the bar's window (a bottom sheet, a selector), or null. Such windows are not
    // the navigator's: it does not see them.
    QWidget* openModalWindow() const;

    static QCoro::Task<> animateAlertPopup(std::shared_ptr<SettingsManager> settings,
                                           std::shared_ptr<AlertSoundPlayer> player,
                                           std::shared_ptr<Vibration> vibration,
                                           std::shared_ptr<TimerSource> timers);

    QPointer<QWidget> _host;
    std::shared_ptr<SettingsManager> _settings;
    std::shared_ptr<Clock> _clock;
    std::shared_ptr<TimerSource> _timers;
    std::shared_ptr<AlertSoundPlayer> _player;
    std::shared_ptr<Vibration> _vibration;
    DateTime _lastAlert;
};

} // namespace quorvel
