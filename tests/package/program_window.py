"""A program started on the X display in DISPLAY and used through its window as a person does:
the window is found by its title, what it shows is read back from the screen and compared with
the artwork it should show, and it is clicked with the real pointer."""
import ctypes
import ctypes.util
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from main_form_points import area_centre_pixel  # noqa: E402

# Pixels whose colour is within FUZZ of the picture's count as the same; up to MAX_DIFFERENT of
# the window may differ (its labels' texts are drawn over the picture).
FUZZ = "5%"
MAX_DIFFERENT = 0.02


def _run(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


def _visible_windows(title):
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"],
                           capture_output=True, text=True)
    return found.stdout.split()


def _geometry(window):
    shell = _run("xdotool", "getwindowgeometry", "--shell", window)
    values = dict(line.split("=", 1) for line in shell.split())
    return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])


def _different_pixels(screenshot, region, picture):
    x, y, width, height = region
    compared = subprocess.run(
        ["compare", "-metric", "AE", "-fuzz", FUZZ, f"{screenshot}[{width}x{height}+{x}+{y}]",
         f"{picture}[{width}x{height}+0+0]", "null:"], capture_output=True, text=True)
    if compared.returncode > 1:
        raise RuntimeError(f"compare failed: {compared.stderr.strip()}")
    return int(float(compared.stderr.split()[0]))


class _RootBackground:
    """Without a window manager nothing repaints where a closed window was, so its pixels would
    stay in the screenshots; a root window with a background colour is repainted by the X
    server itself. The connection stays open while it is needed: an X server resets the root
    when its last client leaves."""

    def __init__(self, pixel=0x3B4252):
        xlib = ctypes.CDLL(ctypes.util.find_library("X11"))
        xlib.XOpenDisplay.restype = ctypes.c_void_p
        xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        xlib.XDefaultRootWindow.restype = ctypes.c_ulong
        xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        xlib.XSetWindowBackground.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong]
        xlib.XClearWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        xlib.XFlush.argtypes = [ctypes.c_void_p]
        xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.xlib = xlib
        self.display = xlib.XOpenDisplay(None)
        if not self.display:
            raise RuntimeError("cannot open the X display in DISPLAY")
        root = xlib.XDefaultRootWindow(self.display)
        xlib.XSetWindowBackground(self.display, root, pixel)
        xlib.XClearWindow(self.display, root)
        xlib.XFlush(self.display)

    def close(self):
        self.xlib.XCloseDisplay(self.display)


class ProgramWindow:
    """Owns the started program: leaving the with-block ends it if it is still running."""

    def __init__(self, command, cwd=None, env=None):
        self.background = _RootBackground()
        self.command = command
        self.origin = None
        self.process = subprocess.Popen(command, cwd=cwd, env=env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.PIPE, text=True)

    def __enter__(self):
        return self

    def __exit__(self, *_):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.background.close()

    def shows(self, title, picture, screenshot, timeout=90):
        """Waits until the one visible window titled title shows picture: a window that
        replaces another counts once the other has gone. Returns a list of what went wrong
        (empty when it was shown). The last look at the screen is left in screenshot, for a
        person to see."""
        width, height = (int(n) for n in _run("identify", "-format", "%w %h", picture).split())
        deadline = time.monotonic() + timeout
        seen = None
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                return [f"{self.command[-1]} ended with status {self.process.returncode} before "
                        f"showing {picture}: {self.process.stderr.read().strip()}"]
            windows = _visible_windows(title)
            if len(windows) == 1:
                x, y, window_width, window_height = _geometry(windows[0])
                region = (x, y, min(window_width, width), min(window_height, height))
                _run("import", "-window", "root", screenshot)
                different = _different_pixels(screenshot, region, picture)
                seen = (region, different)
                # A window just mapped may not be painted yet: look again until it is.
                if different <= MAX_DIFFERENT * region[2] * region[3]:
                    self.origin = (x, y)
                    return []
            elif windows:
                seen = len(windows)
            time.sleep(0.25)
        if seen is None:
            return [f"no visible window titled {title!r} within {timeout} s"]
        if isinstance(seen, int):
            return [f"{seen} visible windows titled {title!r} after {timeout} s, not one"]
        region, different = seen
        return [f"the window titled {title!r} at {region} differs from {picture} in {different} "
                f"of {region[2] * region[3]} pixels (see {screenshot})"]

    def click(self, x, y):
        """A left click with the real pointer at (x, y) in the window last shown."""
        _run("xdotool", "mousemove", str(self.origin[0] + x), str(self.origin[1] + y))
        _run("xdotool", "click", "1")

    def ends(self, timeout=30):
        """Waits for the program to end; returns what went wrong, if anything."""
        try:
            status = self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            return [f"{self.command[-1]} still runs {timeout} s after its last window closed"]
        if status != 0:
            return [f"{self.command[-1]} ended with status {status}: "
                    f"{self.process.stderr.read().strip()}"]
        return []


# Longer than the double-click time a desktop gives by default (Qt's 400 ms, Windows' 500 ms).
DOUBLE_CLICK_TIME = 0.6

# The centre of the close mark, in pixels from the top left of the main window and the About
# window.
CLOSE_MARK = area_centre_pixel("kCloseArea")
ABOUT_CLOSE_MARK = area_centre_pixel("kCloseArea", form="about")


def close_both_windows(command, resources, screenshots, cwd=None, env=None):
    """Runs a Velmora program as a person ends a session: its main window shows, a click on its
    close mark brings the About window in its place, a click on that one's close mark ends the
    program. Returns what went wrong; screenshots + "-main.png" and "-about.png" show the two
    windows as they were found."""
    with ProgramWindow(command, cwd=cwd, env=env) as program:
        steps = [lambda: program.shows("Form1", f"{resources}/main.bmp", f"{screenshots}-main.png"),
                 lambda: program.click(*CLOSE_MARK),
                 lambda: program.shows("Form1", f"{resources}/about.bmp",
                                       f"{screenshots}-about.png"),
                 # A person reads About before closing it: a click at once on the same place
                 # would be the second half of a double click, which the program leaves alone.
                 lambda: time.sleep(DOUBLE_CLICK_TIME),
                 lambda: program.click(*ABOUT_CLOSE_MARK),
                 program.ends]
        for step in steps:
            failures = step()
            if failures:
                return failures
    return []
