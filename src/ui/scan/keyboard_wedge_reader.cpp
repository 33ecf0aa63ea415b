#include "ui/scan/keyboard_wedge_reader.h"

#include "core/platform/clock.h"
#include "core/platform/log.h"
#include "core/platform/timer_source.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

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

// A control a person types text into; a key sent elsewhere (a button, a panel) does nothing a person meant.
bool takesText(const QObject* target) {
    return qobject_cast<const QLineEdit*>(target) || qobject_cast<const QTextEdit*>(target) ||
           qobject_cast<const QPlainTextEdit*>(target) || qobject_cast<const QAbstractSpinBox*>(target);
}

// The first receiver of a key: the focused control, else the active window.
QObject* firstReceiverOfKeys() {
    if (QWidget* focused = QApplication::focusWidget()) {
        return focused;
    }
    return QApplication::activeWindow();
}

} // namespace

KeyboardWedgeReader::KeyboardWedgeReader(std::shared_ptr<const Clock> clock,
                                         std::shared_ptr<TimerSource> timers, Watches watches,
                                         Deliver deliver, QObject* parent)
    : QObject(parent), _clock(std::move(clock)), _watches(std::move(watches)), _deliver(std::move(deliver)),
      _gapTimer(timers->createTimer()) {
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
    // A key travels up from the focused control when it is ignored: only its first delivery is read.
    if (_replaying || event->type() != QEvent::KeyPress || watched != firstReceiverOfKeys()) {
        return false;
    }
    if (!_watches(watched)) {
        _releaseHeldKeys();
        _burst.clear();
        return false;
    }
    const auto& key = *static_cast<QKeyEvent*>(event);
    if (isModifierOnly(key)) {
        return false;
    }
    // The pace of the typing, not of its reading: a window busy for a moment reads a scanner's keys late, and
    // its clock would see a person's pause. The system stamps its key events; a key without one (a test's)
    // is timed by the clock.
    const std::int64_t now =
        key.timestamp() != 0 ? std::int64_t(key.timestamp()) * 1000 : _clock->nowMicros();
    if (isTypedCharacter(key)) {
        const bool continues = _continuesBurst(now, maxKeyGap);
        if (!continues) {
            _releaseHeldKeys();
            _burst.clear();
        }
        _held.push_back({QPointer<QObject>(watched),
                         std::make_unique<QKeyEvent>(key.type(), key.key(), key.modifiers(), key.text(),
                                                     key.isAutoRepeat(), key.count())});
        _burst += key.text();
        _lastKeyAtMicros = now;
        // Only a text field waits for its held keys; a window busy for a moment may read the rest of a burst
        // after the timer, which must not cut it where no person types anyway.
        if (takesText(watched)) {
            _gapTimer->start(heldKeysRelease, true);
        }
        return true;
    }
    if (isEnter(key) && _continuesBurst(now, maxEnterGap) && _burst.size() >= minBarcodeLength) {
        _gapTimer->stop();
        _held.clear();
        const QString barcode = _burst;
        _burst.clear();
        log::i("KeyboardWedgeReader - a scanner's burst read outside the scan field : " +
               barcode.toStdString());
        _deliver(barcode);
        return true;
    }
    // Any other key: what was held goes first, then this key, as typed.
    _gapTimer->stop();
    _releaseHeldKeys();
    _burst.clear();
    return false;
}

void KeyboardWedgeReader::_releaseHeldKeys() {
    auto held = std::move(_held);
    _held.clear();
    _replaying = true;
    for (auto& key : held) {
        if (key.target && takesText(key.target)) {
            QCoreApplication::sendEvent(key.target, key.event.get());
        }
    }
    _replaying = false;
}

} // namespace quorvel
