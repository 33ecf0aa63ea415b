/*
 * Blocks the calling thread for a duration, or calls the replacement held in one static slot.
 */
#include "ui/common/ui_pause.h"

#include <QThread>

namespace quorvel {

namespace {
std::function<void(std::chrono::milliseconds)>& pauseOverride() {
    static std::function<void(std::chrono::milliseconds)> pause;
    return pause;
}
} // namespace

void pauseWithoutEvents(std::chrono::milliseconds duration) {
    if (pauseOverride()) {
        pauseOverride()(duration);
        return;
    }
    // The duration must not be negative: the unsigned cast would make it huge.
    QThread::msleep(static_cast<unsigned long>(duration.count()));
}

void setPauseWithoutEventsForTesting(std::function<void(std::chrono::milliseconds)> pause) {
    pauseOverride() = std::move(pause);
}

} // namespace quorvel
