#!/usr/bin/python3
"""The Linux program as a screen reader meets it: through AT-SPI, read with pyatspi.

    screen_reader_test.py --velmora EXE --xdnd-drop EXE [--window-manager openbox|none]

Run inside a D-Bus session and an X server (tests/in_xvfb.sh dbus-run-session -- ...). It starts the
accessibility bus itself, then the program with a home of its own, and works it the way a
blind user would: reads the main window's tree, drops an image on it and reads the fields
again, presses Open and Close through their actions, and reads About.
"""
import argparse
import os
import subprocess
import sys
import tempfile
import time

import pyatspi
from gi.repository import GLib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from firmware_fields import FIELDS, write_image  # noqa: E402
from main_form_points import area_centre_pixel, area_pixels  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from x_windows import window_place  # noqa: E402

CAPTIONS = [name for name, _, _ in FIELDS]
# What the fixture holds in each field's window, in table order.
TEXTS = ["BOOT 2.01", "SR4200 V1.12", "CAS 3.4", "DEFDB 2019-06", ""]

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what, file=sys.stderr)
    return condition


def pump():
    context = GLib.MainContext.default()
    while context.iteration(False):
        pass


def wait_for(find, seconds=15):
    """Polls `find` until it returns something true, letting events arrive meanwhile."""
    deadline = time.monotonic() + seconds
    while True:
        pump()
        try:
            found = find()
        except Exception:  # an object that went away while it was read
            found = None
        if found or time.monotonic() > deadline:
            return found
        time.sleep(0.1)


def application(pid):
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def window_named(pid, name):
    app = application(pid)
    if not app:
        return None
    for window in app:
        if window is not None and window.name == name and window.childCount:
            return window
    return None


def children(window):
    return [child for child in window if child is not None]


def extents(accessible):
    box = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return (box.x, box.y, box.width, box.height)


def press(accessible):
    action = accessible.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    check(names == ["Press"], f"{accessible.name}: actions {names}")
    action.doAction(0)


def find_descendant(root, predicate):
    for child in children(root):
        if predicate(child):
            return child
        found = find_descendant(child, predicate)
        if found:
            return found
    return None


def check_main_at_start(pid, main):
    check(main.getRole() in (pyatspi.ROLE_FRAME, pyatspi.ROLE_WINDOW),
          f"main window role {main.getRoleName()}")
    # The reader is told where the window really is, before anything has touched it.
    left, top, _, _ = extents(main)
    on_screen = window_place(pid, "Form1")
    check((left, top) == on_screen, f"the screen reader has the window at {(left, top)}, "
          f"the X server at {on_screen}")
    # And it is the active window, as a program the user has just started.
    check(wait_for(lambda: main.getState().contains(pyatspi.STATE_ACTIVE), seconds=5),
          "the main window is not active at the start")
    names = [child.name for child in children(main)]
    check(names == ["Firmware image: --", "Open"] + [f"{c}: empty" for c in CAPTIONS] +
          ["Close"], f"main window children {names}")
    roles = [child.getRole() for child in children(main)]
    check(roles == [pyatspi.ROLE_LABEL, pyatspi.ROLE_PUSH_BUTTON] +
          [pyatspi.ROLE_LABEL] * len(FIELDS) + [pyatspi.ROLE_PUSH_BUTTON],
          f"main window child roles {roles}")
    # The buttons lie where the picture draws Open and the close mark, and a hit test there
    # finds them.
    left, top, _, _ = extents(main)
    open_button, close_button = children(main)[1], children(main)[7]
    for button, area in [(open_button, "kOpenArea"), (close_button, "kCloseArea")]:
        x, y, width, height = area_pixels(area)
        check(extents(button) == (left + x, top + y, width, height),
              f"{button.name} at {extents(button)}, window at {(left, top)}")
    x, y = area_centre_pixel("kOpenArea")
    hit = main.queryComponent().getAccessibleAtPoint(left + x, top + y, pyatspi.DESKTOP_COORDS)
    check(hit is not None and hit.name == "Open", f"hit test on Open found {hit and hit.name}")
    # Nothing takes the keyboard focus.
    for child in children(main):
        check(not child.getState().contains(pyatspi.STATE_FOCUSABLE), f"{child.name} focusable")


