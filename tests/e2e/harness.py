"""The real program and the demo server as processes on a virtual X display, driven through X input only.

Shared by the end-to-end road, the kill test and the process benchmarks. Only the standard library, Xvfb,
xdotool and ImageMagick's `import` are used, so a fresh Debian machine runs it after scripts/install-deps.sh.
"""

import json
import os
import re
import shutil
import signal
import socket
import sqlite3
import subprocess
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]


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

    def __init__(self, build, folder, port=None, tickets=20000):
        self.build = Path(build)
        self.folder = Path(folder)
        self.folder.mkdir(parents=True, exist_ok=True)
        self.port = port or free_port()
        self.tickets = tickets
        self.stamp_file = self.folder / "stamps.json"
        self.log_path = self.folder / "demo-server.log"
        self.process = None
        self.samples = {}

    def start(self):
        log = open(self.log_path, "ab")
        self.process = subprocess.Popen(
            [str(self.build / "bin" / "quorvel-demo-server"), "--port", str(self.port), "--stamps",
             str(self.stamp_file), "--tickets", str(self.tickets), "--tls", str(self.build / "demo-tls")],
            stdout=log, stderr=subprocess.STDOUT)
        log.close()
        wait_until("the demo server to listen", self._listening, 120, poll=0.05)
        self.samples = self._read_samples()

    def _listening(self):
        if self.process.poll() is not None:
            raise E2EError(f"the demo server ended with {self.process.returncode}: {self.log_path.read_text()}")
        return "listening on" in self.log_path.read_text(errors="replace")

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

    def stamps(self):
        """Every stamp the server kept, as (endpoint, record) pairs."""
        if not self.stamp_file.exists():
            return []
        document = json.loads(self.stamp_file.read_text())
        return [(endpoint, record) for endpoint, records in document.items() for record in records]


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
        self.build = Path(build)
        self.folder = Path(folder)
        self.display = display
        self.install = self.folder / "program"
        self.home = self.folder / "home"
        self.documents = self.home / "Documents"
        self.process = None
        self.window = None
        self.width, self.height = width, height
        self._install(port)

    def _install(self, port):
        data = self.install / "data"
        data.mkdir(parents=True, exist_ok=True)
        for source, target in ((self.build / "bin" / "quorvel", self.install / "quorvel"),
                               (self.build / "bin" / "data" / "app.so", data / "app.so"),
                               (self.build / "bin" / "data" / ".env.prod", data / ".env.prod")):
            if not target.exists():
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
        self.window = None
        self.stderr_path = self.folder / "program.stderr"
        with open(self.stderr_path, "ab") as err:
            self.process = subprocess.Popen([str(self.install / "quorvel")], env=self.env(), cwd=self.folder,
                                            stdout=err, stderr=subprocess.STDOUT)
        self.window = wait_until("the program's window", self._find_window, 30, poll=0.01)
        return self.window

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
    def type(self, text, delay_ms=1):
        """Types as a keyboard-wedge scanner does: every character, then Enter for a newline."""
        for part in re.split(r"(\n)", text):
            if part == "\n":
                xdo(self.display, "key", "--clearmodifiers", "Return")
            elif part:
                xdo(self.display, "type", "--delay", str(delay_ms), part)

    def key(self, *names):
        xdo(self.display, "key", "--delay", "20", *names)

    def click(self, x, y):
        """A left click at (x, y) of the window's client area."""
        xdo(self.display, "mousemove", "--window", self.window, str(x), str(y))
        xdo(self.display, "click", "1")

    def click_screen(self, x, y):
        """A left click at (x, y) of the screen, for the program's popup windows."""
        xdo(self.display, "mousemove", str(x), str(y))
        xdo(self.display, "click", "1")

    def scroll_down(self, x, y, notches):
        xdo(self.display, "mousemove", "--window", self.window, str(x), str(y))
        xdo(self.display, "click", "--repeat", str(notches), "--delay", "20", "5")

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

    def wait_colour(self, what, point, colour, timeout=20, present=True, tolerance=24):
        """Waits until the window shows `colour` at `point` (or no longer shows it)."""
        def matches():
            seen = self.pixel(*point)
            close = seen is not None and all(abs(a - b) <= tolerance for a, b in zip(seen, colour))
            return close == present

        wait_until(what, matches, timeout, poll=0.05)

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
    def log_text(self):
        logs = sorted((self.documents / "Logs").glob("*.txt")) if (self.documents / "Logs").exists() else []
        return "".join(path.read_text(errors="replace") for path in logs)

    def wait_log(self, what, pattern, timeout=20, after=0):
        """Waits for a line of the program's log files matching `pattern` past character `after`; gives the
        match and the position after it."""
        regex = re.compile(pattern)

        def found():
            if self.process and self.process.poll() is not None:
                raise E2EError(f"the program ended with {self.process.returncode} while waiting for {what}")
            text = self.log_text()
            match = regex.search(text, after)
            return (match, match.end()) if match else None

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
        raise E2EError(f"step \"{self.name}\" failed ({stem}.png): {error}") from error
