#include "core/application/keyboard/key_run_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace quorvel::test::key_runs {
namespace {

using namespace std::chrono_literals;
using namespace quorvel::keyboard;
using Outcome = RunEnd::Outcome;

const std::string kBarcode = "VALID-1234";

// A window with one control in each place, carrying out what the reader decides as the program does: a field
// shows what it is given, a field's own Enter scans (the scan field), searches, sends or confirms what it
// shows, a button takes no character.
class Desk {
public:
    static constexpr ControlId scanFieldId = 1;
    static constexpr ControlId otherId = 3;
    static constexpr ControlId noticeId = 99;

    explicit Desk(Place place) : _place(place) {
        _controls[scanFieldId] = {Place::scanField, ""};
        _controls[controlId()] = {place, ""};
        _controls[noticeId] = {Place::overScanScreen, ""};
        _focus = controlId();
    }
    ControlId controlId() const { return _place == Place::scanField ? scanFieldId : 2; }

    void type(const std::string& text,
              const std::function<std::chrono::milliseconds(std::size_t)>& gapBefore) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            press(i == 0 ? 0ms : gapBefore(i), text[i] == ' ' ? KeyKind::space : KeyKind::character,
                  std::string(1, text[i]));
        }
    }
    void press(std::chrono::milliseconds after, KeyKind kind, const std::string& text = "") {
        wait(after);
        const Control control{_focus, _controls[_focus].place, !_controls[_focus].text.empty(),
                              _controls[_focus].place == Place::scanScreenControl ? scanFieldId : 0,
                              !_controls[scanFieldId].text.empty()};
        const Decision decision = _reader.press(control, {kind, text, _now, false});
        if (decision.beginsRun) {
            const ControlId shown = decision.fate == KeyFate::handOn ? scanFieldId : _focus;
            _before[shown] = _controls[shown].text;
        }
        for (const RunEnd& end : decision.ended) {
            carryOut(end);
        }
        switch (decision.fate) {
        case KeyFate::keep:
            break;
        case KeyFate::handOn:
            _focus = scanFieldId;
            _controls[_focus].text += text;
            break;
        case KeyFate::deliver:
            if (kind == KeyKind::enter) {
                ownEnter();
            } else if (kind == KeyKind::character || kind == KeyKind::space) {
                if (takesText(_controls[_focus].place)) {
                    _controls[_focus].text += text;
                }
            }
            break;
        }
    }
    // Time passes; the window's timer tells the reader each time a silence is over.
    void wait(std::chrono::milliseconds duration) {
        const std::int64_t until = _now + std::chrono::microseconds(duration).count();
        for (auto at = _reader.nextSilenceAt(); at && *at <= until; at = _reader.nextSilenceAt()) {
            _now = std::max(_now, *at);
            const auto end = _reader.silence(_now);
            if (!end) {
                break;
            }
            carryOut(*end);
        }
        _now = until;
    }
    // A dialog or notice opens over the control and takes the focus.
    void noticeOpens() { _focus = noticeId; }
    // The person clicks, taps or tabs to another control, in `place`.
    void personFocuses(Place place) {
        _controls[otherId] = {place, ""};
        _focus = otherId;
        if (auto end = _reader.focusMovedByPerson()) {
            carryOut(*end);
        }
    }
    std::string holdsIn(ControlId id) const { return _controls.at(id).text; }

    std::string holds() const {
        return _controls.at(_place == Place::scanScreenControl ? scanFieldId : controlId()).text;
    }
    std::vector<std::string> scanned, notScanned, dialogTexts, secretsHeard;
    std::vector<Outcome> outcomes;
    int enters = 0;
    int dropped = 0;
    int unread = 0;

private:
    struct FakeControl {
        Place place;
        std::string text;
    };
    void ownEnter() {
        ++enters;
        FakeControl& control = _controls[_focus];
        if (control.place == Place::scanField && !control.text.empty()) {
            scanned.push_back(control.text);
            control.text.clear();
        }
    }
    void carryOut(const RunEnd& end) {
        if (end.takeBack) {
            _controls[end.shownIn].text = _before[end.shownIn];
        }
        if (end.outcome != Outcome::asTyped) {
            outcomes.push_back(end.outcome);
        }
        if (end.outcome == Outcome::scan) {
            scanned.push_back(end.text);
        } else if (end.outcome == Outcome::notScanned) {
            notScanned.push_back(end.text);
        } else if (end.outcome == Outcome::dialogText) {
            dialogTexts.push_back(end.text);
        }
        const Place began = _controls[end.shownIn ? end.shownIn : controlId()].place;
        if ((began == Place::dialogField || began == Place::loginField) && !end.text.empty()) {
            secretsHeard.push_back(end.text);
        }
        dropped += end.droppedKeys;
        unread += end.unreadKeys;
    }

    Place _place;
    std::map<ControlId, FakeControl> _controls;
    ControlId _focus = 0;
    KeyRunReader _reader;
    std::int64_t _now = 1'000'000'000;
    std::map<ControlId, std::string> _before;
};

