#include "core/application/keyboard/key_run_reader.h"

#include <utility>

namespace quorvel::keyboard {

namespace {

constexpr std::int64_t micros(std::chrono::milliseconds duration) {
    return std::chrono::microseconds(duration).count();
}

// A field whose text is its own (a password, a name, a login): a run begun there never becomes anything
// else, whatever opens under it.
bool ownsItsRun(Place place) {
    return place == Place::dialogField || place == Place::loginField || place == Place::textField;
}

} // namespace

bool isOverScanScreen(Place place) {
    switch (place) {
    case Place::scanField:
    case Place::busyScanField:
    case Place::searchField:
    case Place::scanScreenControl:
    case Place::overScanScreen:
        return true;
    default:
        return false;
    }
}

bool takesText(Place place) {
    switch (place) {
    case Place::scanField:
    case Place::searchField:
    case Place::dialogField:
    case Place::loginField:
    case Place::textField:
        return true;
    default:
        return false;
    }
}

Decision KeyRunReader::press(const Control& control, const Key& key) {
    Decision decision;
    if (_run && key.atMicros - _run->lastAt >= micros(runSilence)) {
        decision.ended.push_back(_silenced());
    }
    if (_stalledHead) {
        if (auto givenUp = _takeUpStalledHead(control, key)) {
            decision.ended.push_back(*givenUp);
        }
    }
    if (_run && control.id != _run->control) {
        if (_run->owned) {
            _run->focusLeft = true;
        } else if (isOverScanScreen(_run->place) && isOverScanScreen(control.place)) {
            // The focus moved under the run (a dialog opened or closed over the scan screen): its keys are
            // still one barcode.
            _run->control = control.id;
            _run->place = control.place;
        } else {
            decision.ended.push_back(_endWithoutEnter());
        }
    }
    // A run begun in a field of its own goes on as that field's wherever the focus went: none of its keys is
    // read, shown or sent, its Enter included.
    if (_run && _run->owned && control.id != _run->control) {
        decision.fate = KeyFate::keep;
        ++_run->unreadKeys;
        _run->lastAt = key.atMicros;
        if (key.kind == KeyKind::enter) {
            decision.ended.push_back(_closed({}));
        }
        return decision;
    }
    switch (key.kind) {
    case KeyKind::move:
    case KeyKind::edit:
        if (_run) {
            decision.ended.push_back(_endWithoutEnter());
        }
        decision.fate = KeyFate::deliver;
        return decision;
    case KeyKind::space:
        // Space opening a run on a control that takes no text is that control's press.
        if (!_run && !takesText(control.place)) {
            decision.fate = KeyFate::deliver;
            return decision;
        }
        break;
    case KeyKind::character:
        break;
    case KeyKind::enter:
        if (_run) {
            decision.ended.push_back(_enter(control, key, decision));
        } else {
            decision.fate = KeyFate::deliver;
        }
        return decision;
    }
    if (!_run) {
        _begin(control, key, decision);
    } else {
        const std::int64_t gap = key.atMicros - _run->lastAt;
        if (gap <= micros(machinePace) && !key.repeated) {
            ++_run->fastGaps;
        } else {
            ++_run->pauses;
        }
    }
    if (takesText(_run->place) && _run->shownIn == 0) {
        _run->shownIn = control.id;
        decision.beginsRun = true;
    }
    decision.fate = _character(control, key);
    return decision;
}

void KeyRunReader::_begin(const Control& control, const Key& key, Decision& decision) {
    Run run;
    run.control = control.id;
    run.place = control.place;
    run.beganOnText = control.holdsText;
    run.owned = ownsItsRun(control.place);
    run.lastAt = key.atMicros;
    if (control.place == Place::scanScreenControl && control.handOnTo != 0) {
        // The scan field takes what is typed on the screen's other controls, where it is seen.
        run.shownIn = control.handOnTo;
        run.beganOnText = control.handOnToHoldsText;
        decision.beginsRun = true;
    }
    _run = std::move(run);
}

KeyFate KeyRunReader::_character(const Control& control, const Key& key) {
    Run& run = *_run;
    run.lastAt = key.atMicros;
    run.text += key.text;
    if (run.place == Place::scanScreenControl && control.handOnTo != 0) {
        run.control = control.handOnTo;
        run.place = Place::scanField;
        if (run.shownIn == 0) {
            run.shownIn = control.handOnTo;
        }
        return KeyFate::handOn;
    }
    if (takesText(run.place)) {
        return KeyFate::deliver;
    }
    ++run.keptKeys;
    return KeyFate::keep;
}

bool KeyRunReader::_isScanners(const Key& enter) const {
    const Run& run = *_run;
    return std::size_t(run.keys()) >= minBarcodeLength && !enter.repeated &&
           enter.atMicros - run.lastAt <= micros(enterLag) && run.pauses <= maxScannerPauses &&
           run.atMachinePace();
}

RunEnd KeyRunReader::_enter(const Control& control, const Key& key, Decision& decision) {
    const bool scanners = _isScanners(key);
    Run& run = *_run;
    RunEnd end;
    end.shownIn = run.shownIn;
    end.scanners = scanners;
    end.enterLagMicros = key.atMicros - run.lastAt;
    decision.fate = KeyFate::deliver;
    const Place place = run.place;
    if (!scanners) {
        // A person's Enter is theirs: in a field, the scan or search of what they see. What a control could
        // not take of their keys is dropped, and the Enter that ended them with it: it closed their text, it
        // was never meant to press the button under it (a survey's answer, say).
        end.droppedKeys = run.keptKeys;
        if (run.keptKeys > 0) {
            decision.fate = KeyFate::keep;
            ++end.droppedKeys;
        }
        if (place == Place::busyScanField) {
            end.outcome = RunEnd::Outcome::busy;
        }
        return _closed(end);
    }
    switch (place) {
    case Place::scanField:
        if (control.id == run.shownIn && run.keptKeys == 0 && !run.beganOnText) {
            // The field shows the whole barcode, nothing before it: its own Enter scans it.
            return _closed(end);
        }
        [[fallthrough]];
    case Place::searchField:
    case Place::busyScanField:
    case Place::scanScreenControl:
    case Place::overScanScreen:
        decision.fate = KeyFate::keep;
        end.outcome = RunEnd::Outcome::scan;
        end.text = run.text;
        end.takeBack = run.shownIn != 0;
        return _closed(end);
    case Place::dialogControl:
        decision.fate = KeyFate::keep;
        end.outcome = RunEnd::Outcome::dialogText;
        end.text = run.text;
        return _closed(end);
    case Place::loginControl:
        // A badge or a password read on the login's buttons is never named: its keys are only counted.
        decision.fate = KeyFate::keep;
        end.droppedKeys = run.keptKeys;
        return _closed(end);
    case Place::notScanning:
        decision.fate = KeyFate::keep;
        end.outcome = RunEnd::Outcome::notScanned;
        end.text = run.text;
        return _closed(end);
    case Place::loginField:
        // A run that ends what the agent began typing is theirs to send; a badge read into an empty field is
        // not.
        if (!run.beganOnText) {
            decision.fate = KeyFate::keep;
            end.outcome = RunEnd::Outcome::badge;
        }
        return _closed(end);
    case Place::dialogField:
    case Place::textField:
        // The field shows the whole text: its own Enter confirms it.
        return _closed(end);
    }
    return _closed(end);
}

RunEnd KeyRunReader::_endWithoutEnter() {
    RunEnd end;
    end.shownIn = _run->shownIn;
    end.droppedKeys = _run->keptKeys;
    return _closed(end);
}

RunEnd KeyRunReader::_silenced() {
    const Run& run = *_run;
    // A head typed at a machine's pace, leaving room for the stall among its pauses: its keys may still be
    // read, so nothing of it is told dropped yet.
    if (run.keys() >= minStalledHead && run.atMachinePace() && run.pauses < maxScannerPauses) {
        RunEnd end;
        end.shownIn = run.shownIn;
        end.mayGoOn = true;
        _stalledHead = std::move(_run);
        _run.reset();
        return end;
    }
    return _endWithoutEnter();
}

std::optional<RunEnd> KeyRunReader::_takeUpStalledHead(const Control& control, const Key& key) {
    const Run& head = *_stalledHead;
    const bool character = (key.kind == KeyKind::character || key.kind == KeyKind::space) && !key.repeated;
    // The rest goes where the head's keys went: into the field whose own it is, wherever the focus was taken
    // to; into the same control; or anywhere over the scan screen, where the run's keys are one barcode.
    const bool samePlace = head.owned || control.id == head.control ||
                           (isOverScanScreen(head.place) && isOverScanScreen(control.place));
    if (character && samePlace && key.atMicros - head.lastAt < micros(scannerStall)) {
        _run = std::move(_stalledHead);
        _stalledHead.reset();
        if (isOverScanScreen(_run->place) && isOverScanScreen(control.place)) {
            // The field may have changed under the stall (the search opened, a lookup began).
            _run->control = control.id;
            _run->place = control.place;
        }
        return std::nullopt;
    }
    return _giveUpStalledHead();
}

RunEnd KeyRunReader::_giveUpStalledHead() {
    _run = std::move(_stalledHead);
    _stalledHead.reset();
    return _endWithoutEnter();
}

RunEnd KeyRunReader::_closed(RunEnd end) {
    end.unreadKeys = _run->unreadKeys;
    end.keys = _run->fastGaps + _run->pauses + (_run->text.empty() ? 0 : 1);
    end.pauses = _run->pauses;
    _run.reset();
    return end;
}

std::optional<RunEnd> KeyRunReader::silence(std::int64_t nowMicros) {
    if (_run && nowMicros - _run->lastAt >= micros(runSilence)) {
        return _silenced();
    }
    if (_stalledHead && nowMicros - _stalledHead->lastAt >= micros(scannerStall)) {
        return _giveUpStalledHead();
    }
    return std::nullopt;
}

std::optional<std::int64_t> KeyRunReader::nextSilenceAt() const {
    if (_run) {
        return _run->lastAt + micros(runSilence);
    }
    if (_stalledHead) {
        return _stalledHead->lastAt + micros(scannerStall);
    }
    return std::nullopt;
}

std::optional<RunEnd> KeyRunReader::focusMovedByPerson() {
    if (_stalledHead) {
        return _giveUpStalledHead();
    }
    if (!_run) {
        return std::nullopt;
    }
    return _endWithoutEnter();
}

} // namespace quorvel::keyboard
