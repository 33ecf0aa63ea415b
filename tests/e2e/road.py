#!/usr/bin/env python3
"""The whole road: the built program and the demo server as real processes on a virtual X display, the program
driven only through X input, as an agent meets it at an entrance.

By keyboard alone, as a door agent works: each control reached by Tab and seen by its focus mark, then Enter or
Space; no pointer. The set-up: login with the demo agent (its password typed at a scanner's pace fills the field and
moves on; Enter connects), the tutorial, the main zone, the event choice's own period (today) chosen again, its
first event ticked, their download, the résumé, the gate change's password typed at a scanner's pace, Gate A. Then
barcodes typed as a keyboard-wedge scanner types them, a ticket chosen by hand from the search list, survey answers,
barcodes typed where the scan field does not take them (a survey waiting, the search list open, the narrow layout),
barcodes typed with a scanner's stall inside them (in the open search list, on a button of the scan screen) and
after a stray key, each decided whole, barcodes typed while the configuration résumé and the gauge dialog are open
(each gives way to the verdict), barcodes typed on the menu and the résumé while their Scan button has the focus
(told as not scanned, their Enter pressing nothing), a sample of each kind the demo server prints shown with its
verdict, a barcode typed while the lost-connection alert is open (it gives way to the verdict), the server restarted
and the agent back to scanning after a new login, an entry marked down from the ticket's details and a backup made
and restored from the menu (the program ends, and starts again), then the log-out from the menu. Checked from
outside: the demo server's stamp file holds exactly the stamps the scans made, each once, the program's database
holds none still waiting, and no password typed on the road is in the program's log. The window's title and a
screenshot after every step go to <out>/steps; a failing step keeps its screenshot under its own name.

With --focus-shots DIR, each set-up screen is also shot with a control showing its focus mark at 1280x720,
1920x1080 and 1000x700, as DIR/<size>-<screen>.png (not part of the tests' run).

Usage: road.py --build build/demo --out build/demo/e2e/road [--focus-shots DIR]
"""

import argparse
import re
import subprocess
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

import screen_points as at  # noqa: E402
from harness import E2EError, run_session, wait_until  # noqa: E402

AGENT = ("agent@demo.quorvel.invalid", "demo-agent")
CLASSIC_PASSWORD = "demo-classic"
ADVANCED_PASSWORD = "demo-advanced"

# Stamp types, as the server receives them.
ENTRY = 1
ENTRY_AFTER_SURVEY = 6  # marked by hand: the agent's answer let the ticket in
MARKED_DOWN = 4  # cancels an earlier entry
ALREADY_ENTERED = 9
PRICE_EXCLUDED = 10
TICKET_CANCELLED = 11
BARCODE_CANCELLED = 12
OUT_OF_VALIDITY = 14
UNKNOWN_ONLINE = 0
UNKNOWN_OFFLINE = 20

# Where the program finds a sample's ticket: in its database (the download of the event choice's default period,
# today, holds every sample of the venue's own events), through the server's online lookup (the event the server
# checks), or nowhere.
LOCAL = "local"
ONLINE = "online"
NOWHERE = "nowhere"
ONLINE_LOOKUP = re.compile(r"CheckOnline - ")
FOUND_ONLINE = re.compile(r"CheckOnline - Ticket found in server database")

# What each kind of sample the demo server prints shows at Gate A, the stamp the scan makes (None: none; ENTRY:
# an entry, after the zone's survey when it asks one) and where its ticket is found. Ordered so that a verdict's
# colour mostly differs from the one before it, so a panel still showing the last scan is not taken for the next.
SAMPLE_VERDICTS = (
    ("valid", at.GREEN, ENTRY, LOCAL),
    ("already entered", at.RED, ALREADY_ENTERED, LOCAL),
    ("needs a survey answer", at.GREEN, ENTRY, LOCAL),
    ("not valid today", at.RED, OUT_OF_VALIDITY, LOCAL),
    ("subscription", at.GREEN, ENTRY, LOCAL),
    ("other zone", at.RED, PRICE_EXCLUDED, LOCAL),
    ("externally checked", at.GREEN, ENTRY, ONLINE),
    ("cancelled", at.RED, TICKET_CANCELLED, LOCAL),
    ("proof required", at.ORANGE, None, LOCAL),
    ("cancelled barcode", at.RED, BARCODE_CANCELLED, LOCAL),
    ("unknown", at.RED, UNKNOWN_ONLINE, NOWHERE),
)

REPEAT_WINDOW_S = 5.0

