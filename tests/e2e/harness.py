"""The real program and the demo server as processes on a virtual X display, driven through X input only.

Shared by the end-to-end road, the kill test and the process benchmarks. Only the standard library, Xvfb,
xdotool and ImageMagick's `import` are used, so a fresh Debian machine runs it after scripts/install-deps.sh.
"""

import collections
import datetime
import json
import os
import re
import shutil
import signal
import socket
import sqlite3
import subprocess
import sys
import threading
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]


# The device of the demo venue's history of stamps, downloaded with its tickets.
VENUE_HISTORY_DEVICE = "/api/scan/devices/1"


class E2EError(Exception):
    pass


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_until(what, predicate, timeout, poll=0.02):
    """Polls `predicate` until it gives something truthy; the wait is bounded, never open-ended."""
    end = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > end:
            raise E2EError(f"timed out after {timeout:g} s waiting for {what}")
        time.sleep(poll)


class Display:
    """An Xvfb server of its own: the tests never touch the developer's display."""

    def __init__(self, width=1920, height=1080):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24", "-nolisten", "tcp",
             "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        if not number:
            self.process.kill()
            raise E2EError("Xvfb did not start")
        self.name = f":{number}"

    def env(self):
        return {"DISPLAY": self.name}

    def close(self):
        stop(self.process)


def stop(process, sig=signal.SIGTERM, timeout=10):
    if process is None or process.poll() is not None:
        return
    process.send_signal(sig)
    try:
        process.wait(timeout)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


class DemoServer:
    """quorvel-demo-server on a free port, its stamps in a file of the test's own folder."""

    def __init__(self, build, folder, port=None, tickets=20000, samples=2):
        self.build = Path(build).resolve()
        self.folder = Path(folder).resolve()
        self.folder.mkdir(parents=True, exist_ok=True)
        self.port = port or free_port()
        self.tickets = tickets
        self.samples_per_kind = samples
        self.stamp_file = self.folder / "stamps.json"
        self.log_path = self.folder / "demo-server.log"
        self.process = None
        self.samples = {}
        self._log_start = 0  # where this run's lines begin in the log file, which runs after a restart share

    def start(self):
        self._log_start = self.log_path.stat().st_size if self.log_path.exists() else 0
        log = open(self.log_path, "ab")
        self.process = subprocess.Popen(
            [str(self.build / "bin" / "quorvel-demo-server"), "--port", str(self.port), "--stamps",
             str(self.stamp_file), "--tickets", str(self.tickets), "--samples", str(self.samples_per_kind), "--tls",
             str(self.build / "demo-tls")],
            stdout=log, stderr=subprocess.STDOUT)
        log.close()
        wait_until("the demo server to listen", self._listening, 120, poll=0.05)
        self.samples = self._read_samples()

    def _listening(self):
        if self.process.poll() is not None:
            raise E2EError(f"the demo server ended with {self.process.returncode}: {self.log_path.read_text()}")
        return b"listening on" in self.log_path.read_bytes()[self._log_start:]

    def _read_samples(self):
        samples = {}
        text = self.log_path.read_text(errors="replace")
        block = text[text.rfind("Sample barcodes"):]
        for line in block.splitlines()[1:]:
            match = re.match(r"\s+(\S+)\s+(.+?): ", line)
            if match:
                samples.setdefault(match.group(2), []).append(match.group(1))
        return samples

    def stop(self):
        stop(self.process)
        self.process = None

    def restart(self):
        """Stops the server and starts it again on the same port: the stamps it kept are read back from its file,
        the sessions it gave are gone."""
        self.stop()
        self.start()

    def stamps(self):
        """Every stamp the server kept, as (endpoint, record) pairs."""
        if not self.stamp_file.exists():
            return []
        document = json.loads(self.stamp_file.read_text())
        return [(endpoint, record) for endpoint, records in document.items() for record in records]


