#include "core/application/keyboard/key_run_reader.h"

#include <gtest/gtest.h>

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
    // Time passes; the window's timer tells the reader once the silence is over.
    void wait(std::chrono::milliseconds duration) {
        const std::int64_t until = _now + std::chrono::microseconds(duration).count();
        const std::int64_t silenceAt =
            _reader.hasRun() ? _lastKey + std::chrono::microseconds(KeyRunReader::runSilence).count()
                             : until + 1;
        if (silenceAt <= until) {
            _now = silenceAt;
            if (auto end = _reader.silence(_now)) {
                carryOut(*end);
            }
        }
        _now = until;
        _lastKey = _now;
    }
    // A dialog or notice opens over the control and takes the focus.
    void noticeOpens() { _focus = noticeId; }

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
    std::int64_t _lastKey = 0;
    std::map<ControlId, std::string> _before;
};

// How the keys of a barcode come: the gap before each key after the first, and before Enter.
struct Pace {
    std::string name;
    std::function<std::chrono::milliseconds(std::size_t)> gapBefore;
    std::chrono::milliseconds enterGap;
    bool scanners;
};

std::vector<Pace> paces() {
    std::vector<Pace> all{
        {"a person at 120 ms a key", [](std::size_t) { return 120ms; }, 120ms, false},
        {"a fast typist's pairs", [](std::size_t i) { return i % 2 == 1 ? 30ms : 150ms; }, 150ms, false},
        {"a fast typist's pairs, Enter in a pair", [](std::size_t i) { return i % 2 == 1 ? 30ms : 150ms; },
         30ms, false},
        {"a scanner at 10 ms", [](std::size_t) { return 10ms; }, 10ms, true},
        {"a password manager at 5 ms", [](std::size_t) { return 5ms; }, 5ms, true},
    };
    for (const auto pause : {60ms, 150ms, 600ms}) {
        for (const std::size_t after : {1u, 3u, 6u}) {
            all.push_back({"a scanner pausing " + std::to_string(pause.count()) + " ms after its key " +
                               std::to_string(after),
                           [pause, after](std::size_t i) { return i == after ? pause : 10ms; }, 10ms, true});
        }
    }
    return all;
}

// What a run of the barcode and Enter leaves behind, by where it was typed.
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
    // A stray key "7" with no Enter, then a scanner's barcode seconds later.
    Expect strayThenScanner;
};

const std::vector<PlaceRow>& placeRows() {
    const std::string b = kBarcode;
    static const std::vector<PlaceRow> rows{
        {"the scan field", Place::scanField, {"", b, true}, {"", b, true}, {"7", b, false, {Outcome::scan}}},
        {"the search field",
         Place::searchField,
         {b, "", true},
         {"", b, false, {Outcome::scan}},
         {"7", b, false, {Outcome::scan}}},
        {"the busy scan field",
         Place::busyScanField,
         {"", "", false, {Outcome::busy}, 11},
         {"", b, false, {Outcome::scan}},
         {"", b, false, {Outcome::scan}, 1}},
        {"a control of the scan screen",
         Place::scanScreenControl,
         {"", b, true},
         {"", b, true},
         {"7", b, false, {Outcome::scan}}},
        {"a dialog over the scan screen, the narrow layout",
         Place::overScanScreen,
         {"", "", false, {}, 11},
         {"", b, false, {Outcome::scan}},
         {"", b, false, {Outcome::scan}, 1}},
        {"a lock's or text dialog's field",
         Place::dialogField,
         {b, "", true},
         {b, "", true},
         {"7" + b, "", true}},
        {"a lock's or text dialog's button",
         Place::dialogControl,
         {"", "", false, {}, 11},
         {"", "", false, {Outcome::dialogText}},
         {"", "", false, {Outcome::dialogText}, 1}},
        {"a field of the login form",
         Place::loginField,
         {b, "", true},
         {b, "", false, {Outcome::badge}},
         {"7" + b, "", true}},
        {"a button of the login form",
         Place::loginControl,
         {"", "", false, {}, 11},
         {"", "", false, {}, 10},
         {"", "", false, {}, 11}},
        {"a text field of a screen that does not scan",
         Place::textField,
         {b, "", true},
         {b, "", true},
         {"7" + b, "", true}},
        {"a button of a screen that does not scan",
         Place::notScanning,
         {"", "", false, {}, 11},
         {"", "", false, {Outcome::notScanned}},
         {"", "", false, {Outcome::notScanned}, 1}},
    };
    return rows;
}

