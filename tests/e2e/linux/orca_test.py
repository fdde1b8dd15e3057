#!/usr/bin/python3
"""The Linux program with a real screen reader: Orca 43 under openbox, driven by its own keys.

    orca_test.py --velmora EXE --xdnd-drop EXE

Run on an X server of its own (tests/in_xvfb.sh). It starts a session of its own (see
orca_session.py) with the desktop's screen reader setting on, then Orca, then the program, and
works the program as a blind user does: listens to what is said at the start, asks where am I,
reads the window line by line in flat review, clicks Open with Orca's click and cancels the
dialog, walks the program's own Open dialog with Tab and Shift+Tab and enters a folder by its
name, drops an image and listens, then goes through the table of steps below (each with the
words Orca must say), and clicks About's Close; then, started again where the session bus has
the desktop's chooser, has Orca read the portal's GTK chooser, opens an image there and hears
the focus come back. Every text Orca says is printed, step by step.
"""
import argparse
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from firmware_fields import FIELDS, write_image  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import orca_session  # noqa: E402
from x_windows import window_place  # noqa: E402

CAPTIONS = [name for name, _, _ in FIELDS]
# The desktop's own "screen reader" setting, which a desktop that starts Orca turns on.
READER_SETTING = ["org.gnome.desktop.a11y.applications", "screen-reader-enabled"]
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


def keyboard_open(speech, path):
    """The Open command by the keyboard alone: flat review to Open, Orca's click, the path typed
    into the dialog's name box, Return."""
    flat_review_on(speech)
    key("KP_Home")
    step(speech, "the top line (KP_7)", settle=0.8, seconds=4)
    review_until(speech, "KP_Page_Up", "Firmware image")
    found = review_until(speech, "KP_Right", "Open")
    check(found, "flat review did not reach Open")
    orca_click(speech)
    lines = step(speech, "Orca's click on Open (KP_Divide)", seconds=30,
                 until=saying("File name"))
    # Where Orca's click came twice, the second lands in the dialog and the focus is elsewhere
    # (the dialog's own matter): the path typed still opens, which the steps check.
    if not said(lines, "File name"):
        print("the dialog's name box was not announced with the focus", flush=True)
    subprocess.run(["xdotool", "type", "--delay", "60", path], check=True)
    step(speech, f"typed {path}", settle=1)
    key("Return")


def window_sizes(pid, title):
    """The sizes of the program's visible windows titled `title`, as the X server has them."""
    ids = subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(pid),
                          "--name", f"^{title}$"], capture_output=True, text=True).stdout.split()
    sizes = []
    for window in ids:
        shell = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window],
                               capture_output=True, text=True).stdout
        values = dict(line.split("=", 1) for line in shell.split())
        sizes.append((int(values["WIDTH"]), int(values["HEIGHT"])))
    return sizes


def kept_off_taskbar(pid):
    """Whether the program's window says it wants no taskbar entry, as the X server has it."""
    ids = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid), "--name",
                          "^Form1$"], capture_output=True, text=True).stdout.split()
    states = [subprocess.run(["xprop", "-id", window, "_NET_WM_STATE"], capture_output=True,
                             text=True).stdout for window in ids]
    return any("_NET_WM_STATE_SKIP_TASKBAR" in state for state in states)


