#!/usr/bin/env python3
"""Runs the built velmora-info over the slow file system stand-in (bench/slow_fs.c), a FUSE
passthrough that waits in every request as a NAS would, and checks that it keeps many
requests in progress at once (the stand-in's own count), in a tree of few large folders and
in one of many small ones, while printing exactly what a run of one image after another
prints; and that the faults such a file system returns (EIO) are reported where they are. A
check of behaviour, not of speed: the benchmark times it.

With --wine PROGRAM is velmora-info.exe, run under the Wine of the environment (a prefix of
the test's own, made by its ctest) over the same mount.

Needs /dev/fuse (root, or fuse3's fusermount3); exits 77, which ctest takes as a skip, only
when /dev/fuse is missing.

Usage: slow_fs_test.py PROGRAM SLOW_FS [--wine]
"""
import errno
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from firmware_fields import FIELDS, WHOLE_IMAGE_LENGTH  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from fuse_mount import stop  # noqa: E402

PROGRAM = ""
SLOW_FS = ""
WINE = False
DELAY_US = 2000


def native(path):
    """A path of the mount as the program prints it on its platform."""
    return path.replace("/", "\\") if WINE else path


def command(*arguments):
    return (["wine", PROGRAM] if WINE else [PROGRAM]) + list(arguments)


def write_image(path, length, index):
    """A sparse image of `length` bytes whose windows that fit name it."""
    with open(path, "wb") as file:
        file.truncate(length)
        for row, (_, first, last) in enumerate(FIELDS):
            if last < length:
                file.seek(first)
                file.write(f"IMAGE {index} ROW {row}".encode().ljust(last - first + 1, b"\0"))


