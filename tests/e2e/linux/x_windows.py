"""What the X server says of a program's windows, asked with xdotool and xwininfo: never what
the program itself believes."""
import subprocess


def window_place(pid, title):
    """The top-left corner the X server has for the program's visible window titled `title`,
    or None."""
    ids = subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(pid),
                          "--name", f"^{title}$"], capture_output=True, text=True).stdout.split()
    for window in ids:
        info = subprocess.run(["xwininfo", "-id", window], capture_output=True, text=True).stdout
        values = dict(line.strip().split(":", 1) for line in info.splitlines()
                      if line.strip().startswith("Absolute upper-left"))
        if values:
            return (int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"]))
    return None