# A scanner's stall inside a barcode (a Bluetooth link, a busy system), shorter than the second of silence that
# ends a run of keys; and a silence well past that second, after a stray key.
SCANNER_PAUSE_S = 0.6
# Longer than a run's silence: a scanner whose radio link drops for a moment.
SCANNER_STALL_S = 1.5
# A person's steady typing.
PERSON_KEY_DELAY_MS = 120
STRAY_SILENCE_S = 2.0
# The log lines that read, look up, decide or stamp a barcode, and the barcode each names.
NAMED_BARCODE = re.compile(r"(?:Barcode Read : |scan SCREEN : |on last 5s : |outside the scan field : |"
                           r"lookup of |for barcode : |the stamp of |decision shown for )([^\s,]+)")

# Steps that cannot run yet, with why: the run says so.
SKIPPED_STEPS = {}


class Road:
    def __init__(self, program, server, steps, relay=None, focus_shots=None):
        self.program = program
        self.focus_shots = focus_shots
        self.server = server
        self.steps = steps
        self.relay = relay
        self.log = 0  # how far the program's log has been read
        self.expected = []  # (barcode, type) of every stamp the scans must make
        self.download_timeout = 180
        self.skipped = dict(SKIPPED_STEPS)

    def wait_log(self, what, pattern, timeout=30):
        _, self.log = self.program.wait_log(what, pattern, timeout, self.log)

    def run(self):
        p = self.program
        self.set_up()
        self.scan_run()
        self.scans_outside_the_field()
        self.scans_read_whole()
        self.scans_over_what_covers_the_result()
        self.scans_off_the_scan_screen()
        self.sample_verdicts()
        self.scan_while_the_alert_is_open()

        for name, reason in self.skipped.items():
            print(f"-- {name}: SKIPPED ({reason})", flush=True)

        with self.steps.step("stamps reach the server"):
            self.check_stamps()

        self.back_to_scanning_after_a_server_restart()

        with self.steps.step("a backup made and restored by keyboard"):
            self.restore_a_backup()

        with self.steps.step("log-out from the menu"):
            self.log_out()
        self.check_no_secret_logged()
        self.check_nothing_waits()

    def log_out(self):
        """The side bar's home leads to the menu; there the side bar's log-out asks a confirmation, then the
        classic password, typed as fast as a scanner types."""
        p = self.program
        self.open_menu()
        self.press("the side bar's log-out", at.SIDE_BAR_LOG_OUT_FOCUSED, shot="menu")
        p.wait_colour("the log-out confirmation", at.LOG_OUT_CONFIRM_SHOWN, at.TEAL)
        self.press("the log-out confirmation's button", at.LOG_OUT_CONFIRM_FOCUSED, at.FOCUS_ON_TEAL)
        self.unlock("the log-out")
        self.wait_log("the login screen", r"Navigator - show /login\b")

    def open_menu(self):
        """The side bar's home, reached by Tab from wherever the focus is and pressed by Enter."""
        # The side bar's buttons sit lower while it says the device is offline.
        self.program.wait_colour("the side bar online", at.SIDE_BAR_EMPTY, at.ORANGE, timeout=30, present=False)
        self.press("the side bar's home", at.SIDE_BAR_HOME_FOCUSED)
        self.wait_log("the menu", r"Navigator - show /menu\b")

    def check_no_secret_logged(self):
        """The passwords typed on the road, at a person's pace and at a scanner's, are in no line of the log."""
        for secret in (AGENT[1], CLASSIC_PASSWORD, ADVANCED_PASSWORD):
            lines = self.program.log_findall(re.compile(rf"^.*{re.escape(secret)}.*$", re.MULTILINE))
            if lines:
                raise E2EError(f"a password is in the program's log: {lines[:3]}")

    def back_to_scanning_after_a_server_restart(self):
        """The server restarted forgets the session: its notice is answered by keyboard, the agent logs in again
        and is back at the kept configuration's résumé, one Scan away from scanning at the same gate."""
        p = self.program
        if "a server restart" in self.skipped:
            return
        with self.steps.step("the server restarted"):
            self.server.restart()
            # The program's next synchronisation finds the session gone; the notice's button has the focus.
            self.wait_log("the session-ended notice", r"SessionEndNotice - the server ended the session", timeout=60)
            p.wait_colour("the session-ended notice", at.SESSION_ENDED_OK_SHOWN, at.TEAL)
            p.key("Return")
            self.wait_log("the login screen", r"Navigator - show /login\b")

        with self.steps.step("back to scanning after a new login"):
            self.log_in()
            self.wait_log("the kept configuration's résumé", r"Navigator - show /downloaded_tickets_resume\b")
            p.wait_colour("the résumé's scan button", at.RESUME_SHOWN, at.TEAL)
            self.press("the résumé's scan button", at.RESUME_SCAN_FOCUSED, at.FOCUS_ON_TEAL)
            self.wait_log("the scan screen", r"Navigator - show /scan_tickets\b")
            self.confirm_gate()
            # Entered earlier: shown (as passed too recently, or already entered), not stamped again; decided
            # through the new session.
            self.decision(self.server.samples["valid"][0])

    def set_up(self):
        """From the program's first start to the scan screen at Gate A, by keyboard only."""
        p = self.program
        with self.steps.step("start"):
            p.start()
            self.wait_log("the login screen", r"Navigator - show /login\b")

        with self.steps.step("login with the demo account"):
            self.log_in()
            self.wait_log("the tutorial", r"Navigator - show /tutorial\b")

        with self.steps.step("tutorial"):
            # Its button has the first focus.
            p.wait_colour("the tutorial's button", at.TUTORIAL_SHOWN, at.TEAL)
            self.press("the tutorial's button", at.TUTORIAL_UNDERSTOOD_FOCUSED, at.FOCUS_ON_TEAL, shot="tutorial")
            self.wait_log("the zone choice", r"Navigator - show /access_config_choice\b")

        with self.steps.step("zone"):
            p.wait_colour("the list of zones", (82, 232), (0x33, 0x33, 0x33))
            self.press("the main entrance", at.ZONE_MAIN_ENTRANCE_FOCUSED, shot="zone")
            self.wait_log("the event choice", r"Navigator - show /event_choice\b")

        with self.steps.step("the events of the default period"):
            self.choose_events()

        with self.steps.step("download"):
            self.press("the download button", at.EVENTS_DOWNLOAD_FOCUSED, at.FOCUS_ON_TEAL)
            self.wait_log("the download", r"Navigator - show /download_tickets\b")
            self.shoot("download")
            self.wait_log("the résumé", r"Navigator - show /downloaded_tickets_resume\b",
                          timeout=self.download_timeout)

        with self.steps.step("résumé"):
            p.wait_colour("the résumé's scan button", at.RESUME_SHOWN, at.TEAL)
            self.press("the résumé's scan button", at.RESUME_SCAN_FOCUSED, at.FOCUS_ON_TEAL, shot="resume")

        with self.steps.step("gate"):
            self.unlock("the gate change")
            self.choose_gate()

    def log_in(self):
        """The login field has the first focus; Tab leads to the password. Typed as fast as a scanner types, the
        password and its Enter are read as a scanner's run: it fills the field and moves on to the agent's
        name, sending nothing; Enter there connects."""
        p = self.program
        p.wait_colour("the login field's focus", at.LOGIN_FIELD_FOCUSED, at.TEAL)
        self.shoot("login")
        self.focus("the login field", at.LOGIN_FIELD_FOCUSED)
        p.type(AGENT[0])
        p.key("Tab")
        p.type(AGENT[1] + "\n")
        p.wait_colour("the agent name's focus", at.LOGIN_AGENT_FIELD_FOCUSED, at.TEAL)
        if self.program.search_log(re.compile(r"Navigator - show /(tutorial|downloaded_tickets_resume)\b"),
                                   self.log):
            raise E2EError("the password's run sent the login form")
        p.key("Return")

    def unlock(self, what):
        """Types the classic password into the lock dialog as a scanner or a password manager types it, 20 ms a
        key, then Enter: the dialog takes it as typed text and opens."""
        p = self.program
        p.wait_colour(f"the password dialog of {what}", at.PASSWORD_DIALOG_SHOWN, at.TEAL)
        p.type(CLASSIC_PASSWORD, delay_ms=20)
        p.key("Return")
        p.wait_colour(f"the password dialog of {what} to close", at.PASSWORD_DIALOG_SHOWN, at.TEAL,
                      present=False)

    def choose_gate(self):
        p = self.program
        self.wait_log("the gate choice", r"Navigator - show /gate_choice\b")
        p.wait_colour("the list of gates", (90, 235), (0x33, 0x33, 0x33))
        self.press("Gate A", at.GATE_A_FOCUSED, shot="gate")
        self.wait_log("the scan screen", r"Navigator - show /scan_tickets\b")
        self.confirm_gate()

    def confirm_gate(self):
        """The confirmation's first focus is its way back to the list: Tab leads to "Confirm"."""
        p = self.program
        p.wait_colour("the gate confirmation", at.GATE_CONFIRM_SHOWN, at.TEAL)
        self.press("the gate confirmation's button", at.GATE_CONFIRM_FOCUSED, at.FOCUS_ON_TEAL)
        p.wait_colour("the gate confirmation to close", at.GATE_CONFIRM_SHOWN, at.TEAL, present=False)

    def choose_events(self):
        """The period filter keeps its default, today, chosen again by keyboard; the first event is ticked (the
        second one, checked by the server, is not downloaded and has no box)."""
        p = self.program
        p.wait_colour("the shows switch", at.EVENTS_SHOWS_SWITCH, at.TEAL)
        self.press("the filter", at.EVENTS_FILTER_FOCUSED)
        self.press("the period filter", at.EVENTS_FILTER_FOCUSED)
        self.press("the period \"Today\"", at.EVENTS_PERIOD_TODAY_FOCUSED, shot="event-choice")
        self.press("the first event", at.EVENT_FIRST_FOCUSED, key="space")
        # The download button appears with the first ticked event, and takes the focus.
        p.wait_colour("the download button", at.DOWNLOAD_SHOWN, at.TEAL)

    def focus(self, what, mark, colour=at.TEAL, backwards=False, presses=40):
        """Presses Tab (Shift+Tab backwards) until the control named `what` has the focus, seen by its focus
        mark's colour at the point `mark`; a count of presses would break with every control a screen gains."""
        p = self.program
        key = "shift+Tab" if backwards else "Tab"
        for _ in range(presses):
            try:
                p.wait_colour(f"the focus mark of {what}", mark, colour, timeout=0.3, tolerance=12)
            except E2EError:
                p.key(key)
                continue
            # A busy program may paint the mark of one Tab after the next Tab was sent: the mark is trusted once
            # it stays, so that the key pressed next reaches this control and not the one after it.
            p.note(f"the focus mark of {what} seen")
            time.sleep(0.5)
            if p.shows(mark, colour, tolerance=12):
                return
            p.note(f"the focus mark of {what} gone")
        raise E2EError(f"{what} never had the focus mark after {presses} presses of {key}")

    def press(self, what, mark, colour=at.TEAL, key="Return", shot=None):
        """Brings the focus to the control named `what` and presses `key` on it. With --focus-shots and a
        screen's name, the screen is shot first; a change of layout may move the focus, so it is brought back."""
        self.focus(what, mark, colour)
        if shot and self.focus_shots:
            self.shoot(shot)
            self.focus(what, mark, colour)
        self.program.key(key)

    def shoot(self, screen):
        if self.focus_shots:
            self.focus_shots.take(screen)

    def scan(self, barcode, then):
        """Types a barcode and Enter at a scanner's pace, then waits for the log line that says what came of it."""
        self.program.type(barcode + "\n")
        self.wait_log(f"the decision for {barcode}", then.replace("{}", barcode))

    def decision(self, barcode):
        self.scan(barcode, r"decision shown for {}\b")

    def scan_run(self):
        samples = self.server.samples
        valid = samples["valid"][0]
        cancelled = samples["cancelled"][0]
        unknown = samples["unknown"][0]
        surveyed = samples["needs a survey answer"][0]

        with self.steps.step("admitted ticket"):
            first_scan = time.monotonic()
            before = self.log
            self.decision(valid)
            # A blocking survey of the zone would hold the entry until answered: it is answered at once.
            answered = self.answer_survey_if_held(before)
            self.expected.append((valid, ENTRY_AFTER_SURVEY if answered else ENTRY))

        with self.steps.step("second scan inside the repeat window"):
            self.scan(valid, r"Barcode read on last 5s : {} - Ignored")
            if time.monotonic() - first_scan >= REPEAT_WINDOW_S:
                raise E2EError("the second scan came after the repeat window: the machine is too slow for it")

        with self.steps.step("refusal"):
            self.decision(cancelled)
            self.expected.append((cancelled, TICKET_CANCELLED))

        with self.steps.step("unknown barcode"):
            self.decision(unknown)
            self.expected.append((unknown, UNKNOWN_ONLINE))

        with self.steps.step("second scan after the repeat window"):
            # The one real wait of the road: the window is the program's own, on the system clock.
            left = REPEAT_WINDOW_S - (time.monotonic() - first_scan)
            if left > 0:
                time.sleep(left + 0.2)
            self.decision(valid)  # already entered: shown, not stamped again

        with self.steps.step("a ticket chosen by hand from the search"):
            self.pick_from_search(samples["valid"][1])

        with self.steps.step("a survey answer"):
            before = self.log
            self.decision(surveyed)
            if not self.answer_survey_if_held(before):
                raise E2EError(f"no survey asked for {surveyed}, whose price asks one")
            self.expected.append((surveyed, ENTRY_AFTER_SURVEY))

    def sample_verdicts(self):
        """A sample of each kind the demo server prints, typed as a scanner types it: the result panel shows the
        verdict its label says, its ticket is found where its kind is (a refusal of a downloaded ticket is no
        "Unknown" of one the lookup missed), and the scan stamps what that verdict asks, before the next sample.
        The last sample of each kind: the first ones of some kinds were scanned above."""
        for kind, colour, stamp, where in SAMPLE_VERDICTS:
            barcode = self.server.samples[kind][-1]
            with self.steps.step(f"sample: {kind}"):
                before = self.log
                stamps_before = self.stamp_types_of(barcode)
                self.decision(barcode)
                self.check_found(kind, barcode, where, before)
                answered = self.answer_survey_if_held(before) if stamp == ENTRY else False
                self.program.wait_colour(f"the verdict of {kind} {barcode}", at.RESULT_VERDICT_BAND, colour)
                made = [] if stamp is None else [ENTRY_AFTER_SURVEY if answered else stamp]
                self.check_stamps_made(kind, barcode, stamps_before, made)
                self.expected += [(barcode, kind_of_stamp) for kind_of_stamp in made]
                if kind == "already entered":
                    self.mark_down(barcode, sorted(stamps_before + made))

    def mark_down(self, barcode, stamps_before):
        """The ticket on display marked down by keyboard alone: its details, their "Mark down", the first of its
        entries, and the confirmation, whose first focus is its way out."""
        p = self.program
        self.press("the ticket's details", at.TICKET_DETAILS_FOCUSED)
        self.press("the details' Mark down", at.DETAILS_MARK_DOWN_FOCUSED, at.FOCUS_ON_TEAL)
        self.press("the first entry to mark down", at.MARK_DOWN_FIRST_ENTRY_FOCUSED)
        self.press("the mark-down's confirmation", at.MARK_DOWN_CONFIRM_FOCUSED, at.FOCUS_ON_TEAL)
        self.check_stamps_made("marked down", barcode, stamps_before, [MARKED_DOWN])
        self.expected.append((barcode, MARKED_DOWN))

    def restore_a_backup(self):
        """From the menu, by keyboard: the advanced settings behind their password, a manual backup listed once
        made, then restored; the program ends as it says, with 0, and starts again on the restored document."""
        p = self.program
        self.open_menu()
        self.press("the menu's Setup tab", at.MENU_SETUP_TAB_FOCUSED)
        self.press("the advanced settings", at.MENU_ADVANCED_SETTINGS_FOCUSED)
        p.wait_colour("the password dialog of the advanced settings", at.PASSWORD_DIALOG_SHOWN, at.TEAL)
        p.type(ADVANCED_PASSWORD, delay_ms=20)
        p.key("Return")
        self.wait_log("the advanced settings", r"Navigator - show /advanced_settings\b")
        self.press("the Backup tab", at.ADVANCED_BACKUP_TAB_FOCUSED)
        self.press("Create a manual backup", at.BACKUP_CREATE_FOCUSED, at.FOCUS_ON_TEAL)
        self.wait_log("the manual backup", r"Backup created successfully \(kept\): \S*_manual_")
        p.wait_colour("the manual backup listed", at.BACKUP_MANUAL_ICON, at.GREEN)
        self.press("Restore", at.BACKUP_RESTORE_FOCUSED, at.FOCUS_ON_TEAL)
        self.press("the backup choice's Restore", at.BACKUP_CHOICE_RESTORE_FOCUSED, at.FOCUS_ON_TEAL)
        self.wait_log("the restore", r"INFO: Backup restored successfully")
        self.press("the restored notice's Close", at.BACKUP_RESTORED_CLOSE_FOCUSED, at.FOCUS_ON_TEAL)
        try:
            code = p.process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            raise E2EError("the program did not end after the restore")
        if code != 0:
            raise E2EError(f"the program ended with {code} after the restore, not 0")
        p.start()
        self.wait_log("a screen of the restored program", r"Navigator - show /\w+")

    def check_found(self, kind, barcode, where, before):
        """The lookup that ended in the decision just shown asked the server only for a ticket not downloaded,
        and found the externally checked one there."""
        asked = self.program.search_log(ONLINE_LOOKUP, before)
        asked = asked is not None and asked[1] <= self.log
        found = self.program.search_log(FOUND_ONLINE, before)
        found = found is not None and found[1] <= self.log
        if asked != (where != LOCAL) or found != (where == ONLINE):
            said = "found online" if found else "asked online, not found" if asked else "found locally"
            raise E2EError(f"the {kind} sample {barcode} was {said}, not as its kind says ({where})")

    def stamp_types_of(self, barcode):
        return sorted(kind for code, kind, _ in self.program_stamps() if code == barcode)

    def check_stamps_made(self, kind, barcode, before, made):
        """The scan's stamps reach the program's database: the types its verdict asks, and no other."""
        wanted = sorted(before + made)
        try:
            wait_until(f"the stamps of {kind} {barcode}", lambda: self.stamp_types_of(barcode) == wanted, 5,
                       poll=0.1)
        except E2EError:
            raise E2EError(f"the {kind} sample {barcode} holds the stamp types {self.stamp_types_of(barcode)}, "
                           f"not {wanted}")

    def wedge_decision(self, barcode):
        """A barcode typed where the scan field may not take it: read (by the field, or as a scanner's run
        outside it) and decided, never lost."""
        self.decision(barcode)

    def scans_outside_the_field(self):
        """A scanner types into whatever has the focus: while a survey holds a ticket, while the search list is
        open, and in the narrow layout without a scan field, a barcode is read and decided, never lost."""
        p = self.program
        samples = self.server.samples
        with self.steps.step("a scan while a blocking survey waits"):
            before = self.log
            # A sample no step before scanned: its survey holds the entry (the wedge's scan replaces it unstamped,
            # so that the sample's own step later finds it as new).
            self.decision(samples["needs a survey answer"][-1])
            found = wait_until("the survey analysis",
                               lambda: p.search_log(re.compile(r"Blocking survey detected|No blocking survey"),
                                                    before), 5)
            self.log = max(self.log, found[1])
            if "Blocking" not in found[0].group(0):
                raise E2EError("no survey held the ticket")
            self.wedge_decision("ROAD-WEDGE-1")
            self.expected.append(("ROAD-WEDGE-1", UNKNOWN_ONLINE))

        with self.steps.step("a scan while the search list is open"):
            # The scan closes the list, and its text goes.
            self.open_search_list(samples["valid"][1])
            self.wedge_decision("ROAD-WEDGE-2")
            self.expected.append(("ROAD-WEDGE-2", UNKNOWN_ONLINE))
            p.wait_colour("the result panel back in place of the list", at.RESULT_VERDICT_BAND, at.RED)

        with self.steps.step("a scan in the narrow layout"):
            p.resize(1000, 700)
            self.wait_log("the narrow layout", r"ScanTicketsScreen - layout mobile")
            self.wedge_decision("ROAD-WEDGE-3")
            self.expected.append(("ROAD-WEDGE-3", UNKNOWN_ONLINE))
            p.resize(1280, 720)
            self.wait_log("the wide layout", r"ScanTicketsScreen - layout desktop")

    def open_search_list(self, text):
        """A search typed without Enter, at a person's pace, opens the list, its first card the ticket found.
        (Typed at a machine's pace it would be a scanner's stalled head, which the next barcode goes on.)"""
        self.program.type(text, delay_ms=PERSON_KEY_DELAY_MS)
        self.program.wait_colour("the found ticket's card", at.SEARCH_FIRST_CARD_STRIPE, at.GREEN)

    def scans_read_whole(self):
        """A scanner that stalls inside a barcode, in the open search list's field, in the scan field (longer
        than a run's silence) and on a button of the scan screen (its keys go on into the scan field), and a
        stray key left a while before a barcode: each barcode is decided whole, once."""
        p = self.program
        with self.steps.step("a paused scan while the search list is open"):
            self.open_search_list(self.server.samples["valid"][1])
            self.decided_whole("ROAD-PAUSE-1", "ROA", SCANNER_PAUSE_S, "D-PAUSE-1")
            p.wait_colour("the result panel back in place of the list", at.RESULT_VERDICT_BAND, at.RED)

        with self.steps.step("a scan stalled in the scan field"):
            self.decided_whole("ROAD-STALL-1", "ROA", SCANNER_STALL_S, "D-STALL-1")

        with self.steps.step("a paused scan on a button of the scan screen"):
            self.focus("the scan screen's restore button", at.SCAN_RESTORE_FOCUSED)
            self.decided_whole("ROAD-PAUSE-2", "ROA", SCANNER_PAUSE_S, "D-PAUSE-2")

        with self.steps.step("a stray key before a scan"):
            self.decided_whole("ROAD-STRAY-1", "7", STRAY_SILENCE_S, "ROAD-STRAY-1")

    def decided_whole(self, barcode, head, pause_s, tail):
        """Types `head`, nothing for `pause_s`, then `tail` and Enter at a scanner's pace: `barcode` is decided,
        and no line reads, looks up or decides anything else since, neither a part of the typing alone nor the
        barcode with a stray key in front."""
        before = self.log
        self.program.type_with_pause(head, pause_s, tail + "\n")
        typed = f"typed as {head!r}, {pause_s:g} s of silence, {tail!r}"
        try:
            self.wait_log(f"the decision for the whole {barcode}", rf"decision shown for {re.escape(barcode)}\b")
        except E2EError as error:
            raise E2EError(f"{error}; {typed}, the log names {self.barcodes_named(before)}") from error
        named = self.barcodes_named(before)
        if set(named) != {barcode}:
            raise E2EError(f"{typed}, the log names {named}, not {barcode} alone")
        self.expected.append((barcode, UNKNOWN_ONLINE))

    def barcodes_named(self, after):
        """The barcodes the log's lines past `after` read, look up, decide or stamp, in order."""
        named = []
        while found := self.program.search_log(NAMED_BARCODE, after):
            named.append(found[0].group(1))
            after = found[1]
        return named

    def scans_over_what_covers_the_result(self):
        """No verdict is hidden: a scan while the configuration résumé is open over the scan screen closes it, and
        a scan while the gauge dialog is open closes the dialog."""
        self.scan_over("the configuration résumé", ("the configuration header", at.CONFIG_RESUME_HEADER_FOCUSED),
                       at.SCAN_PAGE_MARGIN, at.SCAN_PAGE_VEILED, at.SCAN_PAGE, "ROAD-WEDGE-5")
        self.scan_over("the gauge dialog", ("the side bar's gauge", at.SIDE_BAR_GAUGE_FOCUSED), at.SIDE_BAR_EMPTY,
                       at.WHITE_UNDER_DIALOG, at.WHITE, "ROAD-WEDGE-6")

    def scan_over(self, what, opener, point, covered, uncovered, barcode):
        """Opens `what` over the scan screen by Enter on its `opener` (a name and its focus mark), seen by the
        colour `covered` at `point`; then a barcode typed as a scanner types it closes it (`uncovered` there
        again), and its verdict shows where the result panel is."""
        p = self.program
        with self.steps.step(f"{what} opened over the scan screen"):
            self.press(*opener)
            p.wait_colour(f"{what} over the screen", point, covered)

        with self.steps.step(f"a scan with {what} open"):
            self.wedge_decision(barcode)
            self.expected.append((barcode, UNKNOWN_ONLINE))
            p.wait_colour(f"{what} closed by the scan", point, uncovered)
            p.wait_colour("the scan's verdict", at.RESULT_VERDICT_BAND, at.RED)

    def scans_off_the_scan_screen(self):
        """The menu and the résumé do not scan: a scanner's run there, while their Scan button has the focus, is
        told on screen and in a warning line naming the barcode, and its Enter presses nothing; nothing is stamped.
        The résumé's Scan then leads back to scanning."""
        p = self.program
        with self.steps.step("a scan on the menu"):
            self.open_menu()
            self.focus("the menu's scan button", at.MENU_SCAN_FOCUSED, at.FOCUS_ON_TEAL)
            self.not_scanned("ROAD-OFF-SCAN-1", "/menu")

        with self.steps.step("a scan on the résumé"):
            self.press("the side bar's gauge", at.SIDE_BAR_GAUGE_FOCUSED)
            self.wait_log("the résumé", r"Navigator - show /downloaded_tickets_resume\b")
            p.wait_colour("the résumé's scan button", at.RESUME_SHOWN, at.TEAL)
            self.focus("the résumé's scan button", at.RESUME_SCAN_FOCUSED, at.FOCUS_ON_TEAL)
            self.not_scanned("ROAD-OFF-SCAN-2", "/downloaded_tickets_resume")

        with self.steps.step("back to scanning from the résumé"):
            self.press("the résumé's scan button", at.RESUME_SCAN_FOCUSED, at.FOCUS_ON_TEAL)
            self.wait_log("the scan screen", r"Navigator - show /scan_tickets\b")
            self.confirm_gate()

    def not_scanned(self, barcode, route):
        """Types a barcode and Enter at a scanner's pace on a screen that does not scan: its notice shows, a warning
        names it, and the screen stays."""
        p = self.program
        before = self.log
        p.type(barcode + "\n")
        self.wait_log(f"the warning naming {barcode}",
                      rf"WARNING.*run read on {re.escape(route)} is not scanned : {barcode}\b")
        p.wait_colour(f"the notice of {barcode}", at.NOT_SCANNED_NOTICE, at.ORANGE)
        # The Enter of the run pressed nothing: no other screen was shown since.
        time.sleep(0.5)
        moved = p.search_log(re.compile(r"Navigator - show "), before)
        if moved:
            raise E2EError(f"the run of {barcode} on {route} led to another screen: {moved[0].group(0)}")

    def scan_while_the_alert_is_open(self):
        """The server out of reach: the lost-connection alert opens, and a scan closes it so that its verdict shows
        (the scan's Enter answers nothing of the alert). The barcode is decided offline."""
        p = self.program
        with self.steps.step("a scan while the lost-connection alert is open"):
            self.relay.shut()
            p.wait_colour("the lost-connection alert", at.ALERT_SHOWN, at.ALERT_RED, timeout=60)
            self.wedge_decision("ROAD-WEDGE-4")
            self.expected.append(("ROAD-WEDGE-4", UNKNOWN_OFFLINE))
            p.wait_colour("the alert closed by the scan", at.ALERT_SHOWN, at.ALERT_RED, present=False)
            p.wait_colour("the scan's verdict", at.RESULT_VERDICT_BAND, at.RED)
            self.relay.open()

    def pick_from_search(self, barcode):
        """Types a barcode without Enter, so that it is searched, and chooses the ticket found: shown, as valid,
        with the "Stamp" button, and stamped by nobody (a ticket picked by hand is stamped by the agent)."""
        p = self.program
        self.open_search_list(barcode)
        self.press("the found ticket's card", at.SEARCH_FIRST_CARD_FOCUSED)
        self.wait_log("the ticket chosen", r"Ticket selected with survey analysis")
        # Its own survey analysis, read here so that the next step's analysis is not taken for this one.
        self.wait_log("the chosen ticket's survey analysis", r"displaying ticket directly|Blocking survey detected")
        p.wait_colour("the ticket shown as valid", at.RESULT_PANEL_COLOUR, at.GREEN)
        p.wait_colour("the Stamp button", at.RESULT_STAMP_BUTTON, at.STAMP_BUTTON_DARK)

    def answer_survey_if_held(self, before):
        """Answers with the first option the survey that holds the ticket on display, if one does: Tab to it,
        then Space."""
        analysis = re.compile(r"Blocking survey detected|No blocking survey")
        try:
            # The analysis may end before or after the decision's line.
            found = wait_until("the survey analysis", lambda: self.program.search_log(analysis, before), 1)
        except E2EError:
            return False  # no survey flows
        self.log = max(self.log, found[1])
        if "Blocking" not in found[0].group(0):
            return False
        self.focus("the survey's first answer", at.SURVEY_FIRST_OPTION_FOCUSED)
        self.program.key("space")
        self.wait_log("the survey answer", r"Survey option selected")
        return True

    def program_stamps(self):
        """The stamps this device made."""
        return self.program.own_stamps()

    def check_stamps(self):
        expected = sorted(self.expected)

        def made():
            return sorted((barcode, kind) for barcode, kind, _ in self.program_stamps())

        try:
            wait_until("the stamps in the program's database", lambda: made() == expected, 10, poll=0.2)
        except E2EError:
            raise E2EError(f"the program's database holds the stamps {made()}, not {expected}")

        def received():
            stamps = [(r.get("barcode"), r.get("type")) for _, r in self.server.stamps()]
            return sorted(stamps) == expected

        try:
            wait_until("every stamp at the server", received, 60, poll=0.2)
        except E2EError:
            held = sorted((r.get("barcode"), r.get("type")) for _, r in self.server.stamps())
            raise E2EError(f"the server holds the stamps {held}, not {expected}")
        ids = [r.get("@id") for _, r in self.server.stamps()]
        if len(set(ids)) != len(ids):
            raise E2EError(f"the server holds a stamp twice: {ids}")
        self.check_nothing_waits()

    def check_nothing_waits(self):
        """No stamp waits for upload. The server keeps a stamp before its answer reaches the program, which then
        marks it sent: a moment is allowed for that."""
        def waiting():
            return [row for row in self.program_stamps() if row[2] in (0, 3)]

        try:
            wait_until("every stamp marked sent", lambda: not waiting(), 10, poll=0.2)
        except E2EError:
            raise E2EError(f"stamps still wait for upload in the program's database: {waiting()}")


