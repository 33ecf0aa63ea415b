#!/usr/bin/env python3
"""Whole-process benchmarks of the built program under a virtual X display, each over several runs with the
median and spread printed:

- cold start: from exec to the first screen painted (the first drawing into the window after the program logged
  that it shows its first route), with an empty data folder (the login) and with a set-up device holding a large
  database (the résumé);
- resident memory after scanning barcodes against that database (VmRSS, with its anonymous and file parts: the
  database is mapped, and its pages read count as file);
- a barcode typed through X (XTest, as a keyboard-wedge scanner) to the decision painted (the first drawing into
  the result area after the Return left for the X server).

The large device is set up once through the real road (login, zone, the first day's two events, their download,
Gate A) against the demo server; its database then grows to the number of tickets asked by copies of the
downloaded tickets (a venue of a million tickets would take the demo server gigabytes to generate), and it is kept
in <work>/large for the next runs.

Usage: process_bench.py --build build/demo [--work build/demo/bench-process] [--tickets 1000000] [--runs 5]
       [--scans 1000]
Targets: cold start under 1 s with the large database; resident memory under 200 MB; typed to painted under
16 ms median.
"""

import argparse
import ctypes
import datetime
import random
import re
import shutil
import sqlite3
import statistics
import sys
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "tests" / "e2e"))

from harness import DemoServer, Display, E2EError, Program, StepRecorder, TcpGate, wait_until  # noqa: E402
from road import Road  # noqa: E402
import screen_points as at  # noqa: E402
import xprobe  # noqa: E402

# The ticket area of the scan screen's desktop layout at 1280x720, in the window: the left panel under its
# search row, so that neither the scan field's clearing after Enter nor the survey column counts as the
# decision's paint.
RESULT_AREA = (90, 290, 670, 400)

_x11 = xprobe._x11
_x11.XDefaultRootWindow.restype = ctypes.c_ulong
_x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
_x11.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                            ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                            ctypes.POINTER(ctypes.c_uint)]
_x11.XFree.argtypes = [ctypes.c_void_p]


def top_windows(probe):
    root_return, parent = ctypes.c_ulong(), ctypes.c_ulong()
    children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
    root = _x11.XDefaultRootWindow(probe.display)
    if not _x11.XQueryTree(probe.display, root, ctypes.byref(root_return), ctypes.byref(parent),
                           ctypes.byref(children), ctypes.byref(count)):
        return []
    found = [children[i] for i in range(count.value)]
    if children:
        _x11.XFree(children)
    return found


def summary(name, values, unit, target=None):
    values = sorted(values)
    median = statistics.median(values)
    spread = f"min {values[0]:.1f}, max {values[-1]:.1f}"
    if len(values) > 2:
        spread += f", stdev {statistics.stdev(values):.1f}"
    verdict = ""
    if target is not None:
        verdict = f"   target < {target:g} {unit}: {'met' if median < target else 'MISSED'}"
    print(f"{name:<44} median {median:8.1f} {unit}  ({spread}; {len(values)} runs){verdict}", flush=True)
    return median


def log_time(line):
    """The wall-clock time of a log line of the program (its local time, to the millisecond)."""
    stamp = re.match(r"\[(\d+-\d+-\d+ \d+:\d+:\d+\.\d+)\]", line).group(1)
    return datetime.datetime.strptime(stamp, "%Y-%m-%d %H:%M:%S.%f").timestamp()


def cold_start(program, display, first_route, timeout=60):
    """Seconds from exec to the first drawing of the first screen."""
    probe = xprobe.XProbe(display.name)
    try:
        before = set(top_windows(probe))
        log_start = program.log_length()
        exec_wall = time.time()
        exec_at = time.perf_counter()
        program.start_process()
        watched = set()
        drawings = []  # (wall time, perf time) of every drawing into the program's windows
        pattern = re.compile(r"^\[[^\]]+\].*Navigator - show " + re.escape(first_route) + r"\b.*$", re.M)
        shown_wall = None
        end = exec_at + timeout
        event = xprobe._Event()
        while time.perf_counter() < end:
            for window in set(top_windows(probe)) - before - watched:
                xprobe._xdamage.XDamageCreate(probe.display, window, xprobe._REPORT_RAW_RECTANGLES)
                watched.add(window)
            _x11.XSync(probe.display, 0)
            while _x11.XPending(probe.display):
                _x11.XNextEvent(probe.display, ctypes.byref(event))
                if event.type == probe.damage_event:
                    drawings.append((time.time(), time.perf_counter()))
            if shown_wall is None:
                found = program.search_log(pattern, log_start)
                if found:
                    shown_wall = log_time(found[0].group(0))
            if shown_wall is not None:
                after = [perf for wall, perf in drawings if wall >= shown_wall - 0.001]
                if after:
                    return after[0] - exec_at
            if program.process.poll() is not None:
                raise E2EError(f"the program ended with {program.process.returncode}")
            time.sleep(0.0005)
        raise E2EError(f"no drawing of {first_route} within {timeout} s")
    finally:
        probe.close()
        program.stop()


