#!/usr/bin/python3
"""The Linux program with a real screen reader: Orca 43 under openbox, driven by its own keys.

    orca_test.py --velmora EXE --xdnd-drop EXE

Run on an X server of its own (tests/in_xvfb.sh). It starts a session of its own (see
orca_session.py), then Orca, then the program, and works the program as a blind user does:
listens to what is said at the start, asks where am I, reads the window line by line in flat
review, clicks Open with Orca's click and cancels the dialog, walks the program's own Open
dialog with Tab and Shift+Tab and enters a folder by its name, drops an image and listens,
clicks the close mark and hears About, and clicks About's Close; then, started again where the
session bus has the desktop's chooser, has Orca read the portal's GTK chooser, opens an image
there and hears the focus come back. Every text Orca says is printed, step by step.
"""
import argparse
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
from firmware_fields import FIELDS, write_image  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import orca_session  # noqa: E402
from x_windows import window_place  # noqa: E402

CAPTIONS = [name for name, _, _ in FIELDS]
# What the dropped image holds in each field's window, in table order.
TEXTS = ["BOOT 2.01", "SR4200 V1.12", "CAS 3.4", "DEFDB 2019-06", ""]
ABOUT = "shows the identification texts of STARSAT 4200 and 4000 firmware images"

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what, file=sys.stderr, flush=True)
    return condition


def key(name):
    subprocess.run(["xdotool", "key", name], check=True)


def said(lines, text):
    return any(text in line for line in lines)


def saying(text):
    return lambda lines: said(lines, text)


def step(speech, what, **wait):
    lines = speech.new_lines(**wait)
    print(f"--- {what}", flush=True)
    for line in lines:
        print(f"    {line}", flush=True)
    return lines


def review_until(speech, move, wanted, tries=12, already=()):
    """Moves the flat-review position with `move` until Orca says `wanted`, unless it has just
    said it (`already`)."""
    if said(already, wanted):
        return True
    for _ in range(tries):
        key(move)
        lines = speech.new_lines(settle=0.8, seconds=4)
        print(f"--- {move}: {lines}", flush=True)
        if said(lines, wanted):
            return True
    return False


def dropped_for_key_grab(orca_log, window):
    """Whether Orca's log shows the activation of `window` dropped as a side effect of a key
    grab."""
    try:
        with open(orca_log, encoding="utf-8", errors="replace") as log:
            text = log.read()
    except OSError:
        return False
    at = text.find(f"OBJECT EVENT: window:activate (0, 0, {window})")
    end = text.find("PROCESS OBJECT EVENT window:activate ^", at)
    return at >= 0 and "Ignoring event. Likely from key grab" in text[at:end]


def orca_click(speech):
    """Orca's click on the reviewed item: the pointer routed there first (Orca+KP_Divide), as
    Orca's own click, finding the pointer not yet moved when it looks, clicks a second time."""
    key("Insert+KP_Divide")
    step(speech, "the pointer to the item (Insert+KP_Divide)", settle=0.8, seconds=3)
    key("KP_Divide")


def flat_review_on(speech):
    key("KP_Subtract")
    lines = step(speech, "flat review (KP_Subtract)")
    if said(lines, "Leaving flat review"):
        key("KP_Subtract")
        lines = step(speech, "flat review again (KP_Subtract)")
    return lines


def click_open(speech):
    """Orca's click on Open, found by flat review: up to the top line (the close mark), the line
    below it, along it to Open."""
    lines = flat_review_on(speech)
    review_until(speech, "KP_Home", "Close", already=lines[-1:])
    key("KP_Page_Up")
    step(speech, "next line (KP_9)", settle=0.8)
    found = review_until(speech, "KP_Right", "Open")
    check(found, "flat review did not reach Open")
    orca_click(speech)


