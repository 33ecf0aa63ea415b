#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QKeyEvent;

namespace quorvel {

class Clock;
class Timer;
class TimerSource;

// On a desktop the keyboard is a reader: a keyboard scanner types a barcode and Enter in a burst, a few
// milliseconds between keys, into whatever has the focus. For a control that has a route (a button, a sheet,
// a dialog, anything but a field that takes a scanner's keys itself), such a burst is taken here as one text
// and handed to where the route says (a scan, the dialog that reads the reader itself, a notice); its keys,
// its Enter included, never reach that control. Keys typed at a person's pace reach their control as typed,
// presses and releases alike, only held back for the length of a gap.
class KeyboardWedgeReader : public QObject {
    Q_OBJECT
public:
    // Longer than a scanner's pause between two keys, shorter than a person's.
    static constexpr std::chrono::milliseconds maxKeyGap{50};
    // A scanner's Enter may lag its last character a little more (some send it as a key of its own).
    static constexpr std::chrono::milliseconds maxEnterGap{150};
    // Held keys go to their control once no key came for this long: beyond the longest gap, so that a burst
    // read late by a busy window is not cut.
    static constexpr std::chrono::milliseconds heldKeysRelease{200};
    // A shorter burst before Enter is a person's.
    static constexpr int minBarcodeLength = 3;

    using Deliver = std::function<void(const QString& text)>;
    // Where a burst typed into this control goes; empty: its keys are not watched.
    using Route = std::function<Deliver(QObject* target)>;

    KeyboardWedgeReader(std::shared_ptr<const Clock> clock, std::shared_ptr<TimerSource> timers, Route route,
                        QObject* parent = nullptr);
    ~KeyboardWedgeReader() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct HeldKey {
        QPointer<QObject> target;
        std::unique_ptr<QKeyEvent> event;
    };
    bool _readKeyPress(QObject* watched, const QKeyEvent& key, Deliver route);
    // The release of a held key waits behind its press: a button clicks on the release of Space.
    bool _holdsRelease(QObject* watched, const QKeyEvent& key);
    void _hold(QObject* watched, const QKeyEvent& key);
    // The held keys go to their controls, in order, as typed.
    void _releaseHeldKeys();
    bool _continuesBurst(std::int64_t nowMicros, std::chrono::milliseconds gap) const;

    std::shared_ptr<const Clock> _clock;
    Route _route;
    std::unique_ptr<Timer> _gapTimer;
    std::vector<HeldKey> _held;
    QString _burst;
    std::int64_t _lastKeyAtMicros = 0;
    bool _replaying = false;
};

} // namespace quorvel