def grow_database(path, target):
    """Copies the downloaded tickets, with their barcodes and seats, until the database holds `target` tickets:
    the same shows, prices and rules, new ids and barcode values. A copy's barcode is its original's with the
    seed's prefix replaced by "2" and the copy's number."""
    db = sqlite3.connect(path)
    try:
        columns = {table: [row[1] for row in db.execute(f"PRAGMA table_info({table})")]
                   for table in ("tickets", "barcodes", "seats")}
        originals = db.execute("SELECT COUNT(*) FROM tickets").fetchone()[0]
        copies = max(0, -(-(target - originals) // originals))
        renamed = {
            "tickets": {"id": "id || '-' || :k", "sub_number": "NULL"},
            "barcodes": {"id": "id || '-' || :k", "ticket_id": "ticket_id || '-' || :k",
                         "value": "'2' || printf('%03d', :k) || substr(value, 5)"},
            "seats": {"id": "id || '-' || :k", "ticket_id": "ticket_id || '-' || :k"},
        }
        with db:
            for k in range(1, copies + 1):
                for table, names in columns.items():
                    chosen = ", ".join(renamed[table].get(name, f'"{name}"') for name in names)
                    quoted = ", ".join(f'"{name}"' for name in names)
                    db.execute(f'INSERT INTO {table} ({quoted}) SELECT {chosen} FROM {table} '
                               f"WHERE id NOT LIKE '%-%'", {"k": k})
        return db.execute("SELECT COUNT(*) FROM tickets").fetchone()[0]
    finally:
        db.close()


def copied_barcode(value, k):
    return "2" + f"{k:03d}" + value[4:]


def set_up_large(args):
    """The device of the large database, set up once through the real road and kept."""
    folder = args.work / "large"
    ready = folder / "ready-2"  # the second form: no barcode whose survey holds the screen
    if ready.exists():
        return folder
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir(parents=True)
    display = Display()
    server = DemoServer(args.build, folder / "server", samples=100)
    program = None
    try:
        print(f"setting up a device, then growing its database to {args.tickets} tickets ...", flush=True)
        server.start()
        program = Program(args.build, folder, display, server.port)
        Road(program, server, StepRecorder(program, folder / "steps")).set_up()
        program.stop()
        count = grow_database(program.documents / "quorvel_db.sqlite", args.tickets)
        # The server's own check needs the server, a subscription can ask the agent to choose a ticket, and a
        # price's survey holds the scan screen until it is answered.
        samples = [b for kind, values in server.samples.items()
                   if kind not in ("externally checked", "subscription", "unknown", "needs a survey answer")
                   for b in values]
        barcodes = [copied_barcode(b, k) for k in range(1, 11) for b in samples]
        (folder / "barcodes.txt").write_text("\n".join(barcodes) + "\n")
        (folder / "tickets.txt").write_text(f"{count}\n")
        ready.write_text("set up\n")
    finally:
        if program:
            program.stop()
        server.stop()
        display.close()
    return folder


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True, type=Path)
    parser.add_argument("--work", type=Path)
    parser.add_argument("--tickets", type=int, default=1_000_000)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--scans", type=int, default=1000)
    args = parser.parse_args()
    args.work = args.work or args.build / "bench-process"
    args.work.mkdir(parents=True, exist_ok=True)

    large = set_up_large(args)
    tickets = int((large / "tickets.txt").read_text())
    barcodes = (large / "barcodes.txt").read_text().split()
    print(f"large database: {tickets} tickets", flush=True)

    display = Display()
    try:
        empty_runs = []
        for run in range(args.runs):
            folder = args.work / "empty"
            shutil.rmtree(folder, ignore_errors=True)
            program = Program(args.build, folder, display, 9)  # no server: the login needs none to show
            empty_runs.append(1000 * cold_start(program, display, "/login"))
        summary("cold start, empty data folder", empty_runs, "ms")

        large_runs = []
        for run in range(args.runs):
            program = Program(args.build, large, display, 9)
            program.skip_existing_log()
            large_runs.append(1000 * cold_start(program, display, "/downloaded_tickets_resume"))
        summary(f"cold start, {tickets} tickets", large_runs, "ms", 1000)

        typed, rss = scan_run(args, large, display, barcodes)
        summary(f"typed barcode to decision painted ({len(typed)})", typed, "ms", 16)
        print(f"{'resident memory after ' + str(len(typed)) + ' scans':<44} {rss['VmRSS'] / 1024:8.1f} MB "
              f"(anonymous {rss['RssAnon'] / 1024:.1f} MB, file {rss['RssFile'] / 1024:.1f} MB, "
              f"peak {rss['VmHWM'] / 1024:.1f} MB)   target < 200 MB: "
              f"{'met' if rss['VmRSS'] / 1024 < 200 else 'MISSED'}", flush=True)
    finally:
        display.close()
    return 0


HELD_BY_SURVEY = re.compile(r"Stamp blocked due to active blocking survey")


def scan_run(args, large, display, barcodes):
    """Scans barcodes at the scan screen, offline, timing each from its Return to the drawing of its decision;
    then the process's memory."""
    program = Program(args.build, large, display, 9)
    program.skip_existing_log()
    probe = None
    try:
        program.start()
        road = Road(program, None, StepRecorder(program, args.work / "scan-steps"))
        road.wait_log("the résumé", r"Navigator - show /downloaded_tickets_resume\b", timeout=60)
        dismiss_alert(program, at.RESUME_SHOWN, at.TEAL)
        program.click(*at.RESUME_SCAN)
        road.wait_log("the scan screen", r"Navigator - show /scan_tickets\b")
        dismiss_alert(program, at.GATE_CONFIRM_SHOWN, at.TEAL)
        road.confirm_gate()
        # Keys typed in the instant the confirmation closes can still reach it: the agent's first scan comes
        # later than that, and so does the benchmark's.
        time.sleep(1.0)
        probe = xprobe.XProbe(display.name)
        probe.watch(program.window)
        rng = random.Random(1)
        pool = list(barcodes)
        rng.shuffle(pool)
        while len(pool) < args.scans:
            pool.append(f"09{len(pool):011d}")  # unknown barcodes make up the count
        times = []
        for barcode in pool[: args.scans]:
            probe.drain()
            sent = probe.type_digits_then_return(barcode)
            painted = probe.wait_damage(RESULT_AREA, 5)
            if painted is None:
                dismiss_alert(program, None, None)  # the alert may have taken the keys
                continue
            times.append(1000 * (painted - sent))
            # The next barcode once this one is decided, as an agent scans the next person.
            before = road.log
            road.wait_log(f"the decision for {barcode}", rf"decision shown for {barcode}\b", timeout=10)
            # A copy of a ticket whose price asks a survey holds the screen until it is answered, as the agent
            # would: the answer is not timed.
            if program.search_log(HELD_BY_SURVEY, before):
                program.click(*at.SURVEY_FIRST_OPTION)
                road.wait_log("the survey answer", r"Survey option selected")
        status = Path(f"/proc/{program.process.pid}/status").read_text()
        rss = {key: int(value.split()[0]) for key, value in re.findall(r"^(\w+):\s+(.+)$", status, re.M)
               if key in ("VmRSS", "RssAnon", "RssFile", "VmHWM")}
        return times, rss
    finally:
        if probe:
            probe.close()
        program.stop()


def dismiss_alert(program, point, colour, timeout=30):
    """Closes the lost-connection alert the offline program shows; then waits for `point` to show `colour`."""
    def ready():
        if program.shows(at.ALERT_SHOWN, at.ALERT_RED):
            program.click(*at.ALERT_OK)
            return False
        return point is None or program.shows(point, colour)

    wait_until("the screen under the lost-connection alert", ready, timeout, poll=0.05)


if __name__ == "__main__":
    sys.exit(main())
