#!/usr/bin/env python3
"""Every script in scripts/ as a person first meets it: --help prints its usage, naming it,
and exits 0; an argument it does not know is refused with exit status 2 before it does
anything. And scripts/setup, on a system without apt and dpkg, says that it needs Debian 12.

Usage: arguments_test.py SCRIPTS_FOLDER"""
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

SCRIPTS = Path(sys.argv.pop(1)) if len(sys.argv) > 1 else None


def run(command, **kwargs):
    # Seconds: a script that took the argument for work would still be running.
    return subprocess.run(command, capture_output=True, text=True, timeout=30,
                          stdin=subprocess.DEVNULL, **kwargs)


class ScriptArguments(unittest.TestCase):
    def scripts(self):
        found = sorted(p for p in SCRIPTS.iterdir() if p.is_file() and p.stat().st_mode & 0o111)
        self.assertTrue(found, f"no scripts in {SCRIPTS}")
        return found

    def test_help_prints_the_usage_and_succeeds(self):
        for script in self.scripts():
            for option in ("--help", "-h"):
                with self.subTest(script=script.name, option=option):
                    completed = run([script, option])
                    self.assertEqual(completed.returncode, 0, completed.stderr)
                    self.assertIn(f"scripts/{script.name}", completed.stdout)

    def test_an_unknown_argument_is_refused_with_status_2(self):
        for script in self.scripts():
            for argument in ("--no-such-option", "no-such-word"):
                if script.name == "wine-in-prefix" and argument == "no-such-word":
                    continue  # its first argument is any folder, the prefix
                with self.subTest(script=script.name, argument=argument):
                    completed = run([script, argument])
                    self.assertEqual(completed.returncode, 2, completed.stdout)
                    self.assertIn(f"scripts/{script.name}", completed.stderr)

    def test_setup_without_apt_and_dpkg_says_it_needs_debian_12(self):
        with tempfile.TemporaryDirectory() as empty:
            completed = run(["/bin/bash", SCRIPTS / "setup", "linux"], env={"PATH": empty})
        self.assertNotEqual(completed.returncode, 0)
        self.assertIn("Debian 12", completed.stderr)
        self.assertIn("qt6-base-dev", completed.stderr)


if __name__ == "__main__":
    if SCRIPTS is None:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    unittest.main()
