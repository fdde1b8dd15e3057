"""The README's install for oneself and its undoing, as a user runs them: `cmake --install
TREE --prefix ~/.local`, then the two commands that remove what install_manifest.txt and
install_folders.txt list. A home that had no ~/.local is left as empty as it was; one whose
~/.local/bin held a program of its own keeps it, and nothing else.

Usage: install_test.py BUILD_TREE"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

TREE = Path(sys.argv.pop(1)).resolve() if len(sys.argv) > 1 else None
# What the README says to run, word for word.
UNINSTALL = ["xargs -d '\\n' rm -f < build/linux/install_manifest.txt",
             "xargs -d '\\n' rmdir --ignore-fail-on-non-empty < build/linux/install_folders.txt"]
RECORDS = ("install_manifest.txt", "install_folders.txt")


def everything_in(folder):
    return sorted(str(path.relative_to(folder)) for path in Path(folder).rglob("*"))


class InstallForOneself(unittest.TestCase):
    def setUp(self):
        # The tree's own records of a real install by its user stay as they were.
        kept = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, kept)
        for name in RECORDS:
            if (TREE / name).exists():
                shutil.copy2(TREE / name, Path(kept) / name)
        self.addCleanup(self.restore, kept)

    def restore(self, kept):
        for name in RECORDS:
            if (Path(kept) / name).exists():
                shutil.copy2(Path(kept) / name, TREE / name)
            else:
                (TREE / name).unlink(missing_ok=True)

    def install_and_undo(self, home):
        environment = dict(os.environ, HOME=home)
        subprocess.run(["cmake", "--install", TREE, "--prefix", os.path.join(home, ".local")],
                       check=True, capture_output=True, env=environment)
        for program in ("velmora-info", "velmora"):
            if (TREE / "src" / program).exists():
                self.assertTrue(os.access(Path(home, ".local/bin", program), os.X_OK), program)
        # From a folder where build/linux is the tree, as the README's commands name it.
        with tempfile.TemporaryDirectory() as place:
            (Path(place) / "build").mkdir()
            (Path(place) / "build" / "linux").symlink_to(TREE)
            for command in UNINSTALL:
                completed = subprocess.run(["sh", "-c", command], cwd=place, env=environment,
                                           capture_output=True, text=True)
                self.assertEqual(completed.returncode, 0, f"{command}: {completed.stderr}")

    def test_a_home_without_local_is_left_empty(self):
        with tempfile.TemporaryDirectory() as home:
            self.install_and_undo(home)
            self.assertEqual(everything_in(home), [])

    def test_what_was_in_local_before_stays_and_nothing_more(self):
        with tempfile.TemporaryDirectory() as home:
            mine = Path(home, ".local/bin/mine")
            mine.parent.mkdir(parents=True)
            mine.write_text("#!/bin/sh\n")
            self.install_and_undo(home)
            self.assertEqual(everything_in(home), [".local", ".local/bin", ".local/bin/mine"])


if __name__ == "__main__":
    if TREE is None or TREE.name.startswith("-"):
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    unittest.main()
