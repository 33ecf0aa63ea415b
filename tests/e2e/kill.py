#!/usr/bin/env python3
"""No stamp lost to a killed process: barcodes are scanned with the server out of reach, and the program is killed
with SIGKILL at random moments, again and again.

After each kill, every decision the program had shown before it (its log line "decision shown for", written once
the decision is on screen and its stamp committed) has its stamp in the database exactly once; the only stamps
without such a line are those of a scan in flight at a kill, at most one a kill. Once the server is back, every
stamp of the database reaches it exactly once and none waits.

The barcodes are refusals and unknown barcodes, whose stamps are written at once whatever the zone's surveys ask;
each is typed once in the whole run, so one decision is one stamp.

Usage: kill.py --build build/demo --out build/demo/e2e/kill [--kills 20] [--seed N]
"""

import argparse
import os
import random
import re
import sys
import threading
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

import screen_points as at  # noqa: E402
from harness import E2EError, run_session, wait_until  # noqa: E402
from road import Road  # noqa: E402

REFUSAL_KINDS = ("not valid today", "cancelled", "other zone", "cancelled barcode")
SHOWN = re.compile(r"decision shown for (\S+)")


class KillTest:
    def __init__(self, program, server, gate, steps, rng):
        self.program = program
        self.server = server
        self.gate = gate
        self.steps = steps
        self.rng = rng
        self.road = Road(program, server, steps)
        self.barcodes = []
        self.typed = set()

    def pool(self):
        refusals = [b for kind in REFUSAL_KINDS for b in self.server.samples.get(kind, [])]
        # Generated barcodes never start with 0: these are unknown to the venue.
        unknown = [f"09{n:011d}" for n in range(1, 1000)]
        self.rng.shuffle(refusals)
        mixed = []
        while refusals:
            mixed.append(refusals.pop())
            mixed.append(unknown.pop(0))
        return mixed + unknown

    def run(self, kills):
        p = self.program
        self.road.set_up()
        self.barcodes = self.pool()
        with self.steps.step("server out of reach"):
            self.gate.shut()
        for round_number in range(1, kills + 1):
            with self.steps.step(f"round {round_number}: scan and kill"):
                if round_number > 1:
                    self.restart()
                self.scan_until_killed()
            with self.steps.step(f"round {round_number}: every shown decision kept"):
                self.check_after_kill(round_number)
        with self.steps.step("server back: every stamp reaches it once"):
            self.gate.open()
            self.restart()
            self.check_all_uploaded()

    def dismiss_alert(self):
        """Closes the lost-connection alert when it shows; it comes when the program finds the server gone."""
        if self.program.shows(at.ALERT_SHOWN, at.ALERT_RED):
            self.program.click(*at.ALERT_OK)
            return True
        return False

    def wait_dismissing_alert(self, what, point, colour, timeout=30):
        wait_until(what, lambda: not self.dismiss_alert() and self.program.shows(point, colour), timeout, poll=0.05)

    def restart(self):
        """The program starts again on the résumé, offline: back to the scan screen."""
        p = self.program
        self.road.log = p.log_length()
        p.start()
        self.road.wait_log("the résumé", r"Navigator - show /downloaded_tickets_resume\b")
        self.wait_dismissing_alert("the résumé's scan button", at.RESUME_SHOWN, at.TEAL)
        # The gate is kept: the scan screen opens on its confirmation.
        p.click(*at.RESUME_SCAN)
        self.road.wait_log("the scan screen", r"Navigator - show /scan_tickets\b")
        self.wait_dismissing_alert("the gate confirmation", at.GATE_CONFIRM_SHOWN, at.TEAL)
        self.road.confirm_gate()

    def scan_until_killed(self):
        p = self.program
        delay = self.rng.uniform(0.05, 2.5)
        killer = threading.Timer(delay, p.kill)
        killer.start()
        try:
            while p.process.poll() is None:
                barcode = self.barcodes.pop(0)
                self.typed.add(barcode)
                p.type(barcode + "\n")
                # The next barcode comes once this one is decided, or at once when the kill ends the wait.
                try:
                    self.road.wait_log(f"the decision for {barcode}", rf"decision shown for {barcode}\b", timeout=5)
                except E2EError:
                    # Killed, or the alert took the keys: the barcode was not decided, and is not looked for.
                    if p.process.poll() is None and not self.dismiss_alert():
                        raise
        finally:
            killer.join()
        print(f"   killed after {delay:.2f} s", flush=True)

    def device_stamps(self):
        return self.program.own_stamps()

    def check_after_kill(self, kills):
        """A shown decision's stamp is on disk, once: a barcode has at least as many stamps as decisions shown
        for it, and at most one more (the scan in flight at a kill may be on disk without its line), and there
        are no more such stamps than kills."""
        shown = {}
        for barcode in self.program.log_findall(SHOWN):
            shown[barcode] = shown.get(barcode, 0) + 1
        # Keys typed while the scan field had not the focus yet (the window just shown, the alert closing) are
        # lost: what was read is the end of a typed barcode, and it is a scan like any other.
        garbage = [b for b in shown if b not in self.typed and not any(t.endswith(b) for t in self.typed)]
        if garbage:
            raise E2EError(f"decisions shown for barcodes never typed: {sorted(garbage)}")
        stamps = {}
        for barcode, _, _ in self.device_stamps():
            stamps[barcode] = stamps.get(barcode, 0) + 1
        lost = sorted(b for b, n in shown.items() if stamps.get(b, 0) < n)
        twice = sorted(b for b, n in stamps.items() if n > shown.get(b, 0) + 1)
        unshown = sum(n - shown.get(b, 0) for b, n in stamps.items() if n > shown.get(b, 0))
        if lost or twice or unshown > kills:
            raise E2EError(f"after the kill: shown but not stamped {lost}; stamped twice {twice}; "
                           f"{unshown} stamps without a shown decision after {kills} kills")
        print(f"   {sum(shown.values())} decisions shown so far, {sum(stamps.values())} stamps kept", flush=True)

    def check_all_uploaded(self):
        def settled():
            rows = self.device_stamps()
            if any(status in (0, 3) for _, _, status in rows):
                return False
            return len(self.server.stamps()) == len(rows)

        wait_until("every stamp to reach the server", settled, 120, poll=0.25)
        held = sorted((r.get("barcode"), r.get("type")) for _, r in self.server.stamps())
        made = sorted((barcode, kind) for barcode, kind, _ in self.device_stamps())
        if held != made:
            raise E2EError(f"the server holds {held}, the program made {made}")
        ids = [r.get("@id") for _, r in self.server.stamps()]
        if len(set(ids)) != len(ids):
            raise E2EError(f"a stamp reached the server twice: {held}")
        print(f"   {len(held)} stamps, each once at the server; none waits", flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True, type=Path)
    parser.add_argument("--out", required=True, type=Path)
    parser.add_argument("--kills", type=int, default=20)
    parser.add_argument("--seed", type=int, default=int(os.environ.get("QUORVEL_KILL_SEED", time.time_ns() % 100000)))
    args = parser.parse_args()
    print(f"kill test: {args.kills} kills, seed {args.seed} (QUORVEL_KILL_SEED={args.seed} repeats it)", flush=True)

    def body(program, server, relay, steps):
        KillTest(program, server, relay, steps, random.Random(args.seed)).run(args.kills)

    return run_session(args.build, args.out, f"The kill test (seed {args.seed})", body, samples=60, relay=True)

if __name__ == "__main__":
    sys.exit(main())