class SlowFileSystem(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.mkdtemp(prefix="velmora-info-slow-fs-")
        cls.source = os.path.join(cls.root, "source")
        # Folders listed while the images of the one before are read; a short image and a
        # name a terminal would take as a command among them.
        index = 0
        for folder in ["a", "b/inner", "c"]:
            os.makedirs(os.path.join(cls.source, folder))
            for number in range(70):
                name = f"image-{number:02}.bin" if number != 7 else "esc-\x1b[31m.bin"
                length = 100000 if number == 3 else WHOLE_IMAGE_LENGTH
                write_image(os.path.join(cls.source, folder, name), length, index)
                index += 1
        # Many folders of one image each, as a NAS holds them by date.
        cls.small_folders = os.path.join(cls.root, "small-folders")
        for number in range(150):
            folder = os.path.join(cls.small_folders, f"2024-{number:03}")
            os.makedirs(folder)
            write_image(os.path.join(folder, "image.bin"), WHOLE_IMAGE_LENGTH, number)
        # Faults: an entry whose attributes cannot be read, an image whose bytes cannot be, a
        # folder whose listing fails after its first entries.
        cls.faults = os.path.join(cls.root, "faults")
        for folder, names in [("ok", ["a.bin", "bad.bin", "c.bin", "unread.bin"]),
                              ("broken", [f"{n}.bin" for n in range(8)]), ("z", ["z.bin"])]:
            os.makedirs(os.path.join(cls.faults, folder))
            for name in names:
                write_image(os.path.join(cls.faults, folder, name), WHOLE_IMAGE_LENGTH, 0)
        cls.mount = os.path.join(cls.root, "mount")
        os.mkdir(cls.mount)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.root)

    def run_mounted(self, *arguments, source=None, faults=()):
        """velmora-info's (status, stdout, stderr) over the mount of `source` (the tree of few
        folders by default), and the stand-in's count: (requests, most in progress at once),
        from a mount of its own for this run."""
        server = subprocess.Popen([SLOW_FS, "--delay-us", str(DELAY_US), "--threads", "64",
                                   *faults, source or self.source, self.mount],
                                  stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.PIPE)
        try:
            deadline = time.monotonic() + 30
            while not os.path.ismount(self.mount):
                self.assertIsNone(server.poll(), "the stand-in did not mount")
                self.assertLess(time.monotonic(), deadline, "the stand-in did not mount")
                time.sleep(0.05)
            completed = subprocess.run(command(*arguments, "mount"), cwd=self.root,
                                       stdin=subprocess.DEVNULL, capture_output=True,
                                       timeout=300)
        finally:
            said = stop(server, self.mount)
        count = re.search(rb"slow_fs: requests (\d+), most in progress at once (\d+)", said)
        self.assertIsNotNone(count, said)
        return ((completed.returncode, completed.stdout, completed.stderr),
                (int(count.group(1)), int(count.group(2))))

    def test_many_requests_in_progress_and_the_same_output(self):
        serial, (serial_requests, serial_most) = self.run_mounted("--json", "--jobs", "1")
        status, out, err = serial
        self.assertEqual(status, 1)  # the short images
        self.assertEqual(out.count(b"\n"), 3 * 70)
        # Wine lists a Linux name that holds an escape, but cannot open it by that name.
        self.assertEqual(err.count(b"\n"), 6 if WINE else 3)
        # One image after another: the walk's own requests and the reads do not overlap (the
        # kernel may still send a request of its own beside one of the program's).
        self.assertLessEqual(serial_most, 2)
        for jobs in [(), ("--jobs", "16")]:
            with self.subTest(jobs=jobs):
                run, (requests, most) = self.run_mounted("--json", *jobs)
                self.assertEqual(run, serial)
                self.assertGreaterEqual(most, 12)
                # The same calls, only at once (give or take a request the kernel makes of
                # its own, or another program's look at the mount).
                self.assertAlmostEqual(requests, serial_requests, delta=serial_requests // 100)
        # The text report too.
        self.assertEqual(self.run_mounted()[0], self.run_mounted("--jobs", "1")[0])

    def test_many_small_folders_are_listed_many_at_once(self):
        # One image a folder: only folders listed ahead, on the readers, keep requests in
        # flight side by side.
        serial, (serial_requests, serial_most) = self.run_mounted(
            "--json", "--jobs", "1", source=self.small_folders)
        self.assertEqual(serial[0], 0, serial[2])
        self.assertEqual(serial[1].count(b"\n"), 150)
        self.assertLessEqual(serial_most, 2)
        for jobs in [(), ("--jobs", "64")]:
            with self.subTest(jobs=jobs):
                run, (requests, most) = self.run_mounted("--json", *jobs,
                                                         source=self.small_folders)
                self.assertEqual(run, serial)
                self.assertGreaterEqual(most, 16)
                self.assertAlmostEqual(requests, serial_requests, delta=serial_requests // 100)

    def test_faults_of_the_file_system_are_reported_where_they_are(self):
        faults = ("--unreadable", "bad.bin", "--broken-listing", "broken",
                  "--failing-reads", "unread.bin")
        serial, _ = self.run_mounted("--jobs", "1", source=self.faults, faults=faults)
        status, out, err = serial
        self.assertEqual(status, 1)
        failures = err.decode().splitlines()
        paths = [line for line in out.decode().splitlines() if line.startswith("mount")]
        if WINE:
            # Wine's listing of a folder leaves out, in silence, an entry whose attributes it
            # cannot read, and ends a listing that fails midway as if it were complete
            # (NtQueryDirectoryFile), so that no Windows program under it learns of either.
            # What reaches the program is reported as on Linux.
            self.assertEqual(len(failures), 1, failures)
            self.assertTrue(failures[0].startswith(f"velmora-info: {native('mount/ok/unread.bin')}: "),
                            failures)
            self.assertEqual([p for p in paths if not p.startswith(native("mount/broken"))],
                             [native(p) for p in ["mount/ok/a.bin", "mount/ok/c.bin",
                                                  "mount/ok/unread.bin", "mount/z/z.bin"]])
        else:
            eio = os.strerror(errno.EIO)
            self.assertEqual(failures, [f"velmora-info: mount/broken: {eio}",
                                        f"velmora-info: mount/ok/bad.bin: {eio}",
                                        f"velmora-info: mount/ok/unread.bin: {eio}"])
            self.assertEqual(paths, ["mount/broken", "mount/ok/a.bin", "mount/ok/bad.bin",
                                     "mount/ok/c.bin", "mount/ok/unread.bin", "mount/z/z.bin"])
        for jobs in [(), ("--jobs", "16")]:
            with self.subTest(jobs=jobs):
                self.assertEqual(self.run_mounted(*jobs, source=self.faults, faults=faults)[0],
                                 serial)


if __name__ == "__main__":
    PROGRAM, SLOW_FS = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    WINE = sys.argv[3:] == ["--wine"]
    if not os.path.exists("/dev/fuse"):
        print("skipped: /dev/fuse is missing, so the slow file system cannot be mounted")
        sys.exit(77)
    quiet = {"stdin": subprocess.DEVNULL, "stdout": subprocess.DEVNULL,
             "stderr": subprocess.DEVNULL}
    if WINE:
        # One wineserver for every run, in the test's own prefix, stopped at the end.
        subprocess.run(["wineserver", "-p"], check=False, **quiet)
        subprocess.run(["wine", PROGRAM, "--version"], check=True, timeout=300, **quiet)
    try:
        outcome = unittest.main(argv=sys.argv[:1], verbosity=2, exit=False).result
    finally:
        if WINE:
            subprocess.run(["wineserver", "-k"], check=False)
            subprocess.run(["wineserver", "-w"], check=False)
    sys.exit(0 if outcome.wasSuccessful() else 1)
