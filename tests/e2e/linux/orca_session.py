"""A desktop session of its own for Orca: another user where the tests run as root, its own
D-Bus session bus and accessibility bus, HOME and XDG_RUNTIME_DIR, openbox, and Speech
Dispatcher with one output module that writes every text it is given to a file, so that what
Orca says is captured verbatim. Orca runs with its default settings.
"""
import os
import pathlib
import pwd
import shutil
import subprocess
import sys
import tempfile
import time

# Orca refuses to start while a process of the same user is named orca: a run of the tests as
# root runs the session as nobody, which every Debian system has, with a home of its own, and
# adds no user to the machine.
SESSION_UID = 65534
SOURCE = pathlib.Path(__file__).resolve().parents[3]


def _copied_for_session(argv, scratch):
    """argv with every file it names replaced by a copy in `scratch` that the session's user
    can read: the checkout may lie in a folder only its owner can enter (a clone in /root, or
    in a new user's home). The sources' files go to a copy of src/ and tests/, where the test's
    imports and the files they read sit as they do in the checkout; the built programs to
    programs/."""
    source_copy = os.path.join(scratch, "source")
    for folder in ("src", "tests"):
        shutil.copytree(SOURCE / folder, os.path.join(source_copy, folder),
                        ignore=shutil.ignore_patterns("__pycache__"))
    programs = os.path.join(scratch, "programs")
    os.makedirs(programs)
    copied = []
    for argument in argv:
        path = pathlib.Path(argument).resolve()
        if not path.is_file():
            copied.append(argument)
        elif path.is_relative_to(SOURCE / "src") or path.is_relative_to(SOURCE / "tests"):
            copied.append(os.path.join(source_copy, path.relative_to(SOURCE)))
        else:
            copied.append(shutil.copy2(path, os.path.join(programs, path.name)))
    # Readable whatever the umask the checkout was made with.
    subprocess.run(["chmod", "-R", "a+rX", source_copy, programs], check=True)
    return copied


def _orca_running(uid):
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/comm") as comm:
                named_orca = comm.read().strip() == "orca"
            if named_orca and os.stat(f"/proc/{entry}").st_uid == uid:
                return True
        except OSError:
            pass
    return False


def run_in_own_session(argv, marker="VELMORA_ORCA_SESSION"):
    """Re-runs this script (argv) inside a session of its own; returns its exit status. Inside
    that session (`marker` set) it returns None, and the caller goes on with the test."""
    if os.environ.get(marker):
        return None
    scratch = tempfile.mkdtemp(prefix="velmora-orca-")
    os.chmod(scratch, 0o755)
    home = os.path.join(scratch, "home")
    runtime = os.path.join(scratch, "runtime")
    os.makedirs(home)
    os.makedirs(runtime)
    prefix = []
    facts = {}
    if os.getuid() == 0:
        account = pwd.getpwuid(SESSION_UID)
        uid, user = account.pw_uid, account.pw_name
        argv = _copied_for_session(argv, scratch)
        # The programs' facts the build wrote (tests/support/firmware_fields.py), from the
        # copy: the tree's own may lie where the session's user cannot read.
        if os.environ.get("VELMORA_PROGRAM_FACTS"):
            copy = shutil.copy2(os.environ["VELMORA_PROGRAM_FACTS"],
                                os.path.join(scratch, "programs", "program_facts.json"))
            os.chmod(copy, 0o644)
            facts = {"VELMORA_PROGRAM_FACTS": copy}
        for folder in (scratch, home, runtime):
            os.chown(folder, uid, account.pw_gid)
        prefix = ["setpriv", f"--reuid={uid}", f"--regid={account.pw_gid}", "--clear-groups"]
    else:
        uid, user = os.getuid(), pwd.getpwuid(os.getuid()).pw_name
    # Another run's Orca, as the same user: this one waits for it to end.
    deadline = time.monotonic() + 300
    while _orca_running(uid) and time.monotonic() < deadline:
        time.sleep(1)
    os.chmod(runtime, 0o700)
    environment = {
        "PATH": "/usr/local/bin:/usr/bin:/bin",
        "DISPLAY": os.environ["DISPLAY"],
        "HOME": home,
        "USER": user,
        "LOGNAME": user,
        "XDG_RUNTIME_DIR": runtime,
        "XDG_CONFIG_HOME": os.path.join(home, ".config"),
        "XDG_DATA_HOME": os.path.join(home, ".local/share"),
        "XDG_CACHE_HOME": os.path.join(home, ".cache"),
        "LANG": "C.UTF-8",
        marker: scratch,
        **facts,
    }
    command = prefix + ["env"] + [f"{k}={v}" for k, v in environment.items()] + [
        "dbus-run-session", "--", "/usr/bin/python3"] + argv
    try:
        return subprocess.run(command).returncode
    finally:
        remove_session_folder(scratch)


