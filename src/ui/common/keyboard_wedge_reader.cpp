#include "ui/common/keyboard_wedge_reader.h"

#include "core/platform/clock.h"
#include "core/platform/log.h"
#include "core/platform/timer_source.h"
#include "ui/common/typed_keys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <algorithm>

namespace quorvel {

namespace {

bool isEnter(const QKeyEvent& key) {
    return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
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

// A character that starts or goes on with a barcode at any pace: Space stays the key that presses a button.
bool isBarcodeCharacter(const QKeyEvent& key) {
    return isTypedCharacter(key) && !key.isAutoRepeat() && key.text() != QStringLiteral(" ");
}

bool readsAsBarcode(const KeyboardWedgeReader::KeyRoute& route) {
    return route.readsBarcodes || route.typingField || route.holdsToEnter;
}

} // namespace

KeyboardWedgeReader::KeyboardWedgeReader(std::shared_ptr<const Clock> clock,
                                         std::shared_ptr<TimerSource> timers, Route route, QObject* parent)
    : QObject(parent), _clock(std::move(clock)), _route(std::move(route)), _gapTimer(timers->createTimer()) {
    connect(_gapTimer.get(), &Timer::timeout, this, [this] { _endBurst(); });
    qApp->installEventFilter(this);
}

KeyboardWedgeReader::~KeyboardWedgeReader() {
    qApp->removeEventFilter(this);
    _gapTimer->stop();
}

bool KeyboardWedgeReader::_continuesBurst(std::int64_t sinceLastKeyMicros,
                                          std::chrono::milliseconds gap) const {
    return !_burst.isEmpty() && sinceLastKeyMicros <= std::chrono::microseconds(gap).count();
}

bool KeyboardWedgeReader::eventFilter(QObject* watched, QEvent* event) {
    const bool press = event->type() == QEvent::KeyPress;
    // A key travels up from the focused control when it is ignored: only its first delivery is read.
    if (_replaying || !(press || event->type() == QEvent::KeyRelease) || !isFirstReceiverOfKeys(watched)) {
        return false;
    }
    const auto& key = *static_cast<QKeyEvent*>(event);
    if (!press) {
        if (auto unread = std::find(_unreadPresses.begin(), _unreadPresses.end(), key.key());
            unread != _unreadPresses.end()) {
            _unreadPresses.erase(unread);
            return true;
        }
        return _holdsRelease(watched, key);
    }
    if (isModifierOnly(key)) {
        return false;
    }
    return _readKeyPress(watched, key);
}

bool KeyboardWedgeReader::_readKeyPress(QObject* watched, const QKeyEvent& key) {
    // The pace of the typing, not of its reading: a window busy for a moment reads a scanner's keys late, and
    // its clock would see a person's pause. The system stamps its key events; a key without one (a test's)
    // is timed by the clock.
    const std::int64_t now =
        key.timestamp() != 0 ? std::int64_t(key.timestamp()) * 1000 : _clock->monotonicMicros();
    const std::int64_t sinceLastKey = now - _lastKeyAtMicros;
    _lastKeyAtMicros = now;
    const KeyRoute route = _route(watched);
    if (_goesOnAfterTextField(watched, sinceLastKey, key, route)) {
        _unreadPresses.push_back(key.key());
        return true;
    }
    if (route.typingField && route.typingField != watched && isBarcodeCharacter(key) &&
        _typeInto(*route.typingField, key)) {
        return true;
    }
    if (!route.burst) {
        _gapTimer->stop();
        _endBurst();
        return false;
    }
    return _readBurstKey(watched, key, sinceLastKey, route);
}

bool KeyboardWedgeReader::_goesOnAfterTextField(QObject* watched, std::int64_t sinceLastKeyMicros,
                                                const QKeyEvent& key, const KeyRoute& route) {
    // Tab, an arrow, Escape: the typing's own move, which ends its run (keys typed after it are new ones).
    if (!isTypedCharacter(key) && !isEnter(key)) {
        _runControl = nullptr;
        return false;
    }
    const auto gap = isEnter(key) ? maxEnterGap : maxKeyGap;
    const bool inRun = _runControl && sinceLastKeyMicros <= std::chrono::microseconds(gap).count();
    // Enter closes a run: what comes after it, however soon, is typed anew.
    const QObject* const runGoesOnIn = isEnter(key) ? nullptr : watched;
    if (watched == _runControl && inRun) {
        _runControl = runGoesOnIn;
        return false;
    }
    // The focus moved under a run of keys, or a new run begins: a burst ends with its control.
    if (watched != _runControl) {
        _gapTimer->stop();
        _endBurst();
    }
    if (inRun && _runFromTextField && readsAsBarcode(route)) {
        // The run stays the text field's: its later keys here are not read either.
        if (!_runKeysUnread) {
            _runKeysUnread = true;
            log::w("KeyboardWedgeReader - keys typed on after the focus left a text field are not read");
        }
        if (isEnter(key)) {
            _runControl = nullptr;
        }
        return true;
    }
    _runControl = runGoesOnIn;
    const auto* widget = qobject_cast<const QWidget*>(watched);
    _runFromTextField = widget && takesTypedText(*widget) && route.typingField != widget;
    _runKeysUnread = false;
    return false;
}

bool KeyboardWedgeReader::_typeInto(QWidget& field, const QKeyEvent& key) {
    if (!field.isEnabled() || !field.isVisible()) {
        return false;
    }
    field.setFocus(Qt::OtherFocusReason);
    if (QApplication::focusWidget() != &field) {
        return false;
    }
    // Read again as the field's own key, the run going on there.
    QKeyEvent typed(key.type(), key.key(), key.modifiers(), key.text(), key.isAutoRepeat(), key.count());
    typed.setTimestamp(key.timestamp());
    QCoreApplication::sendEvent(&field, &typed);
    return true;
}

bool KeyboardWedgeReader::_readBurstKey(QObject* watched, const QKeyEvent& key,
                                        std::int64_t sinceLastKeyMicros, const KeyRoute& route) {
    if (route.holdsToEnter && isBarcodeCharacter(key)) {
        if (!_burstHoldsToEnter) {
            _gapTimer->stop();
            _endBurst();
        }
        _hold(watched, key);
        _burst += key.text();
        _burstHoldsToEnter = true;
        return true;
    }
    if (isTypedCharacter(key) && !key.isAutoRepeat()) {
        if (_burstHoldsToEnter || !_continuesBurst(sinceLastKeyMicros, maxKeyGap)) {
            _endBurst();
        }
        _hold(watched, key);
        _burst += key.text();
        // A key no burst follows goes to its control once the gap is over: a letter into its field, Space
        // onto its button, as typed.
        _gapTimer->start(heldKeysRelease, true);
        return true;
    }
    const bool barcodeEnds = isEnter(key) && _burst.size() >= minBarcodeLength &&
                             (_burstHoldsToEnter || _continuesBurst(sinceLastKeyMicros, maxEnterGap));
    if (barcodeEnds) {
        _gapTimer->stop();
        _held.clear();
        const QString text = _burst;
        _burst.clear();
        _burstHoldsToEnter = false;
        route.burst(text);
        return true;
    }
    // Any other key: what was held goes first, then this key, as typed.
    _gapTimer->stop();
    _endBurst();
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

void KeyboardWedgeReader::_endBurst() {
    _releaseHeldKeys();
    _burst.clear();
    _burstHoldsToEnter = false;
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
