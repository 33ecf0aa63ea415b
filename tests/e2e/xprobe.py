"""Real X input with the time it is sent, and the X server's damage events with the time they arrive: what the
process benchmarks measure between. libX11, libXtst and libXdamage through ctypes, so nothing is compiled."""

import ctypes
import ctypes.util
import time

_x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
_xtst = ctypes.CDLL(ctypes.util.find_library("Xtst") or "libXtst.so.6")
_xdamage = ctypes.CDLL(ctypes.util.find_library("Xdamage") or "libXdamage.so.1")

_x11.XOpenDisplay.restype = ctypes.c_void_p
_x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
_x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
_x11.XStringToKeysym.restype = ctypes.c_ulong
_x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
_x11.XKeysymToKeycode.restype = ctypes.c_ubyte
_x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
_x11.XFlush.argtypes = [ctypes.c_void_p]
_x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
_x11.XPending.argtypes = [ctypes.c_void_p]
_x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
_x11.XConnectionNumber.argtypes = [ctypes.c_void_p]
_xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
_xdamage.XDamageQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                           ctypes.POINTER(ctypes.c_int)]
_xdamage.XDamageCreate.restype = ctypes.c_ulong
_xdamage.XDamageCreate.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]
_xdamage.XDamageDestroy.argtypes = [ctypes.c_void_p, ctypes.c_ulong]

_REPORT_RAW_RECTANGLES = 0
_DAMAGE_NOTIFY = 0


class _Rectangle(ctypes.Structure):
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short), ("width", ctypes.c_ushort),
                ("height", ctypes.c_ushort)]


class _DamageNotify(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("drawable", ctypes.c_ulong), ("damage", ctypes.c_ulong),
                ("level", ctypes.c_int), ("more", ctypes.c_int), ("timestamp", ctypes.c_ulong),
                ("area", _Rectangle), ("geometry", _Rectangle)]


class _Event(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("damage", _DamageNotify), ("pad", ctypes.c_long * 24)]


class XProbe:
    def __init__(self, display_name):
        self.display = _x11.XOpenDisplay(display_name.encode())
        if not self.display:
            raise RuntimeError(f"cannot open the display {display_name}")
        event_base, error_base = ctypes.c_int(), ctypes.c_int()
        if not _xdamage.XDamageQueryExtension(self.display, ctypes.byref(event_base), ctypes.byref(error_base)):
            raise RuntimeError("the X server has no DAMAGE extension")
        self.damage_event = event_base.value + _DAMAGE_NOTIFY
        self.damage = None
        self._keycodes = {}

    def close(self):
        if self.damage:
            _xdamage.XDamageDestroy(self.display, self.damage)
        _x11.XCloseDisplay(self.display)

    def watch(self, window):
        """Reports every drawing into `window` from now on."""
        self.damage = _xdamage.XDamageCreate(self.display, int(window), _REPORT_RAW_RECTANGLES)
        _x11.XSync(self.display, 0)
        self.drain()

    def _keycode(self, name):
        if name not in self._keycodes:
            self._keycodes[name] = _x11.XKeysymToKeycode(self.display, _x11.XStringToKeysym(name.encode()))
        return self._keycodes[name]

    def press(self, name):
        code = self._keycode(name)
        _xtst.XTestFakeKeyEvent(self.display, code, 1, 0)
        _xtst.XTestFakeKeyEvent(self.display, code, 0, 0)

    def type_digits_then_return(self, digits):
        """A scanner's run: the digits, then Return; the time the Return left for the X server."""
        for digit in digits:
            self.press(digit)
        _x11.XSync(self.display, 0)
        code = self._keycode("Return")
        _xtst.XTestFakeKeyEvent(self.display, code, 1, 0)
        _xtst.XTestFakeKeyEvent(self.display, code, 0, 0)
        _x11.XFlush(self.display)
        return time.perf_counter()

    def drain(self):
        event = _Event()
        while _x11.XPending(self.display):
            _x11.XNextEvent(self.display, ctypes.byref(event))

    def wait_damage(self, region, timeout):
        """The time of the first drawing that meets `region` (x, y, width, height), or None."""
        rx, ry, rw, rh = region
        event = _Event()
        end = time.perf_counter() + timeout
        while time.perf_counter() < end:
            while _x11.XPending(self.display):
                _x11.XNextEvent(self.display, ctypes.byref(event))
                if event.type != self.damage_event:
                    continue
                area = event.damage.area
                if area.x < rx + rw and area.x + area.width > rx and area.y < ry + rh and area.y + area.height > ry:
                    return time.perf_counter()
            time.sleep(0.0002)
        return None