def check_drop(main, xdnd_drop, image, renamed):
    # Dropped where the screen reader has the window, which is where it really is.
    left, top, width, height = extents(main)
    result = subprocess.run([xdnd_drop, str(left + width // 2), str(top + height - 30),
                             "file://" + image], capture_output=True, text=True, timeout=30)
    check(result.returncode == 0, f"drop: {result.stdout.strip()} {result.stderr.strip()}")
    expected = [f"Firmware image: {os.path.basename(image)}", "Open"] + [
        f"{caption}: {text or 'empty'}" for caption, text in zip(CAPTIONS, TEXTS)
    ] + ["Close"]
    shown = wait_for(lambda: [c.name for c in children(main)] == expected)
    check(shown, f"after the drop: {[c.name for c in children(main)]}")
    # The reader was told, field by field; Userdb stayed empty and so kept its name.
    wait_for(lambda: len(renamed) >= 5, seconds=5)
    check(sorted(set(renamed)) == sorted(expected[0:1] + expected[2:6]),
          f"name changes announced: {renamed}")


def check_open_dialog(pid, main):
    press(children(main)[1])
    dialog = wait_for(lambda: window_named(pid, "Open File"))
    if not check(dialog, "Open's action opened no dialog \"Open File\""):
        return
    # Under the modal dialog Open is unavailable, and a second press opens nothing more.
    open_button = children(main)[1]
    check(not open_button.getState().contains(pyatspi.STATE_ENABLED),
          "Open enabled under the dialog")
    open_button.queryAction().doAction(0)
    time.sleep(1)
    dialogs = [w for w in application(pid) if w is not None and w.name == "Open File"]
    check(len(dialogs) == 1, f"{len(dialogs)} dialogs after a press under the dialog")
    cancel = find_descendant(dialog, lambda a: a.getRole() == pyatspi.ROLE_PUSH_BUTTON and
                             a.name.replace("&", "") == "Cancel")
    if check(cancel, "the dialog has no Cancel button"):
        cancel.queryAction().doAction(0)
    check(wait_for(lambda: not window_named(pid, "Open File")), "the dialog stayed open")
    check(wait_for(lambda: main.getState().contains(pyatspi.STATE_ACTIVE), seconds=5),
          "the main window did not get the focus back from the dialog")


def check_close_and_about(pid, main, process):
    press(children(main)[7])
    about = wait_for(lambda: window_named(pid, "About Velmora"))
    if not check(about, "Close's action showed no window \"About Velmora\""):
        return
    check(about.getRole() == pyatspi.ROLE_DIALOG, f"About's role {about.getRoleName()}")
    check(wait_for(lambda: about.getState().contains(pyatspi.STATE_ACTIVE), seconds=5),
          "About is not active when it appears")
    check("shows the identification texts of STARSAT 4200 and 4000 firmware images"
          in about.description, f"About's description {about.description!r}")
    check([c.name for c in children(about)] == ["Close"],
          f"About's children {[c.name for c in children(about)]}")
    check(wait_for(lambda: not window_named(pid, "Velmora")), "the main window stayed")
    press(children(about)[0])
    try:
        check(process.wait(timeout=15) == 0, f"exit status {process.returncode}")
    except subprocess.TimeoutExpired:
        check(False, "About's Close left the program running")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--velmora", required=True)
    parser.add_argument("--xdnd-drop", required=True)
    parser.add_argument("--window-manager", default="none", choices=["openbox", "none"])
    args = parser.parse_args()

    started = []
    with tempfile.TemporaryDirectory() as home:
        # The program's own dialog, as a user asks for it: its tree is what this suite reads,
        # and the session bus could reach the desktop's chooser, where one is installed.
        environment = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                           QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb",
                           VELMORA_FILE_DIALOG="own")
        try:
            started.append(subprocess.Popen(["/usr/libexec/at-spi-bus-launcher",
                                             "--launch-immediately"]))
            if args.window_manager == "openbox":
                started.append(subprocess.Popen(["openbox"], env=environment))
            time.sleep(1)
            image = os.path.join(home, "SR4200_V1.12.Bin")
            write_image(image, TEXTS)
            velmora = subprocess.Popen([args.velmora], env=environment)
            started.append(velmora)

            main_window = wait_for(lambda: window_named(velmora.pid, "Velmora"), seconds=30)
            if not check(main_window, "no window \"Velmora\" on the accessibility bus"):
                return 1
            check_main_at_start(velmora.pid, main_window)

            renamed = []

            def listener(event):
                # The drawn labels announce their own texts too; the screen reader's objects are the
                # window's children.
                if event.source.getIndexInParent() >= 0:
                    renamed.append(event.source.name)

            pyatspi.Registry.registerEventListener(listener,
                                                   "object:property-change:accessible-name")
            check_drop(main_window, args.xdnd_drop, image, renamed)
            pyatspi.Registry.deregisterEventListener(listener,
                                                     "object:property-change:accessible-name")

            check_open_dialog(velmora.pid, main_window)
            check_close_and_about(velmora.pid, main_window, velmora)
        finally:
            for process in reversed(started):
                if process.poll() is None:
                    process.terminate()
                    process.wait()
    if not failures:
        print("screen reader checks passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