def remove_session_folder(scratch):
    """Removes the session's folder, with what its programs may still have mounted in it: the
    document portal's FUSE mount in the runtime folder outlives the session's bus by a moment,
    and a folder it is mounted on cannot be removed."""
    for _ in range(50):
        shutil.rmtree(scratch, ignore_errors=True)
        if not os.path.exists(scratch):
            return
        with open("/proc/self/mounts") as table:
            # The table writes a blank or backslash of a path as \ooo; scratch has neither.
            inside = [line.split()[1] for line in table
                      if line.split()[1].startswith(scratch + "/")]
        for place in reversed(inside):
            if subprocess.run(["fusermount3", "-u", "-z", place],
                              stderr=subprocess.DEVNULL).returncode != 0:
                subprocess.run(["umount", "-l", place], stderr=subprocess.DEVNULL, check=False)
        time.sleep(0.1)


def write_speech_capture(spoken_file):
    """Speech Dispatcher for this user: one module, sd_generic, appending each text to
    `spoken_file`, one line each; libao's null driver where anything would play."""
    config = os.path.join(os.environ["XDG_CONFIG_HOME"], "speech-dispatcher")
    os.makedirs(os.path.join(config, "modules"), exist_ok=True)
    with open(os.path.join(config, "speechd.conf"), "w") as conf:
        conf.write('AddModule "capture" "sd_generic" "capture.conf"\n'
                   'DefaultModule capture\n'
                   'AudioOutputMethod "libao"\n'
                   'AudioLibaoDriver "null"\n'
                   'LanguageDefaultModule "en" "capture"\n')
    with open(os.path.join(config, "modules", "capture.conf"), "w") as conf:
        conf.write(f'GenericExecuteSynth "printf \'%s\\\\n\' \\\'$DATA\\\' >> {spoken_file}"\n'
                   'GenericStripPunctChars ""\n'
                   'GenericDelimiters ""\n'
                   'GenericMaxChunkLength 100000\n'
                   'GenericLanguage "en" "en" "utf-8"\n'
                   'AddVoice "en" "MALE1" "capture"\n')


class Speech:
    """What Orca has said, line by line, as the speech module wrote it."""

    def __init__(self, path):
        self.path = path
        self.seen = 0

    def lines(self):
        try:
            with open(self.path, encoding="utf-8", errors="replace") as spoken:
                return [line.rstrip("\n") for line in spoken]
        except FileNotFoundError:
            return []

    def new_lines(self, settle=2.0, seconds=15, until=None):
        """The lines said since the last call: waits for the first, then until nothing more
        comes for `settle` seconds (or `until` holds for the lines so far)."""
        deadline = time.monotonic() + seconds
        quiet_since = time.monotonic()
        count = len(self.lines())
        while time.monotonic() < deadline:
            time.sleep(0.2)
            now = len(self.lines())
            if now != count:
                count = now
                quiet_since = time.monotonic()
            fresh = self.lines()[self.seen:]
            if until and until(fresh) and time.monotonic() - quiet_since > 0.5:
                break
            if fresh and not until and time.monotonic() - quiet_since > settle:
                break
        fresh = self.lines()[self.seen:]
        self.seen += len(fresh)
        return fresh