class FocusShots:
    """Screenshots of a set-up screen with a control showing its focus mark, at each window size an agent's
    station may have; the window goes back to the road's size after them. Tab then Shift+Tab before each one
    bring the mark back to the focused control, or to a first one when the new layout dropped the focus."""

    # The narrow layout last: going to it moves the content to another frame, which loses the focus.
    SIZES = ((1280, 720), (1920, 1080), (1000, 700))

    def __init__(self, program, folder):
        self.program = program
        self.folder = Path(folder)
        self.folder.mkdir(parents=True, exist_ok=True)

    def take(self, screen):
        p = self.program
        road_size = (p.width, p.height)
        for width, height in self.SIZES:
            self.resize(width, height)
            p.key("Tab", "shift+Tab")
            time.sleep(0.3)
            p.screenshot(self.folder / f"{width}x{height}-{screen}.png")
        self.resize(*road_size)

    def resize(self, width, height):
        self.program.resize(width, height)
        self.program.width, self.program.height = width, height
        time.sleep(0.8)  # the layout follows the new size


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True, type=Path)
    parser.add_argument("--out", required=True, type=Path)
    parser.add_argument("--focus-shots", type=Path,
                        help="a folder for screenshots of each set-up screen's focus mark at three window sizes")
    args = parser.parse_args()

    def body(program, server, relay, steps):
        shots = FocusShots(program, args.focus_shots) if args.focus_shots else None
        Road(program, server, steps, relay, shots).run()

    return run_session(args.build, args.out, "The whole road", body, relay=True)

if __name__ == "__main__":
    sys.exit(main())