// How the keys of a run come: how many, the gap before each key after the first, and before Enter.
struct Pace {
    std::string name;
    std::size_t keys;
    std::function<std::chrono::milliseconds(std::size_t)> gapBefore;
    std::chrono::milliseconds enterGap;
    bool scanners;
};

// The text a run of `keys` keys types: the barcode, or as much of a longer code as is typed.
std::string textOf(std::size_t keys) {
    return (kBarcode + "-XY").substr(0, keys);
}

std::string ms(std::chrono::milliseconds duration) {
    return std::to_string(duration.count()) + " ms";
}

std::vector<Pace> personsPaces() {
    const auto steady = [](std::chrono::milliseconds gap) { return [gap](std::size_t) { return gap; }; };
    const auto pairs = [](std::size_t i) { return i % 2 == 1 ? 30ms : 150ms; };
    std::vector<Pace> all{
        {"a person at 120 ms a key", 10, steady(120ms), 120ms, false},
        {"a fast typist's pairs", 10, pairs, 150ms, false},
        {"a fast typist's pairs, Enter in a pair", 10, pairs, 30ms, false},
        {"a fast typist's pairs, 6 keys", 6, pairs, 150ms, false},
        {"a fast typist's rolled threes, 12 keys", 12,
         [](std::size_t i) { return i % 3 == 0 ? 150ms : 30ms; }, 150ms, false},
        {"a fast typist's word rolled at 30 ms, Enter after a look", 3, steady(30ms), 400ms, false},
        {"a person's two keys rolled at 30 ms, Enter at once", 2, steady(30ms), 30ms, false},
    };
    for (const auto gap : {95ms, 80ms, 60ms}) {
        for (const std::size_t keys : {6u, 12u}) {
            all.push_back({"a person at a steady " + ms(gap) + " a key, " + std::to_string(keys) + " keys",
                           keys, steady(gap), gap, false});
        }
    }
    for (const std::size_t keys : {3u, 4u, 5u}) {
        all.push_back({"a person's " + std::to_string(keys) + " quick keys at 60 ms after a pause", keys,
                       steady(60ms), 60ms, false});
    }
    return all;
}

std::vector<Pace> scannersPaces() {
    std::vector<Pace> all{{"a password manager at 5 ms", 10, [](std::size_t) { return 5ms; }, 5ms, true}};
    for (const auto gap : {1ms, 10ms, 20ms, 30ms}) {
        all.push_back({"a scanner at " + ms(gap), 10, [gap](std::size_t) { return gap; }, gap, true});
    }
    for (const auto pause : {60ms, 150ms, 600ms}) {
        for (const std::size_t after : {1u, 3u, 6u}) {
            all.push_back({"a scanner pausing " + ms(pause) + " after its key " + std::to_string(after), 10,
                           [pause, after](std::size_t i) { return i == after ? pause : 10ms; }, 10ms, true});
        }
    }
    for (const auto first : {150ms, 600ms}) {
        for (const auto second : {150ms, 600ms}) {
            const auto gapBefore = [first, second](std::size_t i) {
                if (i == 3) {
                    return first;
                }
                return i == 6 ? second : 10ms;
            };
            all.push_back(
                {"a scanner pausing " + ms(first) + " after its key 3 and " + ms(second) + " after its key 6",
                 10, gapBefore, 10ms, true});
        }
    }
    // Stalled longer than the run's silence: the head of the barcode is joined by its rest.
    for (const auto stall : {900ms, 1200ms, 2000ms, 3000ms}) {
        for (const std::size_t after : {3u, 6u}) {
            all.push_back({"a scanner stalled " + ms(stall) + " after its key " + std::to_string(after), 10,
                           [stall, after](std::size_t i) { return i == after ? stall : 10ms; }, 10ms, true});
        }
    }
    return all;
}

