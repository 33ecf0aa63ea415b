#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::keyboard {

// The keyboard of the window read as runs of keys, with no widget in sight: where a key goes and what a run
// of keys becomes (a scan, a field's text, a dialog's text, nothing) is decided here and only here. The
// window tells each key, the control it goes to and where that control stands; it carries out what comes
// back. The README beside this file has the words and the table.

// Where the focused control stands.
enum class Place {
    scanField,         // the scan screen's field, free to take a barcode
    busyScanField,     // the scan screen's field while it cannot take one (a lookup waits, not ready yet)
    searchField,       // the manual search's field, its list or its dialog open
    scanScreenControl, // a control of the scan screen that takes no text, with the scan field free
    overScanScreen,    // a control that takes no text over the scan screen (a dialog, a sheet), or with no
                       // field free to take keys (the narrow layout, a survey holding the field)
    dialogField,       // the field of a lock or text dialog (a password, a name)
    dialogControl,     // a control of a lock or text dialog that takes no text (its buttons)
    loginField,        // a field of the login form (login, password, agent name)
    loginControl,      // a control taking no text on the login screen or over it (Connect, a link)
    textField,         // a text field that says nothing of itself, on any screen: its own
    notScanning,       // a control that takes no text on a screen that does not scan
};

enum class KeyKind {
    character, // a printable key, Space excepted
    space,     // presses the button that has the focus; a character in a field
    enter,
    move, // Tab, an arrow, Escape, Home, End, a page key: the typing's own move
    edit, // any other key (Backspace, Delete, a shortcut): acts where it is typed
};

using ControlId = std::uintptr_t;

struct Key {
    KeyKind kind = KeyKind::character;
    std::string text;
    // When it was typed, on a clock that never goes back.
    std::int64_t atMicros = 0;
    // Held down and repeated by the system: a person's key, whatever its pace.
    bool repeated = false;
};

struct Control {
    ControlId id = 0;
    Place place = Place::notScanning;
    // The control showed text before this key (a field a person began to fill).
    bool holdsText = false;
    // For a control of the scan screen: the scan field its characters go on into.
    ControlId handOnTo = 0;
    bool handOnToHoldsText = false;
};

// What happens to one key.
enum class KeyFate {
    deliver, // to its control, as typed
    handOn,  // typed into the control's `handOnTo` instead, which takes the focus
    keep,    // its control never gets it
};

// What a run of keys became, once it ended.
struct RunEnd {
    enum class Outcome {
        asTyped,    // what its control showed stays, nothing more
        scan,       // one scan of `text` over the scan screen
        notScanned, // a barcode on a screen that does not scan: one warning naming it
        dialogText, // a lock's or text dialog's text: put into its field and confirmed
        badge,      // a login field filled by a scanner: its content stays, never sent, the focus moves on
        busy,       // a person's Enter on the busy scan field: nothing is scanned, the screen says why
    };
    Outcome outcome = Outcome::asTyped;
    // The whole run, from its first key (empty unless a scan, a warning or a dialog takes it).
    std::string text;
    // The control its first keys went to; with `takeBack`, it is put back as it was before the run.
    ControlId shownIn = 0;
    bool takeBack = false;
    // Keys no control took: dropped with a warning that counts them, never names them.
    int droppedKeys = 0;
    // A scanner's head cut by a stall: the rest of its barcode may still come, and what its field showed
    // before it is what a take-back puts back.
    bool mayGoOn = false;
    // Keys typed on after the focus left the field the run began in: they reached nothing.
    int unreadKeys = 0;
    // How it was told a scanner's or a person's, for the log (counts only: the keys may be a password).
    int keys = 0;
    int pauses = 0;
    std::int64_t enterLagMicros = -1; // -1: it ended without Enter
    bool scanners = false;
};

struct Decision {
    KeyFate fate = KeyFate::deliver;
    // This key begins a run in the control it goes to (or is handed on to): what that control shows now
    // is what a take-back puts back.
    bool beginsRun = false;
    // The runs this key ended, in order: the one before it (its control left, its silence over), and the
    // one its Enter or move closes.
    std::vector<RunEnd> ended;
};