def walk_own_dialog(speech, home):
    """The program's own Open dialog as Orca walks it with Tab and Shift+Tab: each box with its
    value, the list with the row that has the focus, the places, the labelled buttons, and a
    folder typed in the name box and entered, announced by its name."""
    os.makedirs(os.path.join(home, "firmware"), exist_ok=True)
    write_image(os.path.join(home, "firmware", "inner.Bin"), TEXTS)
    click_open(speech)
    lines = step(speech, "Orca's click on Open, the dialog (KP_Divide)", seconds=30,
                 until=saying("File name"))
    check(said(lines, "File name"), "the dialog's name box was not said")
    expected = [
        ("shift+Tab", "the list", ["Files tree", "firmware"]),
        ("shift+Tab", "the places", ["Places", "Home"]),
        ("shift+Tab", "the button above", ["Parent Folder push button"]),
        ("shift+Tab", "the folder shown", ["Look in: combo box", home]),
        ("Tab", "the button above again", ["Parent Folder push button"]),
        ("Tab", "the places again", ["Places"]),
        ("Tab", "the list again", ["Files tree", "firmware"]),
        ("Down", "the next row", ["SR4200_V1.12.Bin"]),
        ("Tab", "the name box", ["File name"]),
        ("Tab", "the type", ["Files of type: combo box", "Firmware (*.Bin)"]),
        ("Tab", "Open", ["Open push button"]),
        ("Tab", "Cancel", ["Cancel push button"]),
    ]
    for name, what, words in expected:
        key(name)
        lines = step(speech, f"{what} ({name})", settle=1.0, seconds=8,
                     until=lambda lines, words=words: all(said(lines, w) for w in words))
        for word in words:
            check(said(lines, word), f"{what}: Orca did not say {word!r}")
    # Back to the name box, a folder's name and Return: the folder entered, said by its name.
    for name in ("shift+Tab", "shift+Tab", "shift+Tab", "ctrl+a"):
        key(name)
    step(speech, "back to the name box (Shift+Tab)", settle=1.0, seconds=8)
    subprocess.run(["xdotool", "type", "--delay", "80", "firmware"], check=True)
    step(speech, "a folder's name typed", settle=1.0, seconds=8)
    key("Return")
    lines = step(speech, "the folder entered (Return)", seconds=10, until=saying("firmware"))
    check(said(lines, "notification firmware"), "the folder entered was not announced")
    key("shift+Tab")
    lines = step(speech, "the list of the folder entered (Shift+Tab)", settle=1.0, seconds=8,
                 until=saying("inner.Bin"))
    check(said(lines, "inner.Bin"), "the list of the folder entered did not say its first row")
    key("Escape")
    step(speech, "the dialog cancelled (Escape)")
    key("KP_Enter")
    lines = step(speech, "where am I after the walk (KP_Enter)")
    check(said(lines, "Velmora"), "the main window did not have the focus after the walk")


