#include "ui/common/keyboard_wedge_reader.h"

#include "core/platform/clock.h"
#include "core/platform/log.h"
#include "core/platform/timer_source.h"
#include "ui/common/common_search_filter_widget.h"
#include "ui/common/typed_keys.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>

namespace quorvel {

namespace {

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

keyboard::KeyKind kindOf(const QKeyEvent& key) {
    switch (key.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return keyboard::KeyKind::enter;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return keyboard::KeyKind::move;
    default:
        break;
    }
    if (!isTypedCharacter(key)) {
        return keyboard::KeyKind::edit;
    }
    return key.text() == QStringLiteral(" ") ? keyboard::KeyKind::space : keyboard::KeyKind::character;
}

keyboard::ControlId idOf(const QObject* object) {
    return reinterpret_cast<keyboard::ControlId>(object);
}

QString textOf(const QWidget* widget) {
    if (const auto* line = qobject_cast<const QLineEdit*>(widget)) {
        return line->text();
    }
    return {};
}

} // namespace

KeyboardWedgeReader::KeyboardWedgeReader(std::shared_ptr<const Clock> clock,
                                         std::shared_ptr<TimerSource> timers, Route route, QObject* parent)
    : QObject(parent), _clock(std::move(clock)), _route(std::move(route)),
      _silenceTimer(timers->createTimer()) {
    connect(_silenceTimer.get(), &Timer::timeout, this, [this] { _silenceOver(); });
    qApp->installEventFilter(this);
}

KeyboardWedgeReader::~KeyboardWedgeReader() {
    qApp->removeEventFilter(this);
    _silenceTimer->stop();
}

bool KeyboardWedgeReader::eventFilter(QObject* watched, QEvent* event) {
    _watchFocusMovedByPerson(*event);
    const bool press = event->type() == QEvent::KeyPress;
    // A key travels up from the focused control when it is ignored: only its first delivery is read.
    if (_typing || !(press || event->type() == QEvent::KeyRelease) || !isFirstReceiverOfKeys(watched)) {
        return false;
    }
    const auto& key = *static_cast<QKeyEvent*>(event);
    if (!press) {
        if (auto kept = std::find(_keptPresses.begin(), _keptPresses.end(), key.key());
            kept != _keptPresses.end()) {
            _keptPresses.erase(kept);
            return true;
        }
        return false;
    }
    if (isModifierOnly(key)) {
        return false;
    }
    return _readKeyPress(watched, key);
}

void KeyboardWedgeReader::_watchFocusMovedByPerson(const QEvent& event) {
    bool byPerson = false;
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
        byPerson = true;
        break;
    case QEvent::FocusIn: {
        // Tab and Backtab end the run as keys: the toolkit names Tab too when it hands the focus on from a
        // control the program hid (a search list opening), which is no move of the person's.
        const Qt::FocusReason reason = static_cast<const QFocusEvent&>(event).reason();
        byPerson = reason == Qt::MouseFocusReason || reason == Qt::ShortcutFocusReason;
        break;
    }
    default:
        break;
    }
    if (!byPerson || _typing) {
        return;
    }
    if (auto end = _runs.focusMovedByPerson()) {
        _carryOut(*end, nullptr);
    }
    _armSilence(_silenceAtMicros);
}