class KeyRunReader {
public:
    // The gap that tells a machine's key from a person's. A scanner types a key every 1 to 20 ms, a Bluetooth
    // link a few tens; a person, even a fast typist at a steady 100 words a minute, leaves 60 ms and more
    // between most keys, and the quick pairs a fast typist rolls are each followed by a pause.
    static constexpr std::chrono::milliseconds machinePace{50};
    // A scanner's Enter may lag its last key more than its keys lag each other: some send it as a key of its
    // own, and a busy system hands it on late. A person's quick word is followed by a look, then Enter.
    static constexpr std::chrono::milliseconds enterLag{300};
    // A run ends after this silence: longer than any pause a scanner makes inside a barcode (a Bluetooth
    // link, a busy system: a few hundred milliseconds), shorter than the time between two barcodes.
    static constexpr std::chrono::milliseconds runSilence{1000};
    // A scanner stalled longer than the silence (its radio link lost for a moment, a system busy) sends the
    // rest of its barcode within this of its head: the link is back within a few seconds. An agent whose
    // scan showed nothing aims again and scans anew later than this, so a head whose rest never came is
    // never put in front of the next barcode.
    static constexpr std::chrono::milliseconds scannerStall{4000};
    // A scanner may pause once or twice in a barcode, a stall included; a person pauses between most keys.
    static constexpr int maxScannerPauses = 2;
    // Each pause of a scanner's run is outweighed by more than this many keys at a machine's pace, which a
    // fast typist's quick pairs (one pause for each quick key) never are.
    static constexpr int fastKeysPerPause = 2;
    // A shorter text ended at a machine's pace is a person's quick keys.
    static constexpr std::size_t minBarcodeLength = 3;
    // A run cut by a stall goes on only from a head of this many keys at a machine's pace: a stray key or
    // two, at any pace, is never put in front of the next barcode.
    static constexpr int minStalledHead = 3;

    // A key typed into `control`.
    Decision press(const Control& control, const Key& key);
    // Time passed with no key: the run ends once its silence is over.
    std::optional<RunEnd> silence(std::int64_t nowMicros);
    // A person moved the focus (a click, a tap, a shortcut): the run ends, and what they typed before is
    // never the head of a barcode.
    std::optional<RunEnd> focusMovedByPerson();

    bool hasRun() const { return _run.has_value(); }
    // When `silence` next has something to end (a run, or a stalled head whose rest never came).
    std::optional<std::int64_t> nextSilenceAt() const;

private:
    struct Run {
        ControlId control = 0; // where its keys go now
        ControlId shownIn = 0; // where its first keys were shown, if a field showed them
        Place place = Place::notScanning;
        bool beganOnText = false;
        // Began in a field whose text is private to it: once the focus leaves, its keys reach nothing.
        bool owned = false;
        bool focusLeft = false;
        std::string text;
        int keptKeys = 0;
        int unreadKeys = 0;
        int fastGaps = 0;
        int pauses = 0;
        std::int64_t lastAt = 0;

        int keys() const { return fastGaps + pauses + 1; }
        // Its typical gap is a machine's: each pause outweighed by keys at a machine's pace.
        bool atMachinePace() const { return fastGaps > fastKeysPerPause * pauses; }
    };

    void _begin(const Control& control, const Key& key, Decision& decision);
    // The next character of the run, in `control`.
    KeyFate _character(const Control& control, const Key& key);
    RunEnd _enter(const Control& control, const Key& key, Decision& decision);
    bool _isScanners(const Key& enter) const;
    // The run ends without an Enter: what its controls could not take is dropped.
    RunEnd _endWithoutEnter();
    // The run's silence is over: a scanner's head waits for the rest of its barcode, anything else ends.
    RunEnd _silenced();
    // A key in `control` takes up the stalled head when it may be the rest of its barcode; else the head is
    // given up, and ends as it stands.
    std::optional<RunEnd> _takeUpStalledHead(const Control& control, const Key& key);
    RunEnd _giveUpStalledHead();
    RunEnd _closed(RunEnd end);

    std::optional<Run> _run;
    // A scanner's head cut by a stall, until its rest comes or `scannerStall` is over.
    std::optional<Run> _stalledHead;
};

// The place over the scan screen, where a run goes on when the focus moves under it.
bool isOverScanScreen(Place place);
// The place's control shows its characters as typed.
bool takesText(Place place);

} // namespace quorvel::keyboard