// What a run and Enter leaves behind, by where it was typed.
struct Expect {
    Expect(std::string holding, std::string scanning, bool reached, std::vector<Outcome> with = {},
           int drops = 0)
        : holds(std::move(holding)), scanned(std::move(scanning)), enterReached(reached),
          outcomes(std::move(with)), dropped(drops) {}
    std::string holds;   // what the control (a control of the scan screen: the scan field) holds after
    std::string scanned; // the one scan, or none
    bool enterReached;   // the Enter reached the control: its own scan, search, send, confirmation or press
    std::vector<Outcome> outcomes;
    int dropped = 0; // the Enter counted with the keys when it goes with them
};

struct PlaceRow {
    std::string name;
    Place place;
    Expect person;
    Expect scanner;
    // Stray keys with no Enter, then a scanner's barcode seconds later.
    Expect strayThenScanner;
};

// The rows for a run typing `b`, after `stray` keys typed earlier.
std::vector<PlaceRow> placeRows(const std::string& b, const std::string& stray = "7") {
    // A person's keys a control could not take are dropped, and their Enter with them.
    const int person = int(b.size()) + 1;
    const int strays = int(stray.size());
    return {
        {"the scan field",
         Place::scanField,
         {"", b, true},
         {"", b, true},
         {stray, b, false, {Outcome::scan}}},
        {"the search field",
         Place::searchField,
         {b, "", true},
         {"", b, false, {Outcome::scan}},
         {stray, b, false, {Outcome::scan}}},
        {"the busy scan field",
         Place::busyScanField,
         {"", "", false, {Outcome::busy}, person},
         {"", b, false, {Outcome::scan}},
         {"", b, false, {Outcome::scan}, strays}},
        {"a control of the scan screen",
         Place::scanScreenControl,
         {"", b, true},
         {"", b, true},
         {stray, b, false, {Outcome::scan}}},
        {"a dialog over the scan screen, the narrow layout",
         Place::overScanScreen,
         {"", "", false, {}, person},
         {"", b, false, {Outcome::scan}},
         {"", b, false, {Outcome::scan}, strays}},
        {"a lock's or text dialog's field",
         Place::dialogField,
         {b, "", true},
         {b, "", true},
         {stray + b, "", true}},
        {"a lock's or text dialog's button",
         Place::dialogControl,
         {"", "", false, {}, person},
         {"", "", false, {Outcome::dialogText}},
         {"", "", false, {Outcome::dialogText}, strays}},
        {"a field of the login form",
         Place::loginField,
         {b, "", true},
         {b, "", false, {Outcome::badge}},
         {stray + b, "", true}},
        {"a button of the login form",
         Place::loginControl,
         {"", "", false, {}, person},
         {"", "", false, {}, int(b.size())},
         {"", "", false, {}, strays + int(b.size())}},
        {"a text field of a screen that does not scan",
         Place::textField,
         {b, "", true},
         {b, "", true},
         {stray + b, "", true}},
        {"a button of a screen that does not scan",
         Place::notScanning,
         {"", "", false, {}, person},
         {"", "", false, {Outcome::notScanned}},
         {"", "", false, {Outcome::notScanned}, strays}},
    };
}

void expectLeft(const Desk& desk, const Expect& expect, const std::string& whole = kBarcode) {
    EXPECT_EQ(desk.holds(), expect.holds);
    EXPECT_EQ(desk.scanned,
              expect.scanned.empty() ? std::vector<std::string>{} : std::vector<std::string>{expect.scanned});
    EXPECT_EQ(desk.enters, expect.enterReached ? 1 : 0);
    EXPECT_EQ(desk.outcomes, expect.outcomes);
    EXPECT_EQ(desk.dropped, expect.dropped);
    // A barcode told as not scanned, or a dialog's text, is always the whole barcode.
    for (const auto& told : {desk.notScanned, desk.dialogTexts}) {
        for (const std::string& text : told) {
            EXPECT_EQ(text, whole);
        }
    }
    EXPECT_TRUE(desk.secretsHeard.empty()) << "a field's own text never leaves the reader";
}

