#include "ui/scan/keyboard_wedge_reader.h"

#include "core/platform/clock.h"
#include "core/platform/log.h"
#include "core/platform/timer_source.h"

#include <QApplication>
#include <QKeyEvent>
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

bool KeyboardWedgeReader::_continuesBurst(std::int64_t nowMicros) const {
    return !_burst.isEmpty() && nowMicros - _lastKeyAtMicros <= std::chrono::microseconds(maxKeyGap).count();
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
    const std::int64_t now = _clock->nowMicros();
    const bool continues = _continuesBurst(now);
    if (isTypedCharacter(key)) {
        if (!continues) {
            _releaseHeldKeys();
            _burst.clear();
        }
        _held.push_back({QPointer<QObject>(watched),
                         std::make_unique<QKeyEvent>(key.type(), key.key(), key.modifiers(), key.text(),
                                                     key.isAutoRepeat(), key.count())});
        _burst += key.text();
        _lastKeyAtMicros = now;
        _gapTimer->start(maxKeyGap, true);
        return true;
    }
    if (isEnter(key) && continues && _burst.size() >= minBarcodeLength) {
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
        if (key.target) {
            QCoreApplication::sendEvent(key.target, key.event.get());
        }
    }
    _replaying = false;
}

} // namespace quorvel
