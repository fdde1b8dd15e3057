"""Starts a program on the X display in DISPLAY and waits until its window is on screen showing
the artwork it should: the window is found by its title, the screen is read back, and the
window's pixels are compared with the background picture."""
import subprocess
import time

# Pixels whose colour is within FUZZ of the picture's count as the same; up to MAX_DIFFERENT of
# the window may differ (its labels' texts are drawn over the picture).
FUZZ = "5%"
MAX_DIFFERENT = 0.02


def _visible_window(title):
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"],
                           capture_output=True, text=True)
    ids = found.stdout.split()
    return ids[0] if ids else None


def _geometry(window):
    shell = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window], check=True,
                           capture_output=True, text=True).stdout
    values = dict(line.split("=", 1) for line in shell.split())
    return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])


def _picture_size(picture):
    size = subprocess.run(["identify", "-format", "%w %h", picture], check=True,
                          capture_output=True, text=True).stdout.split()
    return int(size[0]), int(size[1])


def _different_pixels(screenshot, region, picture):
    x, y, width, height = region
    compared = subprocess.run(
        ["compare", "-metric", "AE", "-fuzz", FUZZ, f"{screenshot}[{width}x{height}+{x}+{y}]",
         f"{picture}[{width}x{height}+0+0]", "null:"], capture_output=True, text=True)
    if compared.returncode > 1:
        raise RuntimeError(f"compare failed: {compared.stderr.strip()}")
    return int(float(compared.stderr.split()[0]))


def shows_artwork(command, title, picture, screenshot, cwd=None, env=None, timeout=90):
    """Runs command until a visible window titled title shows picture, and returns a list of
    what went wrong (empty when the window was shown). The last look at the screen is left in
    screenshot, for a person to see. The program is ended before this returns."""
    picture_width, picture_height = _picture_size(picture)
    program = subprocess.Popen(command, cwd=cwd, env=env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE, text=True)
    deadline = time.monotonic() + timeout
    seen = None
    try:
        while time.monotonic() < deadline:
            if program.poll() is not None:
                return [f"{command[-1]} ended with status {program.returncode} before showing "
                        f"its window: {program.stderr.read().strip()}"]
            window = _visible_window(title)
            if window:
                x, y, width, height = _geometry(window)
                region = (x, y, min(width, picture_width), min(height, picture_height))
                subprocess.run(["import", "-window", "root", screenshot], check=True)
                different = _different_pixels(screenshot, region, picture)
                seen = (region, different)
                # A window just mapped may not be painted yet: look again until it is.
                if different <= MAX_DIFFERENT * region[2] * region[3]:
                    return []
            time.sleep(0.25)
        if seen is None:
            return [f"no visible window titled {title!r} within {timeout} s"]
        region, different = seen
        return [f"window titled {title!r} at {region} differs from {picture} in {different} of "
                f"{region[2] * region[3]} pixels (see {screenshot})"]
    finally:
        program.terminate()
        try:
            program.wait(timeout=10)
        except subprocess.TimeoutExpired:
            program.kill()
            program.wait()
