#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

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
//
// A burst is one run of keys into one control: a change of focus ends it, and its held keys go to their own
// control. A run that began in a text field and goes on, at a machine's pace, into a control that reads
// barcodes after the focus moved (a dialog opened under a password manager's keys, say) is that field's
// text, never a barcode: its keys there are not read, and a warning without them says so.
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
    // How the keys typed into one control are read. With no burst, no typing field and no hold, the control
    // takes its keys as typed and they are not watched.
    struct KeyRoute {
        KeyRoute(Deliver burstTo = {}) : burst(std::move(burstTo)) {}
        // Where a burst typed into this control goes.
        Deliver burst;
        // A burst here is a barcode (a scan, or one told as not scanned), not a text a control keeps.
        bool readsBarcodes = false;
        // The field the characters typed here belong to (the scan field, for the controls of the scan screen
        // that take no text): it takes the focus and the characters go on into it as typed, whatever their
        // pace, so that its own Enter reads them whole. The field itself names itself.
        QPointer<QWidget> typingField;
        // With no field to take them: the characters typed here make one barcode, whatever their pace, up to
        // Enter (a button does nothing with them).
        bool holdsToEnter = false;
    };
    using Route = std::function<KeyRoute(QObject* target)>;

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
    bool _readKeyPress(QObject* watched, const QKeyEvent& key);
    // Follows the run of keys into `watched`: true when this key goes on with a text field's run in a control
    // that reads barcodes, and is not read.
    bool _goesOnAfterTextField(QObject* watched, std::int64_t sinceLastKeyMicros, const QKeyEvent& key,
                               const KeyRoute& route);
    // The field takes the focus and the character as typed; false when it cannot take the focus.
    bool _typeInto(QWidget& field, const QKeyEvent& key);
    bool _readBurstKey(QObject* watched, const QKeyEvent& key, std::int64_t sinceLastKeyMicros,
                       const KeyRoute& route);
    // The release of a held key waits behind its press: a button clicks on the release of Space.
    bool _holdsRelease(QObject* watched, const QKeyEvent& key);
    void _hold(QObject* watched, const QKeyEvent& key);
    // The held keys go to their controls, in order, as typed.
    void _releaseHeldKeys();
    void _endBurst();
    bool _continuesBurst(std::int64_t sinceLastKeyMicros, std::chrono::milliseconds gap) const;

    std::shared_ptr<const Clock> _clock;
    Route _route;
    std::unique_ptr<Timer> _gapTimer;
    std::vector<HeldKey> _held;
    QString _burst;
    // The burst reads its characters whatever their pace, up to Enter.
    bool _burstHoldsToEnter = false;
    // The run of keys: the control its keys went to (compared, never used), whether that control takes text,
    // and when its last key came.
    const QObject* _runControl = nullptr;
    bool _runFromTextField = false;
    std::int64_t _lastKeyAtMicros = 0;
    bool _runKeysUnread = false;
    // Presses not read, whose releases are not read either.
    std::vector<int> _unreadPresses;
    bool _replaying = false;
};

} // namespace quorvel
