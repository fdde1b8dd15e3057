"""The source as a downloaded archive meets it, on a machine without git: the files of the last
commit (of the tree as it is, when it is no clone) unpacked into a folder of their own. There
the packages take the last commit's time, which the archive's files carry, and the layout's
check looks at every file and tells a file laid out wrongly from the rest.

Usage: source_archive_test.py SOURCE_FOLDER"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

SOURCE = Path(sys.argv.pop(1)).resolve() if len(sys.argv) > 1 else None


def without(tool, place):
    """A PATH of the system's commands less `tool`."""
    folder = Path(place) / "bin"
    folder.mkdir()
    for system in ("/usr/bin", "/bin", "/usr/sbin", "/sbin"):
        for found in Path(system).iterdir():
            if found.name != tool and not (folder / found.name).exists():
                (folder / found.name).symlink_to(found)
    return str(folder)


class SourceArchive(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.place = tempfile.mkdtemp()
        archive = Path(cls.place) / "source.tar"
        subprocess.run(["bash", "-c", 'source scripts/source.sh && velmora_source_tar "$0"',
                        archive], cwd=SOURCE, check=True, capture_output=True)
        cls.tree = Path(cls.place) / "velmora"
        cls.tree.mkdir(mode=0o700)
        subprocess.run(["tar", "-x", "-f", archive, "-C", cls.tree], check=True)
        cls.environment = {"PATH": without("git", cls.place), "HOME": cls.place}

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.place)

    def run_in_archive(self, command):
        return subprocess.run(command, cwd=self.tree, env=self.environment, capture_output=True,
                              text=True, timeout=120)

    def test_the_packages_take_the_last_commits_time(self):
        completed = self.run_in_archive(
            ["bash", "-c", "source scripts/source.sh; velmora_is_clone && echo clone; "
                           "velmora_source_epoch"])
        self.assertEqual(completed.stderr, "")
        self.assertNotIn("clone", completed.stdout)
        epoch = completed.stdout.strip()
        self.assertRegex(epoch, r"^[0-9]+$")
        if (SOURCE / ".git").exists() and shutil.which("git"):
            commit = subprocess.run(["git", "log", "-1", "--format=%ct"], cwd=SOURCE,
                                    capture_output=True, text=True, check=True).stdout.strip()
            self.assertEqual(epoch, commit)

    def test_the_layouts_check_needs_no_git_and_finds_a_wrong_layout(self):
        if shutil.which("clang-format") is None:
            self.skipTest("clang-format is not installed (scripts/setup test installs it)")
        completed = self.run_in_archive(["scripts/check-format"])
        self.assertEqual(completed.returncode, 0, completed.stderr)
        self.assertNotIn("command not found", completed.stderr)
        laid_out = self.tree / "src/inspection/field_text.cpp"
        original = laid_out.read_text()
        times = laid_out.stat()
        try:
            laid_out.write_text(original.replace("\n", "\n\n\n\n", 1) + "int  badly ;\n")
            completed = self.run_in_archive(["scripts/check-format"])
            self.assertEqual(completed.returncode, 1)
            self.assertIn("src/inspection/field_text.cpp", completed.stderr)
        finally:
            laid_out.write_text(original)
            os.utime(laid_out, ns=(times.st_atime_ns, times.st_mtime_ns))


if __name__ == "__main__":
    if SOURCE is None or not (SOURCE / "scripts/source.sh").is_file():
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    unittest.main()
