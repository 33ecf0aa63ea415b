#include "ui/shell/qt_alert_sound_player.h"

#include "core/platform/log.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>

namespace quorvel {

QtAlertSoundPlayer::QtAlertSoundPlayer() = default;

QtAlertSoundPlayer::~QtAlertSoundPlayer() {
    // The player goes before the output it plays to.
    _player.reset();
    _output.reset();
}

QUrl QtAlertSoundPlayer::sourceUrl(const QString& assetPath) {
    QString path = assetPath;
    while (path.startsWith(QLatin1Char(':')) || path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    return QUrl(QStringLiteral("qrc:/") + path);
}

void QtAlertSoundPlayer::setSource(const QString& assetPath) {
    _source = sourceUrl(assetPath);
    if (_player)
        _player->setSource(_source);
}

void QtAlertSoundPlayer::play() {
    if (_source.isEmpty())
        return;
    if (!_player) {
        // Without a sound device there is nothing to play to, and the media back end of some systems fails
        // hard when it builds a pipeline with no device and no decoders behind it.
        if (QMediaDevices::defaultAudioOutput().isNull()) {
            log::i("Alert sound skipped: no audio output device");
            return;
        }
        _output = std::make_unique<QAudioOutput>();
        _player = std::make_unique<QMediaPlayer>();
        _player->setAudioOutput(_output.get());
        QObject::connect(_player.get(), &QMediaPlayer::errorOccurred,
                         [](QMediaPlayer::Error, const QString& message) {
                             log::w("Alert sound failed", message.toStdString());
                         });
        _player->setSource(_source);
    }
    // From the start again when the previous alert is still sounding.
    _player->setPosition(0);
    _player->play();
}

} // namespace quorvel
