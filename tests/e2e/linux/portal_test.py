#!/usr/bin/python3
"""The Linux program with the desktop's own file chooser: xdg-desktop-portal and its GTK back end
on a session bus of the suite's own, started by D-Bus activation as a GNOME session starts them,
under openbox.

    portal_test.py --velmora EXE --xdnd-drop EXE

Run on an X server of its own (tests/in_xvfb.sh). It works the program as a person does: Open
shows GTK's chooser over the main window; a full path typed in its location entry (Ctrl+L)
opens the image; a file whose name is no UTF-8, picked in the chooser's list, opens and is
stored byte for byte; a cancel changes nothing; and with the portal stopped the program's own
dialog comes instead. What the main window shows is read through AT-SPI.
"""
import argparse
import configparser
import glob
import os
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from firmware_fields import FIELDS, write_image  # noqa: E402
from main_form_points import area_centre_pixel  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from orca_session import remove_session_folder  # noqa: E402
from x_windows import window_place  # noqa: E402

CAPTIONS = [name for name, _, _ in FIELDS]
TEXTS = ["BOOT 2.01", "SR4200 V1.12", "CAS 3.4", "DEFDB 2019-06", ""]
OTHER = ["BOOT 1.00", "SR4200 V0.90", "CAS 1.0", "DEFDB 2010-01", ""]

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what, file=sys.stderr, flush=True)
    return condition


def gnome_desktop_names():
    """XDG_CURRENT_DESKTOP as GNOME's display manager sets it: the DesktopNames of GNOME's session
    file where one is installed, else what those files say (Debian 12's gnome-session: GNOME)."""
    for path in sorted(glob.glob("/usr/share/xsessions/gnome*.desktop")):
        session = configparser.ConfigParser(interpolation=None)
        session.read(path)
        names = session.get("Desktop Entry", "DesktopNames", fallback="")
        if names:
            return names.rstrip(";").replace(";", ":")
    return "GNOME"


def key(*names):
    subprocess.run(["xdotool", "key", "--delay", "80", *names], check=True)


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "30", text], check=True)


def wait_for(find, seconds=15):
    deadline = time.monotonic() + seconds
    while True:
        try:
            found = find()
        except Exception:  # a window or object that went while it was read
            found = None
        if found or time.monotonic() > deadline:
            return found
        time.sleep(0.1)


def x_windows(*criteria):
    return subprocess.run(["xdotool", "search", "--all", "--onlyvisible", *criteria],
                          capture_output=True, text=True).stdout.split()


def choosers():
    """The portal's GTK choosers on the screen, titled "Open File"."""
    return [window for window in x_windows("--name", "^Open File$")
            if '"xdg-desktop-portal-gtk"' in x_property(window, "WM_CLASS")]


def chooser():
    found = choosers()
    return found[0] if found else None


def own_dialog(pid):
    found = x_windows("--pid", str(pid), "--name", "^Open File$")
    return found[0] if found else None


def x_property(window, name):
    return subprocess.run(["xprop", "-id", str(window), name], capture_output=True,
                          text=True).stdout


def active_window():
    out = subprocess.run(["xprop", "-root", "_NET_ACTIVE_WINDOW"], capture_output=True,
                         text=True).stdout
    return int(out.rsplit("#", 1)[-1].strip(), 16) if "#" in out else None


class Session:
    """The suite's desktop: a session bus whose activated services get the session's
    environment, as a display manager's session hands them, openbox and the accessibility bus."""

    def __init__(self, scratch):
        self.scratch = scratch
        self.home = os.path.join(scratch, "home")
        runtime = os.path.join(scratch, "runtime")
        os.makedirs(self.home)
        os.makedirs(runtime, mode=0o700)
        self.environment = {
            "PATH": "/usr/local/bin:/usr/bin:/bin",
            "DISPLAY": os.environ["DISPLAY"],
            "HOME": self.home,
            "XDG_RUNTIME_DIR": runtime,
            "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
            "XDG_DATA_HOME": os.path.join(self.home, ".local/share"),
            "XDG_CACHE_HOME": os.path.join(self.home, ".cache"),
            "XDG_CURRENT_DESKTOP": gnome_desktop_names(),
            "XDG_SESSION_TYPE": "x11",
            "LANG": "C.UTF-8",
            "DBUS_SESSION_BUS_ADDRESS": "unix:path=" + os.path.join(scratch, "bus"),
        }
        self.started = []

    def start(self, command, **kwargs):
        kwargs.setdefault("env", self.environment)
        process = subprocess.Popen(command, **kwargs)
        self.started.append(process)
        return process

    def up(self):
        bus = os.path.join(self.scratch, "bus")
        self.start(["dbus-daemon", "--session", "--nofork", "--address=unix:path=" + bus],
                   stderr=subprocess.DEVNULL)
        wait_for(lambda: os.path.exists(bus), 10)
        self.start(["openbox", "--sm-disable"], stderr=subprocess.DEVNULL)
        self.start(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"])
        time.sleep(1)

    def portal_process(self):
        """The process that owns org.freedesktop.portal.Desktop on the bus, if any."""
        out = subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
             "/org/freedesktop/DBus", "org.freedesktop.DBus.GetConnectionUnixProcessID",
             "string:org.freedesktop.portal.Desktop"],
            env=self.environment, capture_output=True, text=True).stdout
        return int(out.split()[-1]) if "uint32" in out else None

    def down(self):
        for process in reversed(self.started):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    process.kill()


