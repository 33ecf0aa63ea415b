#pragma once

#include <QString>

namespace quorvel {

// Plays the sound of an alert from the assets. The bars never wait for it: a missing device or a broken file
// ends in silence, not in a blocked screen.
class AlertSoundPlayer {
public:
    virtual ~AlertSoundPlayer() = default;
    // The asset to play next ("assets/sounds/warning.ogg"). May throw when the source is refused.
    virtual void setSource(const QString& assetPath) = 0;
    // Starts the source set last; returns at once. May throw.
    virtual void play() = 0;
};

} // namespace quorvel
