#!/usr/bin/env python3
"""Every executable script of the source tree as a person first meets it, found, not listed:
--help (and -h) prints its usage, naming it, and exits 0; an option it does not know is
refused with exit status 2, naming it on standard error, before it does anything (the folder
it runs in stays empty). A script of scripts/ refuses a word it does not know as well. And
scripts/setup, on a system without apt and dpkg, says that it needs Debian 12; for a user who
is not root, on a system without sudo, it says how to install what is missing.

Usage: arguments_test.py SOURCE_FOLDER"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

SOURCE = Path(sys.argv.pop(1)).resolve() if len(sys.argv) > 1 else None
# What is not the source's own: build trees, packages, the repository's store.
NOT_SOURCE = {"build", "dist", ".git"}
# Those whose first argument is anything (a prefix is any folder), so only an option is unknown.
FREE_FIRST_ARGUMENT = {"scripts/wine-in-prefix"}


def executable_scripts():
    found = []
    for folder, subfolders, files in os.walk(SOURCE):
        if Path(folder) == SOURCE:
            subfolders[:] = [name for name in subfolders if name not in NOT_SOURCE]
        subfolders[:] = [name for name in subfolders if name != "__pycache__"]
        for name in files:
            path = Path(folder) / name
            if path.is_file() and not path.is_symlink() and os.access(path, os.X_OK):
                found.append(path)
    return sorted(found)


def run(command, cwd, **kwargs):
    # Seconds: a script that took the argument for work would still be running.
    return subprocess.run(command, capture_output=True, text=True, timeout=30, cwd=cwd,
                          stdin=subprocess.DEVNULL, **kwargs)


class ScriptArguments(unittest.TestCase):
    def setUp(self):
        self.scripts = executable_scripts()
        # The tree's own scripts, and some elsewhere: a search that finds none has gone wrong.
        names = {script.relative_to(SOURCE).as_posix() for script in self.scripts}
        for expected in ("scripts/test", ".ci/run", "tests/wine/new_prefix.sh"):
            self.assertIn(expected, names)

    def assert_did_nothing(self, place, script):
        self.assertEqual(os.listdir(place), [], f"{script} left files where it ran")

    def test_help_prints_the_usage_and_succeeds(self):
        for script in self.scripts:
            for option in ("--help", "-h"):
                with self.subTest(script=str(script.relative_to(SOURCE)), option=option), \
                        tempfile.TemporaryDirectory() as place:
                    completed = run([script, option], place)
                    self.assertEqual(completed.returncode, 0, completed.stderr)
                    self.assertIn(script.name, completed.stdout)
                    self.assert_did_nothing(place, script)

    def test_an_unknown_argument_is_refused_with_status_2(self):
        for script in self.scripts:
            relative = script.relative_to(SOURCE).as_posix()
            arguments = ["--no-such-option"]
            if relative.startswith("scripts/") and relative not in FREE_FIRST_ARGUMENT:
                arguments.append("no-such-word")
            for argument in arguments:
                with self.subTest(script=relative, argument=argument), \
                        tempfile.TemporaryDirectory() as place:
                    completed = run([script, argument], place)
                    self.assertEqual(completed.returncode, 2, completed.stdout)
                    self.assertIn(script.name, completed.stderr)
                    self.assert_did_nothing(place, script)

    def test_setup_without_apt_and_dpkg_says_it_needs_debian_12(self):
        with tempfile.TemporaryDirectory() as empty:
            completed = run(["/bin/bash", SOURCE / "scripts/setup", "linux"], empty,
                            env={"PATH": empty})
        self.assertNotEqual(completed.returncode, 0)
        self.assertIn("Debian 12", completed.stderr)
        self.assertIn("qt6-base-dev", completed.stderr)

    def test_setup_as_a_user_without_sudo_says_how_to_install(self):
        # The system's commands less sudo, and a package database that holds nothing, so that
        # every package is missing.
        prefix = []
        if os.geteuid() == 0:
            if shutil.which("setpriv") is None:
                self.skipTest("setpriv (util-linux) is not installed")
            prefix = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"]
        with tempfile.TemporaryDirectory() as place:
            os.chmod(place, 0o755)
            tools = Path(place) / "bin"
            tools.mkdir()
            for folder in ("/usr/bin", "/bin"):
                for tool in Path(folder).iterdir():
                    if tool.name != "sudo" and not (tools / tool.name).exists():
                        (tools / tool.name).symlink_to(tool)
            (tools / "dpkg-query").unlink()
            (tools / "dpkg-query").write_text("#!/bin/sh\nexit 1\n")
            (tools / "dpkg-query").chmod(0o755)
            setup = Path(place) / "setup"
            shutil.copy(SOURCE / "scripts/setup", setup)
            setup.chmod(0o755)
            completed = run(prefix + ["/bin/bash", setup, "linux"], place,
                            env={"PATH": str(tools), "HOME": place})
        self.assertEqual(completed.returncode, 1, completed.stderr)
        self.assertIn("no sudo", completed.stderr)
        self.assertIn("run it as root", completed.stderr)
        self.assertIn("qt6-base-dev", completed.stderr)
        self.assertNotIn("command not found", completed.stderr)


if __name__ == "__main__":
    if SOURCE is None:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    unittest.main()