def run(args, session):
    os.environ.update(session.environment)
    import pyatspi  # on the session's bus

    def application(pid):
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.get_process_id() == pid:
                return app
        return None

    def texts(pid):
        """The main window's children as a reader has them: the name, then each field."""
        app = application(pid)
        for window in app or []:
            if window is not None and window.name == "Velmora":
                return [child.name for child in window if child is not None]
        return None

    def shown(name, fields):
        return [f"Firmware image: {name}", "Open"] + [
            f"{caption}: {text or 'empty'}" for caption, text in zip(CAPTIONS, fields)] + ["Close"]

    def find(root, predicate, depth=0):
        if root is None or depth > 30:
            return None
        for child in root:
            if child is None:
                continue
            if predicate(child):
                return child
            found = find(child, predicate, depth + 1)
            if found:
                return found
        return None

    firmware = os.path.join(session.home, "firmware")
    os.makedirs(firmware)
    image = os.path.join(firmware, "SR4200_V1.12.Bin")
    write_image(image, TEXTS)
    odd_folder = os.path.join(session.home, "odd")
    os.makedirs(odd_folder)
    odd = os.fsencode(odd_folder) + b"/caf\xe9.Bin"
    write_image(os.fsdecode(odd), OTHER)
    ini = os.path.join(session.home, ".config/Velmora/Velmora.ini")
    os.makedirs(os.path.dirname(ini))
    with open(ini, "w") as settings:
        settings.write(f"[Path]\nopenfile={firmware}/old.Bin\n")

    # What goes to the portal, heard on the bus itself.
    monitor_out = open(os.path.join(session.scratch, "monitor.txt"), "w")
    session.start(["dbus-monitor", "--session",
                   "interface='org.freedesktop.portal.FileChooser',member='OpenFile'"],
                  stdout=monitor_out)
    environment = dict(session.environment, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                       QT_QPA_PLATFORM="xcb")
    velmora = session.start([args.velmora], env=environment)
    main = wait_for(lambda: window_place(velmora.pid, "Form1"), 20)
    if not check(main, "the main window never showed"):
        return
    main_id = int(x_windows("--pid", str(velmora.pid), "--name", "^Form1$")[0])
    x, y = area_centre_pixel("kOpenArea")

    def click_open():
        subprocess.run(["xdotool", "mousemove", str(main[0] + x), str(main[1] + y), "click", "1"],
                       check=True)

    # Open: GTK's chooser, titled "Open File", over the main window.
    click_open()
    window = wait_for(chooser, 20)
    check(window, "Open showed no chooser of the portal")
    if window:
        transient = x_property(window, "WM_TRANSIENT_FOR")
        check(f"0x{main_id:x}" in transient, f"the chooser is not over the main window: {transient}")
        # Its location entry, a full path and Return.
        wait_for(lambda: active_window() == int(window), 5)
        key("ctrl+l")
        time.sleep(0.5)
        type_text(image)
        time.sleep(0.5)
        subprocess.run(["import", "-window", "root", os.path.join(args.shots, "portal-chooser.png")])
        key("Return")
    check(wait_for(lambda: texts(velmora.pid) == shown("SR4200_V1.12.Bin", TEXTS), 15),
          f"after the chooser: {texts(velmora.pid)}")
    check(wait_for(lambda: active_window() == main_id, 5),
          "the main window did not get the focus back from the chooser")
    with open(ini) as settings:
        stored = settings.read()
    check(f"openfile={image}\n" in stored, f"stored: {stored!r}")
    monitor_out.flush()
    with open(monitor_out.name, errors="replace") as heard:
        call = heard.read()
    check(f'array of bytes "{firmware}" + \\0' in call,
          "the remembered folder did not go to the portal as its bytes")

    # A cancel (Escape) leaves everything as it was.
    with open(ini, "rb") as settings:
        before = settings.read()
    click_open()
    window = wait_for(chooser, 20)
    check(window, "the second Open showed no chooser")
    if window:
        wait_for(lambda: active_window() == int(window), 5)
        key("Escape")
        check(wait_for(lambda: not chooser(), 10), "Escape left the chooser up")
    time.sleep(1)
    check(texts(velmora.pid) == shown("SR4200_V1.12.Bin", TEXTS), "a cancel changed the texts")
    with open(ini, "rb") as settings:
        check(settings.read() == before, "a cancel changed the settings")
    check(wait_for(lambda: active_window() == main_id, 5),
          "the main window did not get the focus back after a cancel")

    # A name that is no UTF-8, picked in the chooser's list: the chooser shows it with its
    # bytes replaced and " (invalid encoding)", which no ".Bin" filter matches, so the user
    # lists all files.
    click_open()
    window = wait_for(chooser, 20)
    check(window, "the third Open showed no chooser")
    if window:
        wait_for(lambda: active_window() == int(window), 5)
        key("ctrl+l")
        time.sleep(0.5)
        type_text(odd_folder + "/")
        # Once the entry's completion has settled, as a person waits to see it.
        time.sleep(1)
        key("Return")
        gtk = wait_for(lambda: next((a for a in pyatspi.Registry.getDesktop(0)
                                     if a is not None and a.name == "xdg-desktop-portal-gtk"),
                                    None))
        types = find(gtk, lambda a: a.getRole() == pyatspi.ROLE_COMBO_BOX)
        if check(types, "the chooser has no list of types"):
            types.querySelection().selectChild(1)
            check(wait_for(lambda: types.name.startswith("All Files"), 5),
                  f"the chooser's type is {types.name!r}")
        files = find(gtk, lambda a: a.getRole() == pyatspi.ROLE_TABLE and a.name == "Files")
        # In the folder, not among the recent files: no "Location" column.
        check(wait_for(lambda: files and not any(
            c is not None and c.getRole() == pyatspi.ROLE_TABLE_COLUMN_HEADER and
            c.name == "Location" for c in files), 10), "the chooser did not enter the folder")
        # The folder holds the one file: the first row.
        def first_row():
            if not files or files.queryTable().nRows < 1:
                return None
            box = files.queryTable().getAccessibleAt(0, 0).queryComponent().getExtents(
                pyatspi.DESKTOP_COORDS)
            return box if box.width > 0 and box.height > 0 else None

        box = wait_for(first_row, 10)
        if check(box, "the chooser lists nothing in the folder"):
            time.sleep(0.5)
            subprocess.run(["xdotool", "mousemove", str(box.x + box.width // 2),
                            str(box.y + box.height // 2), "click", "1"], check=True)
            time.sleep(0.5)
            subprocess.run(["import", "-window", "root",
                            os.path.join(args.shots, "portal-odd-name.png")])
            key("Return")
        else:
            key("Escape")
    check(wait_for(lambda: texts(velmora.pid) == shown("caf\ufffd.Bin", OTHER), 15),
          f"after picking the name that is no UTF-8: {texts(velmora.pid)}")
    with open(ini, "rb") as settings:
        stored = settings.read()
    check(b"openfile=" in stored, "nothing stored")
    # Qt keeps a value that is no UTF-8 as @ByteArray(...), each such byte written \\xNN.
    check(b"openfile=@ByteArray(" + odd.replace(b"\xe9", b"\\xe9") + b")\n" in stored,
          f"stored: {stored!r}")

    # The portal stopped mid-session: it holds its name and answers nothing; the program's own
    # dialog comes instead.
    portal = session.portal_process()
    check(portal, "no portal on the bus")
    if portal:
        os.kill(portal, signal.SIGSTOP)
        try:
            began = time.monotonic()
            click_open()
            dialog = wait_for(lambda: own_dialog(velmora.pid), 20)
            check(dialog, "with the portal stopped, Open showed no dialog")
            print(f"the program's own dialog after {time.monotonic() - began:.1f} s", flush=True)
            if dialog:
                subprocess.run(["import", "-window", "root",
                                os.path.join(args.shots, "portal-stopped.png")])
                key("Escape")
                check(wait_for(lambda: not own_dialog(velmora.pid), 10), "Escape left it up")
            # Not asked again in this run: the next Open is at once the program's own.
            began = time.monotonic()
            click_open()
            dialog = wait_for(lambda: own_dialog(velmora.pid), 20)
            check(dialog and time.monotonic() - began < 3,
                  "the next Open waited on the stopped portal again")
            if dialog:
                key("Escape")
                wait_for(lambda: not own_dialog(velmora.pid), 10)
        finally:
            os.kill(portal, signal.SIGCONT)
    check(not chooser(), "a chooser came up after the portal woke")
    velmora.terminate()
    velmora.wait(timeout=10)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--velmora", required=True)
    parser.add_argument("--xdnd-drop", required=True)
    parser.add_argument("--shots", default=None, help="where the screenshots go")
    args = parser.parse_args()
    args.velmora = os.path.abspath(args.velmora)
    scratch = tempfile.mkdtemp(prefix="velmora-portal-")
    if args.shots:
        os.makedirs(args.shots, exist_ok=True)
    args.shots = args.shots or scratch
    session = Session(scratch)
    try:
        session.up()
        run(args, session)
    finally:
        session.down()
        if args.shots != scratch:
            remove_session_folder(scratch)
    if not failures:
        print("portal checks passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
