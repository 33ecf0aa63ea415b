/*
 * Each tap stops the timer, then either raises the count and starts the timer again, or completes
 * the series; when the timer fires, the count returns to 0.
 */
#include "ui/setup/login_tap_counter.h"

#include "core/platform/timer_source.h"

namespace quorvel {

LoginTapCounter::LoginTapCounter(std::shared_ptr<TimerSource> timers, QObject* parent)
    : QObject(parent), _timers(std::move(timers)) {}

LoginTapCounter::~LoginTapCounter() = default;

int LoginTapCounter::countdown() const {
    return _count >= kFirstCountdownTap ? kTapsNeeded - _count : 0;
}

void LoginTapCounter::onHiddenAreaTap() {
    if (_resetTimer)
        _resetTimer->stop();
    // The tenth tap is never stored: from 9 the count goes back to 0 before the signal, so its
    // receivers find a new series.
    if (_count + 1 >= kTapsNeeded) {
        setCount(0);
        emit secretCodeAsked();
        return;
    }
    setCount(_count + 1);
    if (!_resetTimer) {
        _resetTimer = _timers->createTimer();
        connect(_resetTimer.get(), &Timer::timeout, this, [this] { setCount(0); });
    }
    _resetTimer->start(kResetDelay, true);
}

void LoginTapCounter::setCount(int count) {
    if (count == _count)
        return;
    _count = count;
    emit countChanged(_count);
}

} // namespace quorvel