void expectLeft(const Desk& desk, const Expect& expect) {
    EXPECT_EQ(desk.holds(), expect.holds);
    EXPECT_EQ(desk.scanned,
              expect.scanned.empty() ? std::vector<std::string>{} : std::vector<std::string>{expect.scanned});
    EXPECT_EQ(desk.enters, expect.enterReached ? 1 : 0);
    EXPECT_EQ(desk.outcomes, expect.outcomes);
    EXPECT_EQ(desk.dropped, expect.dropped);
    // A barcode told as not scanned, or a dialog's text, is always the whole barcode.
    for (const auto& told : {desk.notScanned, desk.dialogTexts}) {
        for (const std::string& text : told) {
            EXPECT_EQ(text, kBarcode);
        }
    }
    EXPECT_TRUE(desk.secretsHeard.empty()) << "a field's own text never leaves the reader";
}

TEST(KeyRunReaderTest, EveryPlaceCrossedWithEveryPace) {
    for (const PlaceRow& row : placeRows()) {
        for (const Pace& pace : paces()) {
            SCOPED_TRACE(row.name + ", " + pace.name);
            Desk desk(row.place);
            desk.type(kBarcode, pace.gapBefore);
            desk.press(pace.enterGap, KeyKind::enter);
            expectLeft(desk, pace.scanners ? row.scanner : row.person);
        }
    }
}

TEST(KeyRunReaderTest, AStrayKeyNeverGoesInFrontOfTheNextBarcode) {
    for (const PlaceRow& row : placeRows()) {
        for (const auto later : {2s, 10s}) {
            SCOPED_TRACE(row.name + ", the scanner " + std::to_string(later.count()) + " s later");
            Desk desk(row.place);
            desk.type("7", [](std::size_t) { return 0ms; });
            desk.wait(later);
            desk.type(kBarcode, [](std::size_t) { return 10ms; });
            desk.press(10ms, KeyKind::enter);
            expectLeft(desk, row.strayThenScanner);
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

// A dialog or notice that opens in the middle of a run takes the focus from under it.
TEST(KeyRunReaderTest, ADialogOpeningInTheMiddleOfARun) {
    struct Case {
        std::string name;
        Place place;
        bool scanners;
        Expect expect;
        int unread;
    };
    const std::string head = kBarcode.substr(0, 4);
    const std::vector<Case> cases{
        // Over the scan screen the keys are still one barcode: the field's share is taken back.
        {"the scan field, a scanner", Place::scanField, true, {"", kBarcode, false, {Outcome::scan}}, 0},
        {"the search field, a scanner", Place::searchField, true, {"", kBarcode, false, {Outcome::scan}}, 0},
        {"a dialog's button, a scanner",
         Place::overScanScreen,
         true,
         {"", kBarcode, false, {Outcome::scan}},
         0},
        // A person's keys stay where they were typed; the notice's button takes none, and their Enter goes
        // with them: it never presses the notice.
        {"the scan field, a person", Place::scanField, false, {head, "", false, {}, 7}, 0},
        // A run begun in a field of its own goes on as that field's: what came after the notice reaches
        // nothing, its Enter included.
        {"a lock's field, a password manager", Place::dialogField, true, {head, "", false}, 7},
        {"a lock's field, a person", Place::dialogField, false, {head, "", false}, 7},
        {"the login's password, a person", Place::loginField, false, {head, "", false}, 7},
        {"the login's password, a password manager", Place::loginField, true, {head, "", false}, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Desk desk(c.place);
        const auto gap = [&](std::size_t) { return c.scanners ? 10ms : 120ms; };
        desk.type(head, gap);
        desk.noticeOpens();
        desk.type(kBarcode.substr(4), gap);
        desk.press(gap(0), KeyKind::enter);
        expectLeft(desk, c.expect);
        EXPECT_EQ(desk.unread, c.unread);
    }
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