def read_portal_chooser(speech, args, environment, image):
    """A start where the desktop's chooser comes through the portal (the session bus activates
    xdg-desktop-portal and its GTK back end): Orca reads GTK's chooser, a full path typed in its
    location entry opens the image and its texts are said, and the window has the focus
    again; a second chooser cancelled with Escape gives it back too."""
    velmora = subprocess.Popen([args.velmora], env=environment)
    try:
        lines = step(speech, "the program starts again, with the portal", seconds=20,
                     until=saying("Velmora"))
        check(said(lines, "Velmora"), "the second start was not announced")
        click_open(speech)
        # Orca says the chooser's title or, where it took the chooser's activation for a side
        # effect of its own key, what has the focus there: GTK's list of files.
        in_chooser = ["Open File", "table with"]
        lines = step(speech, "Orca's click on Open: the desktop's chooser (KP_Divide)",
                     seconds=30, until=lambda lines: any(said(lines, t) for t in in_chooser))
        check(any(said(lines, t) for t in in_chooser), "Orca did not read the portal's chooser")
        key("ctrl+l")
        lines = step(speech, "the chooser's location entry (Ctrl+L)", settle=1.0, seconds=8)
        check(lines, "Orca said nothing of the chooser's location entry")
        subprocess.run(["xdotool", "type", "--delay", "40", image], check=True)
        step(speech, "a full path typed", settle=1.0, seconds=10)
        key("Return")
        lines = step(speech, "the image chosen in the chooser (Return)", seconds=20,
                     until=saying("Userdb"))
        for caption, text in zip(CAPTIONS, TEXTS):
            if text:
                check(said(lines, f"{caption}: {text}"),
                      f"after the chooser, {caption}'s text was not said")
        key("KP_Enter")
        lines = step(speech, "where am I after the chooser (KP_Enter)")
        check(said(lines, "Velmora"), "the main window did not have the focus after the chooser")
        click_open(speech)
        lines = step(speech, "Orca's click on Open: the chooser again (KP_Divide)", seconds=30,
                     until=lambda lines: any(said(lines, t) for t in in_chooser))
        check(any(said(lines, t) for t in in_chooser), "Orca did not read the second chooser")
        key("Escape")
        lines = step(speech, "the chooser cancelled (Escape)")
        key("KP_Enter")
        lines += step(speech, "where am I after the cancelled chooser (KP_Enter)", seconds=8)
        check(said(lines, "Velmora"), "the main window did not have the focus after a cancel")
    finally:
        velmora.terminate()
        velmora.wait(timeout=10)