class TcpGate:
    """A TCP relay in front of the server: the program talks to the relay's port, and the relay can be shut,
    which makes the server unreachable (connections refused, open ones cut) while it keeps running, its
    sessions with it. TLS goes through untouched."""

    def __init__(self, target_port):
        self.target = ("127.0.0.1", target_port)
        self.port = free_port()
        self._listener = None
        self._connections = []
        self._lock = threading.Lock()

    def open(self):
        listener = socket.socket()
        listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        listener.bind(("127.0.0.1", self.port))
        listener.listen(64)
        self._listener = listener
        threading.Thread(target=self._accept, args=(listener,), daemon=True).start()

    def shut(self):
        with self._lock:
            listener, self._listener = self._listener, None
            connections, self._connections = self._connections, []
        if listener:
            try:
                listener.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            listener.close()
        for connection in connections:
            try:
                connection.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            connection.close()

    def _accept(self, listener):
        while True:
            try:
                client, _ = listener.accept()
            except OSError:
                return
            try:
                upstream = socket.create_connection(self.target, timeout=5)
                upstream.settimeout(None)
            except OSError:
                client.close()
                continue
            with self._lock:
                if self._listener is not listener:
                    client.close()
                    upstream.close()
                    return
                self._connections += [client, upstream]
            for a, b in ((client, upstream), (upstream, client)):
                threading.Thread(target=self._pump, args=(a, b), daemon=True).start()

    @staticmethod
    def _pump(source, sink):
        try:
            while True:
                data = source.recv(65536)
                if not data:
                    break
                sink.sendall(data)
        except OSError:
            pass
        for end in (source, sink):
            try:
                end.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass


def deployment_config(build, port):
    """The demo deployment configuration with the demo CA of this build, pointed at `port`."""
    text = (ROOT / "config" / "deployment.demo.json").read_text()
    pem = (Path(build) / "demo-tls" / "ca.pem").read_text().strip() + "\n"
    config = json.loads(text.replace('"@QUORVEL_DEMO_CA@"', json.dumps(pem)))
    config["hosts"]["ovr_global_prod"] = f"127.0.0.1:{port}"
    return json.dumps(config, indent=2)