// A person's keys, however quick, are never a scan, a badge or a text told outside its field; a scanner's,
// paused or stalled, are always read whole.
TEST(KeyRunReaderTest, EveryPlaceCrossedWithEveryPace) {
    std::vector<Pace> paces = personsPaces();
    for (Pace& pace : scannersPaces()) {
        paces.push_back(std::move(pace));
    }
    for (const Pace& pace : paces) {
        const std::string typed = textOf(pace.keys);
        for (const PlaceRow& row : placeRows(typed)) {
            SCOPED_TRACE(row.name + ", " + pace.name);
            Desk desk(row.place);
            desk.type(typed, pace.gapBefore);
            desk.press(pace.enterGap, KeyKind::enter);
            expectLeft(desk, pace.scanners ? row.scanner : row.person, typed);
        }
    }
}

// Stray keys, or the head of a barcode whose rest never came, are never put in front of the next barcode.
TEST(KeyRunReaderTest, AStrayKeyNeverGoesInFrontOfTheNextBarcode) {
    struct Stray {
        std::string keys;
        std::chrono::milliseconds gap;
        std::vector<std::chrono::milliseconds> before;
    };
    const std::vector<Stray> strays{
        {"7", 0ms, {1200ms, 2s, 10s}},
        {"78", 10ms, {1200ms, 2s, 10s}},
        {"78", 200ms, {1200ms, 2s, 10s}},
        {"VAL", 10ms, {10s}},
    };
    for (const Stray& stray : strays) {
        for (const auto later : stray.before) {
            for (const PlaceRow& row : placeRows(kBarcode, stray.keys)) {
                SCOPED_TRACE(row.name + ", \"" + stray.keys + "\" at " + ms(stray.gap) + ", the scanner " +
                             ms(later) + " later");
                Desk desk(row.place);
                desk.type(stray.keys, [&](std::size_t) { return stray.gap; });
                desk.wait(later);
                desk.type(kBarcode, [](std::size_t) { return 10ms; });
                desk.press(10ms, KeyKind::enter);
                expectLeft(desk, row.strayThenScanner);
            }
        }
    }
}

// Space opening a run on a control that takes no text presses it; inside a run, it is one of its characters.
TEST(KeyRunReaderTest, SpaceOnAButtonPressesItUnlessABarcodeIsUnderWay) {
    Desk pressed(Place::overScanScreen);
    pressed.press(0ms, KeyKind::space, " ");
    pressed.wait(2s);
    EXPECT_EQ(pressed.dropped, 0);

    Desk barcode(Place::overScanScreen);
    barcode.type("AB CD-12", [](std::size_t) { return 10ms; });
    barcode.press(10ms, KeyKind::enter);
    EXPECT_EQ(barcode.scanned, std::vector<std::string>{"AB CD-12"});
}