bool KeyboardWedgeReader::_readKeyPress(QObject* watched, const QKeyEvent& key) {
    const std::optional<KeyPlace> place = _route(watched);
    if (!place) {
        return false;
    }
    // The pace of the typing, not of its reading: a window busy for a moment reads a scanner's keys late, and
    // its clock would see a person's pause. The system stamps its key events; a key without one (a test's)
    // is timed by the clock.
    const std::int64_t now =
        key.timestamp() != 0 ? std::int64_t(key.timestamp()) * 1000 : _clock->monotonicMicros();
    auto* widget = qobject_cast<QWidget*>(watched);
    const keyboard::Control control{idOf(watched), place->place, !textOf(widget).isEmpty(),
                                    idOf(place->handOnTo.data()), !textOf(place->handOnTo).isEmpty()};
    const keyboard::Decision decision =
        _runs.press(control, {kindOf(key), key.text().toStdString(), now, key.isAutoRepeat()});
    for (const keyboard::RunEnd& end : decision.ended) {
        _carryOut(end, &*place);
    }
    if (decision.beginsRun) {
        _shownIn = decision.fate == keyboard::KeyFate::handOn ? place->handOnTo.data() : widget;
        _shownBefore = textOf(_shownIn);
    }
    _armSilence(now);
    switch (decision.fate) {
    case keyboard::KeyFate::deliver:
        return false;
    case keyboard::KeyFate::handOn:
        if (!place->handOnTo || !_typeInto(*place->handOnTo, key)) {
            log::w("KeyboardWedgeReader - a key for the scan field found it closed, and is dropped");
        }
        break;
    case keyboard::KeyFate::keep:
        break;
    }
    _keptPresses.push_back(key.key());
    return true;
}

bool KeyboardWedgeReader::_typeInto(QWidget& field, const QKeyEvent& key) {
    if (!field.isEnabled() || !field.isVisible()) {
        return false;
    }
    field.setFocus(Qt::OtherFocusReason);
    if (QApplication::focusWidget() != &field) {
        return false;
    }
    QKeyEvent typed(key.type(), key.key(), key.modifiers(), key.text(), key.isAutoRepeat(), key.count());
    typed.setTimestamp(key.timestamp());
    _typing = true;
    QCoreApplication::sendEvent(&field, &typed);
    _typing = false;
    return true;
}

void KeyboardWedgeReader::_carryOut(const keyboard::RunEnd& end, const KeyPlace* place) {
    if (end.takeBack && _shownIn && idOf(_shownIn.data()) == end.shownIn) {
        if (auto* search = qobject_cast<CommonSearchFilterWidget*>(_shownIn->parentWidget());
            search && search->field() == _shownIn) {
            search->putBack(_shownBefore);
        } else if (auto* line = qobject_cast<QLineEdit*>(_shownIn.data())) {
            line->setText(_shownBefore);
        }
    }
    if (end.shownIn == idOf(_shownIn.data()) && !end.mayGoOn) {
        _shownIn = nullptr;
        _shownBefore.clear();
    }
    // Counted, never named: they may be a person's password.
    if (end.enterLagMicros >= 0) {
        log::d("KeyboardWedgeReader - a run of " + std::to_string(end.keys) + " keys, " +
               std::to_string(end.pauses) + " pauses, Enter after " +
               std::to_string(end.enterLagMicros / 1000) +
               " ms: " + (end.scanners ? "a scanner's" : "a person's"));
    }
    if (end.droppedKeys > 0) {
        log::w("KeyboardWedgeReader - " + std::to_string(end.droppedKeys) +
               " keys typed where no control takes them are dropped");
    }
    if (end.unreadKeys > 0) {
        log::w("KeyboardWedgeReader - " + std::to_string(end.unreadKeys) +
               " keys typed on after the focus left a text field are not read");
    }
    if (end.outcome != keyboard::RunEnd::Outcome::asTyped && place && place->runEnded) {
        place->runEnded(end);
    }
}

void KeyboardWedgeReader::_silenceOver() {
    if (auto end = _runs.silence(_silenceAtMicros)) {
        _carryOut(*end, nullptr);
    }
    _armSilence(_silenceAtMicros);
}

void KeyboardWedgeReader::_armSilence(std::int64_t fromMicros) {
    const std::optional<std::int64_t> at = _runs.nextSilenceAt();
    if (!at) {
        _silenceTimer->stop();
        return;
    }
    // The keys' clock is the system's, not the window's: the timer waits out what is left of the silence.
    _silenceAtMicros = *at;
    const std::int64_t leftMicros = std::max<std::int64_t>(*at - fromMicros, 0);
    _silenceTimer->start(std::chrono::milliseconds((leftMicros + 999) / 1000), true);
}

} // namespace quorvel
