#pragma once

#include "core/application/keyboard/key_run_reader.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QKeyEvent;

namespace quorvel {

class Clock;
class Timer;
class TimerSource;

// On a desktop the keyboard is a reader: a keyboard scanner types a barcode and Enter, a few milliseconds
// between keys, into whatever has the focus. Where a key goes and what a run of keys becomes is decided by
// keyboard::KeyRunReader, which sees no widget; this filter only tells it each key, the control it goes to
// and where that control stands, then carries out its answer: a key goes on to its control as typed, is typed
// into the scan field, or is kept; a field is put back as it was; the run's end goes to its screen.
class KeyboardWedgeReader : public QObject {
    Q_OBJECT
public:
    // Where a control stands, and what its screen does once a run over it became something.
    struct KeyPlace {
        explicit KeyPlace(keyboard::Place at = keyboard::Place::notScanning) : place(at) {}
        keyboard::Place place;
        // For a control of the scan screen that takes no text: the field its characters go on into.
        QPointer<QWidget> handOnTo;
        // A scan, a barcode not scanned, a dialog's text, a badge, the busy sign.
        std::function<void(const keyboard::RunEnd& end)> runEnded;
    };
    // Where a control of the window stands; none: not a control this reader watches.
    using Route = std::function<std::optional<KeyPlace>(QObject* target)>;

    KeyboardWedgeReader(std::shared_ptr<const Clock> clock, std::shared_ptr<TimerSource> timers, Route route,
                        QObject* parent = nullptr);
    ~KeyboardWedgeReader() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool _readKeyPress(QObject* watched, const QKeyEvent& key);
    // A click, a tap or a shortcut: the person moved the focus, and the run ends (Tab ends it as a key). A
    // focus the program moves (a dialog, a notice opening; the window activated) leaves it going.
    void _watchFocusMovedByPerson(const QEvent& event);
    // The field takes the focus and the character as typed; false when it cannot take the focus.
    bool _typeInto(QWidget& field, const QKeyEvent& key);
    void _carryOut(const keyboard::RunEnd& end, const KeyPlace* place);
    void _silenceOver();
    // The timer waits for the model's next silence, measured on the keys' clock from `fromMicros`.
    void _armSilence(std::int64_t fromMicros);

    std::shared_ptr<const Clock> _clock;
    Route _route;
    std::unique_ptr<Timer> _silenceTimer;
    keyboard::KeyRunReader _runs;
    // When the armed silence is over, on the keys' clock.
    std::int64_t _silenceAtMicros = 0;
    // What the field that shows a run's first keys held before them: what a take-back puts back.
    QPointer<QWidget> _shownIn;
    QString _shownBefore;
    // Presses kept from their control, whose releases are kept too.
    std::vector<int> _keptPresses;
    bool _typing = false;
};

} // namespace quorvel