// A dialog or notice that opens in the middle of a run takes the focus from under it, at once or in a pause
// longer than the run's silence.
TEST(KeyRunReaderTest, ADialogOpeningInTheMiddleOfARun) {
    struct Case {
        std::string name;
        Place place;
        std::chrono::milliseconds gap;
        std::chrono::milliseconds pause;
        Expect expect;
        int unread;
    };
    const std::string head = kBarcode.substr(0, 4);
    const std::vector<Case> cases{
        // Over the scan screen the keys are still one barcode: the field's share is taken back.
        {"the scan field, a scanner", Place::scanField, 10ms, 0ms, {"", kBarcode, false, {Outcome::scan}}, 0},
        {"the search field, a scanner",
         Place::searchField,
         10ms,
         0ms,
         {"", kBarcode, false, {Outcome::scan}},
         0},
        {"a dialog's button, a scanner",
         Place::overScanScreen,
         10ms,
         0ms,
         {"", kBarcode, false, {Outcome::scan}},
         0},
        {"the scan field, a scanner stalled 1.5 s",
         Place::scanField,
         10ms,
         1500ms,
         {"", kBarcode, false, {Outcome::scan}},
         0},
        // A person's keys stay where they were typed; the notice's button takes none, and their Enter goes
        // with them: it never presses the notice.
        {"the scan field, a person", Place::scanField, 120ms, 0ms, {head, "", false, {}, 7}, 0},
        // A run begun in a field of its own goes on as that field's: what came after the notice reaches
        // nothing, its Enter included.
        {"a lock's field, a password manager", Place::dialogField, 10ms, 0ms, {head, "", false}, 7},
        {"a lock's field, a person", Place::dialogField, 120ms, 0ms, {head, "", false}, 7},
        {"the login's password, a person", Place::loginField, 120ms, 0ms, {head, "", false}, 7},
        {"the login's password, a password manager", Place::loginField, 10ms, 0ms, {head, "", false}, 7},
        // The notice opens in a pause longer than the silence: a password manager's rest still reaches
        // nothing; a person's, typed on the notice's button, is dropped with its Enter, never read.
        {"a lock's field, a password manager stalled 1.5 s",
         Place::dialogField,
         10ms,
         1500ms,
         {head, "", false},
         7},
        {"a lock's field, a person at 80 ms pausing 1.5 s",
         Place::dialogField,
         80ms,
         1500ms,
         {head, "", false, {}, 7},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Desk desk(c.place);
        const auto gap = [&](std::size_t) { return c.gap; };
        desk.type(head, gap);
        desk.wait(c.pause);
        desk.noticeOpens();
        desk.type(kBarcode.substr(4), gap);
        desk.press(c.gap, KeyKind::enter);
        expectLeft(desk, c.expect);
        EXPECT_EQ(desk.unread, c.unread);
    }
}

// A focus the person moves (a click, a tap, Tab) ends the run: the next field's keys and Enter are that
// field's own, however soon they come. A focus the program moves leaves the run its field's.
TEST(KeyRunReaderTest, AFocusThePersonMovesEndsTheRun) {
    const std::vector<std::pair<std::string, Place>> fields{{"the login form", Place::loginField},
                                                            {"a lock", Place::dialogField},
                                                            {"a screen", Place::textField}};
    for (const auto& [name, place] : fields) {
        SCOPED_TRACE(name);
        Desk desk(place);
        desk.type("agent@gate", [](std::size_t) { return 80ms; });
        desk.wait(300ms);
        desk.personFocuses(place);
        desk.type("s3cret", [](std::size_t) { return 80ms; });
        desk.press(80ms, KeyKind::enter);
        EXPECT_EQ(desk.holds(), "agent@gate");
        EXPECT_EQ(desk.holdsIn(Desk::otherId), "s3cret");
        EXPECT_EQ(desk.enters, 1) << "the person's Enter sent nothing";
        EXPECT_EQ(desk.unread, 0);
        EXPECT_TRUE(desk.outcomes.empty());
    }
    // A scanner's head the person clicked away from is never put in front of what comes next.
    Desk desk(Place::scanField);
    desk.type("VAL", [](std::size_t) { return 10ms; });
    desk.wait(1200ms);
    desk.personFocuses(Place::scanField);
    desk.type(kBarcode, [](std::size_t) { return 10ms; });
    desk.press(10ms, KeyKind::enter);
    EXPECT_EQ(desk.scanned, std::vector<std::string>{kBarcode});
}

// Text a person typed into the search, then a scanner: the search is as they left it, the barcode read whole.
TEST(KeyRunReaderTest, APersonsSearchThenAScannerTwoSecondsLater) {
    Desk desk(Place::searchField);
    desk.type("Dupont", [](std::size_t) { return 120ms; });
    desk.wait(2s);
    desk.type(kBarcode, [](std::size_t) { return 10ms; });
    desk.press(10ms, KeyKind::enter);
    EXPECT_EQ(desk.holds(), "Dupont");
    EXPECT_EQ(desk.scanned, std::vector<std::string>{kBarcode});
}

// A run that ends without Enter (a move, an edit key, its silence) leaves nothing behind; a button's keys are
// counted as dropped.
TEST(KeyRunReaderTest, ARunEndedWithoutEnterLeavesNothingBehind) {
    for (const KeyKind end : {KeyKind::move, KeyKind::edit}) {
        Desk desk(Place::overScanScreen);
        desk.type("VAL", [](std::size_t) { return 10ms; });
        desk.press(10ms, end);
        EXPECT_EQ(desk.dropped, 3);
        desk.type(kBarcode, [](std::size_t) { return 10ms; });
        desk.press(10ms, KeyKind::enter);
        EXPECT_EQ(desk.scanned, std::vector<std::string>{kBarcode});
    }
}

// A login field the agent began to fill: a run that ends it, however fast, is sent by its Enter.
TEST(KeyRunReaderTest, ARunEndingWhatTheAgentBeganTypingIsSent) {
    Desk desk(Place::loginField);
    desk.type("Gate-Lock", [](std::size_t) { return 120ms; });
    desk.wait(2s);
    desk.type("-2718", [](std::size_t) { return 5ms; });
    desk.press(5ms, KeyKind::enter);
    EXPECT_EQ(desk.holds(), "Gate-Lock-2718");
    EXPECT_EQ(desk.enters, 1);
}

} // namespace
} // namespace quorvel::test::key_runs
