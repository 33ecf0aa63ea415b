#pragma once

#include "ui/shell/alert_sound_player.h"

#include <QUrl>

#include <memory>

class QAudioOutput;
class QMediaPlayer;

namespace quorvel {

// The alert sound through Qt Multimedia, from the assets compiled into the program ("qrc:/assets/...").
// The media player is made at the first play: most screens never raise an alert.
class QtAlertSoundPlayer final : public AlertSoundPlayer {
public:
    QtAlertSoundPlayer();
    ~QtAlertSoundPlayer() override;

    void setSource(const QString& assetPath) override;
    void play() override;

    // "assets/sounds/warning.ogg" gives "qrc:/assets/sounds/warning.ogg".
    static QUrl sourceUrl(const QString& assetPath);

private:
    QUrl _source;
    std::unique_ptr<QAudioOutput> _output;
    std::unique_ptr<QMediaPlayer> _player;
};

} // namespace quorvel
