"""A program started on the X display in DISPLAY and used through its window as a person does:
the window is found by its title, what it shows is read back from the screen and compared with
the artwork it should show, and it is clicked with the real pointer."""
import subprocess
import time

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


class ProgramWindow:
    """Owns the started program: leaving the with-block ends it if it is still running."""

    def __init__(self, command, cwd=None, env=None):
        self.command = command
        self.window = None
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

    def shows(self, title, picture, screenshot, timeout=90):
        """Waits until a visible window titled title shows picture. Returns a list of what went wrong (empty when it was shown). The last look at
        the screen is left in screenshot, for a person to see."""
        width, height = (int(n) for n in _run("identify", "-format", "%w %h", picture).split())
        deadline = time.monotonic() + timeout
        seen = None
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                return [f"{self.command[-1]} ended with status {self.process.returncode} before "
                        f"showing {picture}: {self.process.stderr.read().strip()}"]
            for window in _visible_windows(title):
                x, y, window_width, window_height = _geometry(window)
                region = (x, y, min(window_width, width), min(window_height, height))
                _run("import", "-window", "root", screenshot)
                different = _different_pixels(screenshot, region, picture)
                seen = (region, different)
                # A window just mapped may not be painted yet: look again until it is.
                if different <= MAX_DIFFERENT * region[2] * region[3]:
                    self.window, self.origin = window, (x, y)
                    return []
            time.sleep(0.25)
        if seen is None:
            return [f"no visible window titled {title!r} within {timeout} s"]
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


# The centre of the close mark, in pixels from the top left of either window.
CLOSE_MARK = (416, 14)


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
                 lambda: program.click(*CLOSE_MARK),
                 program.ends]
        for step in steps:
            failures = step()
            if failures:
                return failures
    return []
