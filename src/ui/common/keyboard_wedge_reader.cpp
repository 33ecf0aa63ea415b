#include "ui/common/keyboard_wedge_reader.h"

#include "core/platform/clock.h"
#include "core/platform/timer_source.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <algorithm>

namespace quorvel {

namespace {

bool isEnter(const QKeyEvent& key) {
    return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
}

// A character a scanner types: printable, without a command modifier.
bool isTypedCharacter(const QKeyEvent& key) {
    const QString text = key.text();
    return text.size() == 1 && text.front().isPrint() &&
           !(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

// A scanner, like a person, holds Shift for a capital: such a key is part of the typing, not a break in it.
bool isModifierOnly(const QKeyEvent& key) {
    switch (key.key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_CapsLock:
        return true;
    default:
        return false;
    }
}

// The first receiver of a key: the open popup's focused control (or the popup), else the focused control;
// with no focus anywhere, the window the key was sent to.
bool isFirstReceiverOfKeys(const QObject* watched) {
    if (QWidget* popup = QApplication::activePopupWidget()) {
        QWidget* focused = popup->focusWidget();
        return watched == (focused ? focused : popup);
    }
    if (QWidget* focused = QApplication::focusWidget()) {
        return watched == focused;
    }
    const auto* widget = qobject_cast<const QWidget*>(watched);
    return widget && widget->isWindow();
}

} // namespace

KeyboardWedgeReader::KeyboardWedgeReader(std::shared_ptr<const Clock> clock,
                                         std::shared_ptr<TimerSource> timers, Route route, QObject* parent)
    : QObject(parent), _clock(std::move(clock)), _route(std::move(route)), _gapTimer(timers->createTimer()) {
    connect(_gapTimer.get(), &Timer::timeout, this, [this] {
        _releaseHeldKeys();
        _burst.clear();
    });
    qApp->installEventFilter(this);
}

KeyboardWedgeReader::~KeyboardWedgeReader() {
    qApp->removeEventFilter(this);
    _gapTimer->stop();
}

bool KeyboardWedgeReader::_continuesBurst(std::int64_t nowMicros, std::chrono::milliseconds gap) const {
    return !_burst.isEmpty() && nowMicros - _lastKeyAtMicros <= std::chrono::microseconds(gap).count();
}

bool KeyboardWedgeReader::eventFilter(QObject* watched, QEvent* event) {
    const bool press = event->type() == QEvent::KeyPress;
    // A key travels up from the focused control when it is ignored: only its first delivery is read.
    if (_replaying || !(press || event->type() == QEvent::KeyRelease) || !isFirstReceiverOfKeys(watched)) {
        return false;
    }
    const auto& key = *static_cast<QKeyEvent*>(event);
    if (!press) {
        return _holdsRelease(watched, key);
    }
    Deliver route = _route(watched);
    if (!route) {
        _releaseHeldKeys();
        _burst.clear();
        return false;
    }
    return _readKeyPress(watched, key, std::move(route));
}

bool KeyboardWedgeReader::_readKeyPress(QObject* watched, const QKeyEvent& key, Deliver route) {
    if (isModifierOnly(key)) {
        return false;
    }
    // The pace of the typing, not of its reading: a window busy for a moment reads a scanner's keys late, and
    // its clock would see a person's pause. The system stamps its key events; a key without one (a test's)
    // is timed by the clock.
    const std::int64_t now =
        key.timestamp() != 0 ? std::int64_t(key.timestamp()) * 1000 : _clock->monotonicMicros();
    if (isTypedCharacter(key) && !key.isAutoRepeat()) {
        if (!_continuesBurst(now, maxKeyGap)) {
            _releaseHeldKeys();
            _burst.clear();
        }
        _hold(watched, key);
        _burst += key.text();
        _lastKeyAtMicros = now;
        // A key no burst follows goes to its control once the gap is over: a letter into its field, Space
        // onto its button, as typed.
        _gapTimer->start(heldKeysRelease, true);
        return true;
    }
    if (isEnter(key) && _continuesBurst(now, maxEnterGap) && _burst.size() >= minBarcodeLength) {
        _gapTimer->stop();
        _held.clear();
        const QString text = _burst;
        _burst.clear();
        route(text);
        return true;
    }
    // Any other key: what was held goes first, then this key, as typed.
    _gapTimer->stop();
    _releaseHeldKeys();
    _burst.clear();
    return false;
}

bool KeyboardWedgeReader::_holdsRelease(QObject* watched, const QKeyEvent& key) {
    const bool pressHeld = std::any_of(_held.begin(), _held.end(), [&](const HeldKey& held) {
        return held.target == watched && held.event->type() == QEvent::KeyPress &&
               held.event->key() == key.key();
    });
    if (!pressHeld) {
        return false;
    }
    _hold(watched, key);
    return true;
}

void KeyboardWedgeReader::_hold(QObject* watched, const QKeyEvent& key) {
    _held.push_back({QPointer<QObject>(watched),
                     std::make_unique<QKeyEvent>(key.type(), key.key(), key.modifiers(), key.text(),
                                                 key.isAutoRepeat(), key.count())});
}

void KeyboardWedgeReader::_releaseHeldKeys() {
    auto held = std::move(_held);
    _held.clear();
    _replaying = true;
    for (auto& key : held) {
        if (key.target) {
            QCoreApplication::sendEvent(key.target, key.event.get());
        }
    }
    _replaying = false;
}

} // namespace quorvel
