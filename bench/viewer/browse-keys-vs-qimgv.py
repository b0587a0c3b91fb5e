#!/usr/bin/env python3
"""Browsing with the Right key, from the key press to the new window title, measured with real X
input (XTEST) on a private Xvfb: OrvView4 and qimgv on the same folder in the same run.

usage: browse-keys-vs-qimgv.py FOLDER [STEPS] [PAUSE_S]
FOLDER holds the photos (e.g. made by `orvbrowsebench make`); BUILD_DIR names the build folder.
Prints the median and quartiles of each program's key-to-title times and their ratio."""
import ctypes, ctypes.util, os, shutil, statistics, subprocess, sys, tempfile, time

X = ctypes.CDLL(ctypes.util.find_library("X11"))
XT = ctypes.CDLL(ctypes.util.find_library("Xtst"))
X.XOpenDisplay.restype = ctypes.c_void_p
X.XOpenDisplay.argtypes = [ctypes.c_char_p]
X.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
X.XDefaultRootWindow.restype = ctypes.c_ulong
X.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
X.XInternAtom.restype = ctypes.c_ulong
X.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
X.XKeysymToKeycode.restype = ctypes.c_ubyte
X.XFlush.argtypes = [ctypes.c_void_p]
X.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
X.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
X.XPending.argtypes = [ctypes.c_void_p]
X.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
X.XConnectionNumber.argtypes = [ctypes.c_void_p]
XT.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]

PropertyChangeMask = 1 << 22
PropertyNotify = 28


class XPropertyEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("atom", ctypes.c_ulong),
                ("time", ctypes.c_ulong), ("state", ctypes.c_int)]


class XEvent(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("xproperty", XPropertyEvent), ("pad", ctypes.c_long * 24)]


def run(cmd, env, **kw):
    return subprocess.run(cmd, env=env, capture_output=True, text=True, **kw).stdout.strip()


def find_window(env, name_part, timeout=30):
    deadline = time.time() + timeout
    while time.time() < deadline:
        ids = run(["xdotool", "search", "--onlyvisible", "--name", name_part], env).split()
        if ids:
            return int(ids[-1])
        time.sleep(0.1)
    raise SystemExit(f"no window named like {name_part!r}")


def measure(program, args, env, first_name, steps, pause):
    proc = subprocess.Popen([program] + args, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        window = find_window(env, first_name)
        time.sleep(2)  # the first picture painted and read-ahead settled
        display = X.XOpenDisplay(env["DISPLAY"].encode())
        names = {X.XInternAtom(display, b"_NET_WM_NAME", 0), X.XInternAtom(display, b"WM_NAME", 0)}
        X.XSelectInput(display, window, PropertyChangeMask)
        subprocess.run(["xdotool", "windowactivate", "--sync", str(window)], env=env, capture_output=True)
        subprocess.run(["xdotool", "windowfocus", "--sync", str(window)], env=env, capture_output=True)
        X.XSync(display, 1)
        right = X.XKeysymToKeycode(display, 0xFF53)
        times = []
        event = XEvent()
        for _ in range(steps):
            while X.XPending(display):
                X.XNextEvent(display, ctypes.byref(event))
            start = time.perf_counter()
            XT.XTestFakeKeyEvent(display, right, 1, 0)
            XT.XTestFakeKeyEvent(display, right, 0, 0)
            X.XFlush(display)
            deadline = start + 5
            seen = False
            while time.perf_counter() < deadline and not seen:
                X.XNextEvent(display, ctypes.byref(event))  # blocks until the next event
                if event.type == PropertyNotify and event.xproperty.atom in names:
                    seen = True
            if seen:
                times.append((time.perf_counter() - start) * 1000)
            time.sleep(pause)
        return times
    finally:
        proc.terminate()
        try:
            proc.wait(5)
        except subprocess.TimeoutExpired:
            proc.kill()


def main():
    if len(sys.argv) < 2:
        raise SystemExit(__doc__)
    folder = os.path.abspath(sys.argv[1])
    steps = int(sys.argv[2]) if len(sys.argv) > 2 else 15
    pause = float(sys.argv[3]) if len(sys.argv) > 3 else 1.0
    build = os.environ.get("BUILD_DIR", os.path.join(os.path.dirname(__file__), "../../build"))
    orvview = os.path.join(build, "src/app/OrvView4")
    pictures = sorted(f for f in os.listdir(folder) if f.lower().endswith(".jpg"))
    first = pictures[0]
    with tempfile.TemporaryDirectory() as home:
        xvfb = subprocess.Popen(["Xvfb", ":77", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(1)
        env = {k: v for k, v in os.environ.items() if k not in ("WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS")}
        runtime = os.path.join(home, "runtime")
        os.mkdir(runtime, 0o700)
        env.update(DISPLAY=":77", HOME=home, XDG_RUNTIME_DIR=runtime, QT_QPA_PLATFORM="xcb",
                   ORVELLA_CONFIG_DIR=os.path.join(home, "orvella"), XDG_CONFIG_HOME=os.path.join(home, "config"),
                   XDG_CACHE_HOME=os.path.join(home, "cache"), XDG_DATA_HOME=os.path.join(home, "data"))
        try:
            results = {}
            for _ in range(2):  # alternating rounds, the machine may be shared
                for name, program in (("Orvella", orvview), ("qimgv", shutil.which("qimgv"))):
                    times = measure(program, [os.path.join(folder, first)], env, first, steps, pause)
                    results.setdefault(name, []).extend(times)
            for name, times in results.items():
                q = statistics.quantiles(times, n=4)
                print(f"{name:8s} key to title: median {statistics.median(times):6.1f} ms  "
                      f"quartiles {q[0]:.1f}-{q[2]:.1f} ms  ({len(times)} steps)")
            print(f"ratio Orvella / qimgv (medians): "
                  f"{statistics.median(results['Orvella']) / statistics.median(results['qimgv']):.2f}")
        finally:
            xvfb.terminate()


if __name__ == "__main__":
    main()