def steps_after_the_drop(speech, velmora, home, image):
    """The table of steps a blind user takes once an image is shown: for each, what it does,
    the words Orca must say meanwhile, and the words it must not. Each step's words are waited
    for (or, for the last, About's)."""
    cut = os.path.join(home, "cut.Bin")
    # Ends where the Defaultdb window begins: the first three fields whole, then the failure.
    with open(image, "rb") as whole:
        data = whole.read()
    with open(cut, "wb") as short:
        short.write(data[:FIELDS[3][1]])
    other = []

    def another_program():
        # Another program of the user's comes up and takes the focus.
        other.append(subprocess.Popen(["zenity", "--info", "--text", "another program"],
                                      stderr=subprocess.DEVNULL))

    def doubled_click_on_the_close_mark():
        lines = flat_review_on(speech)
        found = review_until(speech, "KP_Home", "Close", already=lines[-1:])
        check(found, "flat review did not reach Close")
        key("Insert+KP_Divide")
        step(speech, "the pointer to the item (Insert+KP_Divide)", settle=0.8, seconds=3)
        # Orca's click twice at once, as when it takes its first for failed.
        subprocess.run(["xdotool", "key", "--delay", "100", "KP_Divide", "KP_Divide"],
                       check=True)

    table = [
        ("the same file opened again", lambda: keyboard_open(speech, image),
         [f"notification Firmware image: {os.path.basename(image)}",
          f"{CAPTIONS[0]}: {TEXTS[0]}"], []),
        ("a failed Open over the shown image, while its error box is up",
         lambda: keyboard_open(speech, cut), ["OK push button"], ["notification"]),
        ("the error box dismissed (Return)", lambda: key("Return"),
         ["notification Firmware image: cut.Bin", f"{CAPTIONS[2]}: {TEXTS[2]}",
          f"{CAPTIONS[3]}: empty"], [TEXTS[3]]),
        ("another program takes the focus", another_program, ["Information dialog"], []),
        # openbox's own binding, which leaves out a window kept off the taskbar.
        ("Alt+Tab back", lambda: key("alt+Tab"), ["Velmora frame"], []),
        # The program still runs and About is up: checked below. Orca says About's name, unless
        # it took its activation for its own key's side effect.
        ("a doubled click on the close mark (KP_Divide twice)", doubled_click_on_the_close_mark,
         ["slash"], []),
    ]
    try:
        for what, action, says, never in table:
            action()
            awaited = ["Made by"] if what.startswith("a doubled click") else says
            lines = step(speech, what, seconds=30, settle=2.5,
                         until=lambda lines, w=awaited: all(said(lines, x) for x in w))
            for words in says:
                check(said(lines, words), f"{what}: Orca did not say {words!r}")
            for words in never:
                check(not said(lines, words), f"{what}: Orca said {words!r}")
            if what.startswith("Alt+Tab"):
                check(subprocess.run(["xdotool", "getactivewindow", "getwindowpid"],
                                     capture_output=True, text=True).stdout.strip() ==
                      str(velmora.pid), "Alt+Tab did not bring the program's window back")
            if what.startswith("a doubled click"):
                time.sleep(2)
                check(velmora.poll() is None, "the doubled click ended the program")
                sizes = window_sizes(velmora.pid, "Form1")
                check((440, 168) in sizes, f"no About window after the doubled click: {sizes}")
                return lines
    finally:
        for process in other:
            process.terminate()
            process.wait()
    return []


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
    velmora_err = os.path.join(scratch, "velmora.err")
    try:
        # As the desktop's accessibility settings turn the screen reader on: the bus launcher reads it
        # at its start and tells every program that a screen reader runs.
        subprocess.run(["gsettings", "set"] + READER_SETTING + ["true"], check=True)
        started.append(subprocess.Popen(["/usr/libexec/at-spi-bus-launcher",
                                         "--launch-immediately"]))
        started.append(subprocess.Popen(["openbox", "--sm-disable"]))
        time.sleep(1)
        orca = []

        def start_orca():
            # Its debug log tells why it stayed silent, where it does.
            orca.append(subprocess.Popen(["orca", "--debug-file", orca_log],
                                         stdout=subprocess.DEVNULL,
                                         stderr=open(os.path.join(scratch, "orca.err"), "a")))
            started.append(orca[-1])

        start_orca()
        lines = step(speech, "Orca starts", seconds=30)
        check(lines, "Orca said nothing at its start")

        image = os.path.join(home, "SR4200_V1.12.Bin")
        write_image(image, TEXTS)
        # The program's own dialog, as a user asks for it, for the steps that walk it; the
        # desktop's chooser has steps of its own, in a second start.
        environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                           QT_QPA_PLATFORM="xcb", VELMORA_FILE_DIALOG="own")
        velmora = subprocess.Popen([args.velmora], env=environment,
                                   stderr=open(velmora_err, "w"))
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

        # While a screen reader runs the window is listed in the taskbar, where the window
        # manager's Alt+Tab finds it; without one it is kept off, as ever. The setting turned
        # off ends Orca; turned on, the desktop starts it again.
        check(not kept_off_taskbar(velmora.pid), "kept off the taskbar while Orca runs")
        for setting, kept in [("false", True), ("true", False)]:
            subprocess.run(["gsettings", "set"] + READER_SETTING + [setting], check=True)
            if setting == "true":
                start_orca()
            lines = step(speech, f"the screen reader setting {setting}", seconds=30,
                         until=saying("Screen reader o"))
            if setting == "false":
                # Gone, and reaped: Orca refuses to start beside a process named orca.
                try:
                    orca[-1].wait(timeout=15)
                except subprocess.TimeoutExpired:
                    check(False, "Orca runs on with the screen reader setting off")
            deadline = time.monotonic() + 10
            while kept_off_taskbar(velmora.pid) != kept and time.monotonic() < deadline:
                time.sleep(0.2)
            check(kept_off_taskbar(velmora.pid) == kept,
                  f"the screen reader setting {setting}: kept off the taskbar "
                  f"{kept_off_taskbar(velmora.pid)}")

        lines = steps_after_the_drop(speech, velmora, home, image)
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
    # What a user who started the program from a terminal saw there: nothing of the bridge's
    # complaints about a reader that answered a key late.
    with open(velmora_err, encoding="utf-8", errors="replace") as err:
        written = err.read().splitlines()
    print(f"--- the program's stderr: {len(written)} lines", flush=True)
    for line in written:
        print(f"    {line}", flush=True)
    check(not any("QSpiApplication::" in line for line in written),
          "the accessibility bridge's key timing warnings reached stderr")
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