def run(args):
    scratch = os.environ["VELMORA_ORCA_SESSION"]
    spoken = os.path.join(scratch, "spoken.txt")
    orca_session.write_speech_capture(spoken)
    speech = orca_session.Speech(spoken)
    home = os.environ["HOME"]
    started = []
    about_unheard = False
    orca_log = os.path.join(scratch, "orca-debug.txt")
    try:
        started.append(subprocess.Popen(["/usr/libexec/at-spi-bus-launcher",
                                         "--launch-immediately"]))
        started.append(subprocess.Popen(["openbox", "--sm-disable"]))
        time.sleep(1)
        # Its debug log tells why it stayed silent, where it does.
        started.append(subprocess.Popen(["orca", "--debug-file", orca_log], stdout=subprocess.DEVNULL,
                                        stderr=open(os.path.join(scratch, "orca.err"), "w")))
        lines = step(speech, "Orca starts", seconds=30)
        check(lines, "Orca said nothing at its start")

        image = os.path.join(home, "SR4200_V1.12.Bin")
        write_image(image, TEXTS)
        # The program's own dialog, as a user asks for it, for the steps that walk it; the
        # desktop's chooser has steps of its own, in a second start.
        environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                           QT_QPA_PLATFORM="xcb", VELMORA_FILE_DIALOG="own")
        velmora = subprocess.Popen([args.velmora], env=environment)
        started.append(velmora)
        lines = step(speech, "the program starts", seconds=20, until=saying("Velmora"))
        check(said(lines, "Velmora"), "the main window was not announced at the start")

        key("KP_Enter")
        lines = step(speech, "where am I (KP_Enter)")
        check(said(lines, "Velmora"), "where am I did not name the window")

        review = flat_review_on(speech)
        for _ in range(7):
            key("KP_Page_Up")
            review += step(speech, "next line (KP_9)", settle=0.8, seconds=4)
        for _ in range(7):
            key("KP_Home")
            review += step(speech, "previous line (KP_7)", settle=0.8, seconds=4)
        expected = ["Close", "Firmware image: -- Open"] + [f"{c}: empty" for c in CAPTIONS]
        for text in expected:
            check(said(review, text), f"flat review never said {text!r}")

        # Orca's click on Open: along the line below the close mark to Open, and KP_Divide.
        key("KP_Page_Up")
        step(speech, "next line (KP_9)", settle=0.8)
        found = review_until(speech, "KP_Right", "Open")
        check(found, "flat review did not reach Open")
        orca_click(speech)
        in_dialog = ["Open File", "Files tree", "File name"]
        lines = step(speech, "Orca's click on Open (KP_Divide)", seconds=30,
                     until=lambda lines: any(said(lines, text) for text in in_dialog))
        # Orca says the dialog's title, or, where it took the dialog's activation for a side
        # effect of its own key, the control inside the dialog that has the focus.
        check(any(said(lines, text) for text in in_dialog),
              "the Open File dialog was not announced")
        key("Escape")
        step(speech, "the dialog cancelled (Escape)")
        key("KP_Enter")
        lines = step(speech, "where am I after the dialog (KP_Enter)")
        check(said(lines, "Velmora"), "Orca's keys are dead after the dialog")

        walk_own_dialog(speech, home)

        # The drop, where the X server has the window.
        place = window_place(velmora.pid, "Form1")
        check(place, "no main window on the X server")
        if place:
            result = subprocess.run([args.xdnd_drop, str(place[0] + 200), str(place[1] + 200),
                                     "file://" + image], capture_output=True, text=True,
                                    timeout=30)
            check(result.returncode == 0, f"drop: {result.stdout} {result.stderr}")
        lines = step(speech, "a drop of an image", seconds=20, until=saying("Userdb"))
        check(said(lines, "SR4200_V1.12.Bin"), "the dropped file's name was not said")
        for caption, text in zip(CAPTIONS, TEXTS):
            if text:
                check(said(lines, f"{caption}: {text}"), f"{caption}'s new text was not said")

        # Orca's click on the close mark, on the top line.
        lines = flat_review_on(speech)
        found = review_until(speech, "KP_Home", "Close", already=lines[-1:])
        check(found, "flat review did not reach Close")
        orca_click(speech)
        lines = step(speech, "Orca's click on the close mark (KP_Divide)", seconds=30,
                     until=saying("Made by"))
        about = window_place(velmora.pid, "Form1")
        check(about, "no About window on the X server after Orca's click")
        if said(lines, "About Velmora dialog"):
            check(said(lines, ABOUT), "About's description was not said")
            lines = flat_review_on(speech)
            found = review_until(speech, "KP_Home", "Close", already=lines[-1:])
            check(found, "flat review in About did not reach Close")
            orca_click(speech)
        else:
            # Orca 43 drops a window's activation that follows a key it consumed, unless the
            # registry has reported the click it made meanwhile, as a side effect of its own key
            # grab; it then stays on the window that went. Its log must say so (checked at the
            # end), and a sighted helper closes About.
            about_unheard = True
            print("About's activation went unannounced; a helper clicks its close mark",
                  flush=True)
            if about:
                subprocess.run(["xdotool", "mousemove", str(about[0] + 416), str(about[1] + 14),
                                "click", "1"], check=True)
        try:
            check(velmora.wait(timeout=15) == 0, f"exit status {velmora.returncode}")
        except subprocess.TimeoutExpired:
            check(False, "Orca's click on About's Close left the program running")
        step(speech, "About's Close (KP_Divide)", seconds=5)

        read_portal_chooser(speech, args, {name: value for name, value in environment.items()
                                           if name != "VELMORA_FILE_DIALOG"}, image)
    finally:
        for process in reversed(started):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    process.kill()
    if about_unheard:
        check(dropped_for_key_grab(orca_log, "About Velmora"),
              "About was not announced, and Orca did not drop its activation for its key grab")
    if not failures:
        print("Orca checks passed")
    return 1 if failures else 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--velmora", required=True)
    parser.add_argument("--xdnd-drop", required=True)
    args = parser.parse_args()
    args.velmora = os.path.abspath(args.velmora)
    args.xdnd_drop = os.path.abspath(args.xdnd_drop)
    status = orca_session.run_in_own_session(
        [os.path.abspath(__file__), "--velmora", args.velmora, "--xdnd-drop", args.xdnd_drop])
    if status is not None:
        return status
    return run(args)


if __name__ == "__main__":
    sys.exit(main())