class Program:
    """The built program copied into a folder of its own with the demo deployment configuration; its home and
    documents folders inside the test's folder, so nothing of the machine's user is read or written."""

    def __init__(self, build, folder, display, port, width=1280, height=720):
        # Absolute: the program runs with its own folder as working directory.
        self.build = Path(build).resolve()
        self.folder = Path(folder).resolve()
        self.display = display
        self.install = self.folder / "program"
        self.home = self.folder / "home"
        self.documents = self.home / "Documents"
        self.process = None
        self.window = None
        self.width, self.height = width, height
        self._log_read = {}
        self._log_chunks = []
        self._log_length = 0
        # The last keys sent and marks seen, at the wall-clock time of the program's log lines: a failing step
        # writes them beside its screenshot.
        self.input_trail = collections.deque(maxlen=60)
        self._install(port)

    def _install(self, port):
        data = self.install / "data"
        data.mkdir(parents=True, exist_ok=True)
        for source, target in ((self.build / "bin" / "quorvel", self.install / "quorvel"),
                               (self.build / "bin" / "data" / "app.so", data / "app.so"),
                               (self.build / "bin" / "data" / ".env.prod", data / ".env.prod")):
            # Always the build's current files: a folder kept from an earlier run must not run older code.
            if target.exists():
                target.unlink()
            try:
                os.link(source, target)
            except OSError:
                shutil.copy2(source, target)
        (data / "deployment.json").write_text(deployment_config(self.build, port))
        for sub in ("Documents", ".config", ".local/share", ".cache"):
            (self.home / sub).mkdir(parents=True, exist_ok=True)
        (self.home / ".config" / "user-dirs.dirs").write_text(f'XDG_DOCUMENTS_DIR="{self.documents}"\n')

    def env(self):
        env = dict(os.environ)
        env.pop("QT_QPA_PLATFORM", None)
        env.pop("WAYLAND_DISPLAY", None)
        env.update(self.display.env())
        env.update({
            "HOME": str(self.home),
            "XDG_CONFIG_HOME": str(self.home / ".config"),
            "XDG_DATA_HOME": str(self.home / ".local/share"),
            "XDG_CACHE_HOME": str(self.home / ".cache"),
            "XDG_RUNTIME_DIR": str(self.home / ".cache"),
            "QT_QPA_PLATFORM": "xcb",
            # No sound device on a test machine: the media back end is not asked for one.
            "QT_MEDIA_BACKEND": os.environ.get("QT_MEDIA_BACKEND", "gstreamer"),
        })
        return env

    def start(self):
        self.start_process()
        self.window = wait_until("the program's window", self._find_window, 30, poll=0.01)
        # The display has no window manager: the keyboard focus is given to the new window as one would give it,
        # else the program never holds the focus and draws no focus mark until a click.
        xdo(self.display, "windowfocus", "--sync", self.window, check=False)
        return self.window

    def start_process(self):
        self.window = None
        self.stderr_path = self.folder / "program.stderr"
        with open(self.stderr_path, "ab") as err:
            self.process = subprocess.Popen([str(self.install / "quorvel")], env=self.env(), cwd=self.folder,
                                            stdout=err, stderr=subprocess.STDOUT)

    def _find_window(self):
        if self.process.poll() is not None:
            raise E2EError(f"the program ended with {self.process.returncode}: "
                           f"{self.stderr_path.read_text(errors='replace')[-2000:]}")
        found = xdo(self.display, "search", "--onlyvisible", "--pid", str(self.process.pid), check=False)
        ids = found.split()
        return ids[0] if ids else None

    def kill(self):
        if self.process and self.process.poll() is None:
            self.process.send_signal(signal.SIGKILL)
            self.process.wait()

    def stop(self):
        stop(self.process)

    # --- input, only through X ---
    def note(self, what):
        self.input_trail.append(f"{datetime.datetime.now().strftime('%H:%M:%S.%f')[:-3]} {what}")

    def type(self, text, delay_ms=1):
        """Types as a keyboard-wedge scanner does: every character, then Enter for a newline. One run of xdotool
        sends them all, Enter included: one started for the Enter alone may come a few hundred milliseconds late
        on a busy machine, and the program rightly takes a barcode whose Enter lags for a person's typing."""
        self.note(f"type {text!r}")
        xdo(self.display, "key", "--clearmodifiers", "--delay", str(delay_ms), *map(_keysym, text))

    def type_with_pause(self, head, pause_s, tail):
        """Types `head`, then nothing for `pause_s`, then `tail`, each part as `type` does: a scanner that stalls
        inside a barcode, or a stray key before one."""
        self.type(head)
        self.note(f"silent for {pause_s:g} s")
        time.sleep(pause_s)
        self.type(tail)

    def key(self, *names):
        self.note(f"key {' '.join(names)}")
        xdo(self.display, "key", "--delay", "20", *names)

    def click(self, x, y):
        """A left click at (x, y) of the window's client area."""
        self.note(f"click {x},{y}")
        xdo(self.display, "mousemove", "--window", self.window, str(x), str(y))
        xdo(self.display, "click", "1")

    def click_screen(self, x, y):
        """A left click at (x, y) of the screen, for the program's popup windows."""
        self.note(f"click on the screen {x},{y}")
        xdo(self.display, "mousemove", str(x), str(y))
        xdo(self.display, "click", "1")

    def scroll_down(self, x, y, notches):
        xdo(self.display, "mousemove", "--window", self.window, str(x), str(y))
        xdo(self.display, "click", "--repeat", str(notches), "--delay", "20", "5")

    def resize(self, width, height):
        """Sets the size of the window's client area, as the agent would by dragging its border."""
        xdo(self.display, "windowsize", self.window, str(width), str(height))

    def origin(self):
        """The screen position of the window's client area."""
        out = xdo(self.display, "getwindowgeometry", "--shell", self.window)
        values = dict(line.split("=", 1) for line in out.split())
        return int(values["X"]), int(values["Y"])

    def popups(self):
        """Geometry (x, y, width, height) of the program's visible windows other than its main one."""
        found = xdo(self.display, "search", "--onlyvisible", "--pid", str(self.process.pid), check=False).split()
        geometries = []
        for window in found:
            if window == self.window:
                continue
            out = xdo(self.display, "getwindowgeometry", "--shell", window, check=False)
            values = dict(line.split("=", 1) for line in out.split() if "=" in line)
            if "WIDTH" in values:
                geometries.append(tuple(int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT")))
        return geometries

    def pixel(self, x, y):
        """The colour at (x, y) of the window as it is on screen."""
        ox, oy = self.origin()
        out = subprocess.run(["import", "-display", self.display.name, "-window", "root", "-crop",
                              f"1x1+{ox + x}+{oy + y}", "-depth", "8", "rgb:-"], capture_output=True, timeout=20)
        data = out.stdout[:3]
        return tuple(data) if len(data) == 3 else None

    def shows(self, point, colour, tolerance=24):
        """Whether the window shows `colour` at `point`."""
        seen = self.pixel(*point)
        return seen is not None and all(abs(a - b) <= tolerance for a, b in zip(seen, colour))

    def wait_colour(self, what, point, colour, timeout=20, present=True, tolerance=24):
        """Waits until the window shows `colour` at `point` (or no longer shows it)."""
        wait_until(what, lambda: self.shows(point, colour, tolerance) == present, timeout, poll=0.05)

    def title(self):
        return xdo(self.display, "getwindowname", self.window, check=False).strip()

    def screenshot(self, path):
        if self.process is None or self.process.poll() is not None:
            return
        # The screen's part under the window, popups included.
        try:
            x, y = self.origin()
            subprocess.run(["import", "-display", self.display.name, "-window", "root", "-crop",
                            f"{self.width}x{self.height}+{x}+{y}", str(path)],
                           check=False, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=20)
        except (subprocess.TimeoutExpired, E2EError, KeyError, ValueError):
            pass

    # --- what the program wrote ---
    def _read_log(self):
        """Reads what the program's log files gained since the last call. The files only grow, and a full one is
        followed by a new one; the text is kept in chunks of whole lines, as it is long (the program logs a lot
        while it is offline)."""
        folder = self.documents / "Logs"
        logs = sorted(folder.glob("*.txt"), key=_log_order) if folder.exists() else []
        for path in logs:
            done = self._log_read.get(path.name, 0)
            with open(path, "rb") as file:
                file.seek(done)
                data = file.read()
            whole = data[: data.rfind(b"\n") + 1]  # a line still being written waits for its end
            if whole:
                self._log_read[path.name] = done + len(whole)
                text = whole.decode(errors="replace")
                self._log_chunks.append((self._log_length, text))
                self._log_length += len(text)

    def skip_existing_log(self):
        """Reads the log only from its present end on: a folder kept across runs holds far more than is needed."""
        folder = self.documents / "Logs"
        for path in folder.glob("*.txt") if folder.exists() else []:
            self._log_read[path.name] = path.stat().st_size

    def log_length(self):
        self._read_log()
        return self._log_length

    def search_log(self, regex, after=0):
        """The first match of `regex` in the log past position `after`, and the position after it; or None."""
        self._read_log()
        for start, text in self._log_chunks:
            if start + len(text) <= after:
                continue
            match = regex.search(text, max(0, after - start))
            if match:
                return match, start + match.end()
        return None

    def log_findall(self, regex):
        self._read_log()
        return [found for _, text in self._log_chunks for found in regex.findall(text)]

    def wait_log(self, what, pattern, timeout=20, after=0):
        """Waits for a line of the program's log files matching `pattern` past position `after`; gives the match
        and the position after it."""
        regex = re.compile(pattern)

        def found():
            if self.process and self.process.poll() is not None:
                raise E2EError(f"the program ended with {self.process.returncode} while waiting for {what}")
            return self.search_log(regex, after)

        return wait_until(what, found, timeout)

    def database(self):
        path = self.documents / "quorvel_db.sqlite"
        if not path.exists():
            raise E2EError(f"no database at {path}")
        return sqlite3.connect(f"file:{path}?mode=ro", uri=True, timeout=10)

    def stamps(self):
        """Every stamp of the program's database as (barcode, type, status)."""
        with self.database() as db:
            return db.execute("SELECT barcode, type, status FROM barcode_audits ORDER BY composted_at").fetchall()

    def own_stamps(self):
        """The stamps this program's device made, as (barcode, type, status): the rest are the venue's history,
        made by the one device of the demo venue. Its own come back from the server too once uploaded, as a real
        server's do, so their status does not tell them apart."""
        with self.database() as db:
            return db.execute("SELECT barcode, type, status FROM barcode_audits WHERE device_id != ? "
                              "ORDER BY composted_at", (VENUE_HISTORY_DEVICE,)).fetchall()


# The keys of the characters typed on the roads that are neither a letter nor a digit (xdotool's own typing of a
# newline is a Linefeed, not an Enter).
_KEYSYMS = {"\n": "Return", " ": "space", "-": "minus", ".": "period", "@": "at", "_": "underscore", "/": "slash",
            "+": "plus", ":": "colon"}


def _keysym(character):
    if character in _KEYSYMS:
        return _KEYSYMS[character]
    if character.isascii() and character.isalnum():
        return character
    return f"U{ord(character):04X}"


def _log_order(path):
    """A day's log files in the order they were written: the day's file, then its numbered follow-ups."""
    match = re.search(r"_(\d{8})(?:_(\d+))?\.txt$", path.name)
    return (match.group(1), int(match.group(2) or 0)) if match else (path.name, 0)


def xdo(display, *args, check=True):
    result = subprocess.run(["xdotool", *args], env={**os.environ, "DISPLAY": display.name},
                            capture_output=True, text=True, timeout=30)
    if check and result.returncode != 0:
        raise E2EError(f"xdotool {' '.join(args)} failed: {result.stderr.strip()}")
    return result.stdout


class StepRecorder:
    """Names each step of a road; after each one the window's title and a screenshot go to the output folder, and
    a failing step keeps its screenshot under its own name."""

    def __init__(self, program, folder):
        self.program = program
        self.folder = Path(folder)
        self.folder.mkdir(parents=True, exist_ok=True)
        self.count = 0
        self.titles = self.folder / "titles.txt"

    def step(self, name):
        return _Step(self, name)

    def record(self, name, failed=False):
        self.count += 1
        stem = f"{self.count:02d}-{re.sub(r'[^a-z0-9]+', '-', name.lower()).strip('-')}"
        if failed:
            stem += "-FAILED"
        alive = self.program.process is not None and self.program.process.poll() is None
        title = self.program.title() if alive and self.program.window else "(no window)"
        with open(self.titles, "a") as out:
            out.write(f"{stem}\t{title}\n")
        if self.program.window:
            self.program.screenshot(self.folder / f"{stem}.png")
        return stem


class _Step:
    def __init__(self, recorder, name):
        self.recorder = recorder
        self.name = name

    def __enter__(self):
        print(f"-- {self.name}", flush=True)
        return self

    def __exit__(self, kind, error, trace):
        if kind is None:
            self.recorder.record(self.name)
            return False
        stem = self.recorder.record(self.name, failed=True)
        trail = self.recorder.program.input_trail
        (self.recorder.folder / f"{stem}-input.txt").write_text("".join(f"{line}\n" for line in trail))
        raise E2EError(f"step \"{self.name}\" failed ({stem}.png): {error}") from error


def run_session(build, out, label, body, samples=2, relay=False):
    """A fresh output folder, a display, the demo server (behind a relay that can be shut, when asked) and the
    program; `body(program, server, relay, steps)` drives them. Gives the exit code of the test."""
    build, out = Path(build).resolve(), Path(out).resolve()
    shutil.rmtree(out, ignore_errors=True)
    Path(out).mkdir(parents=True)
    display = Display()
    server = DemoServer(build, Path(out) / "server", samples=samples)
    program = None
    gate = None
    try:
        server.start()
        if relay:
            gate = TcpGate(server.port)
            gate.open()
        program = Program(build, out, display, gate.port if gate else server.port)
        body(program, server, gate, StepRecorder(program, Path(out) / "steps"))
    except E2EError as error:
        print(f"FAILED {label}: {error}\nScreenshots and titles: {Path(out) / 'steps'}", file=sys.stderr)
        return 1
    finally:
        if program:
            program.stop()
        if gate:
            gate.shut()
        server.stop()
        display.close()
    print(f"{label} passed; screenshots and titles: {Path(out) / 'steps'}")
    return 0
