#!/usr/bin/env python3
"""Runs the built velmora-info (or velmora-info.exe under Wine) over files made here, as a
person or a script would, and checks what it prints, where, and its exit status.

Usage: velmora_info_test.py PROGRAM VERSION [--wine OBJDUMP] [--sanitized]

--sanitized: PROGRAM is built with a sanitizer, which takes more address space than any
memory limit a test could set.
"""
import base64
import errno
import json
import os
import pty
import re
import resource
import select
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from firmware_fields import (FIELDS, SHORT_IMAGE_FAILURE, SHORT_IMAGE_LENGTH,  # noqa: E402
                             WHOLE_IMAGE_LENGTH, out_of_range_text)

PROGRAM = ""
VERSION = ""
WINE = False
SANITIZED = False
OBJDUMP = ""  # the cross toolchain's, for reading the Windows program's headers

KEYS = ["path", "length"] + [name for name, _, _ in FIELDS] + ["error"]
# A path that is not valid UTF-8 gains its exact bytes, right after it.
KEYS_WITH_BYTES = ["path", "path_bytes"] + KEYS[1:]
USAGE = "usage: velmora-info [--json] [-j N | --jobs N] [--] PATH..."
# Every run is checked against these: one image after another, and many read at once.
SERIAL = ("--jobs", "1")
MANY = ("--jobs", "16")


def sample_image(length, window_bytes=None):
    """0xFF like erased flash; each window that fits holds `window_bytes(row)`, by default
    "<name> V1" and zero bytes."""
    image = bytearray(b"\xff" * length)
    for row, (name, first, last) in enumerate(FIELDS):
        size = last - first + 1
        content = window_bytes(row) if window_bytes else (name + " V1").encode().ljust(size, b"\0")
        for at, byte in enumerate(content[:size]):
            if first + at < length:
                image[first + at] = byte
    return bytes(image)


def counting_bytes(start):
    """Windows filled with consecutive byte values from `start`, wrapping past 0xFF."""
    offsets = [0]
    for _, first, last in FIELDS:
        offsets.append(offsets[-1] + last - first + 1)
    return lambda row: bytes((start + at) % 256 for at in range(offsets[row], offsets[row + 1]))


def shown_char(byte):
    """The character the window shows for a byte: Windows-1252, its five unassigned codes
    keeping their C1 meaning, and 0x00 and 0xFF as spaces."""
    if byte in (0x00, 0xFF):
        return " "
    try:
        return bytes([byte]).decode("cp1252")
    except UnicodeDecodeError:
        return chr(byte)


def expected_texts(image):
    """Each field's text as the window shows it, or None past the end of the image."""
    texts = {}
    for name, first, last in FIELDS:
        if last >= len(image):
            break
        texts[name] = "".join(shown_char(b) for b in image[first:last + 1])
    return texts


PLACEHOLDER = "\u2591"


def is_control(char):
    """C0, DEL and C1: what a terminal may take as a command."""
    return ord(char) < 0x20 or 0x7F <= ord(char) < 0xA0


def on_screen(text):
    """A text as the window and the text report show it: every control as the placeholder."""
    return "".join(PLACEHOLDER if is_control(c) else c for c in text)


BIDIRECTIONAL = {0x061C, 0x200E, 0x200F, *range(0x202A, 0x202F), *range(0x2066, 0x206A)}


def name_on_screen(name):
    """A name as the text report shows it: the controls, and the invisible characters that
    would reorder it, as the placeholder."""
    return "".join(PLACEHOLDER if is_control(c) or ord(c) in BIDIRECTIONAL else c
                   for c in name)


def native(path):
    """A relative path as the program prints it on its platform."""
    return path.replace("/", "\\") if WINE else path


class Run:
    def __init__(self, completed):
        self.status = completed.returncode
        self.raw = (completed.returncode, completed.stdout, completed.stderr)
        self.out = completed.stdout.decode("utf-8")
        self.err = completed.stderr.decode("utf-8")

    def records(self):
        return [json.loads(line) for line in self.out.splitlines()]


class Fixtures(unittest.TestCase):
    """Images, a folder of them and others to skip, made once for a class of tests."""

    @classmethod
    def setUpClass(cls):
        cls.root = tempfile.mkdtemp(prefix="velmora-info-test-")
        cls.images = {
            "full.bin": sample_image(1 << 20),
            "exact.bin": sample_image(WHOLE_IMAGE_LENGTH),
            "short.bin": sample_image(WHOLE_IMAGE_LENGTH - 1),
            "small.bin": sample_image(SHORT_IMAGE_LENGTH),
            "empty.bin": b"",
            # Every byte value between them: quotes, backslashes, controls, 0x80 to 0xFF.
            "awkward-low.bin": sample_image(WHOLE_IMAGE_LENGTH, counting_bytes(0x00)),
            "awkward-high.bin": sample_image(WHOLE_IMAGE_LENGTH, counting_bytes(0x84)),
        }
        for name, content in cls.images.items():
            cls.write(name, content)
        # A folder with images at several depths, names in several cases, and others to skip.
        cls.tree = {
            "tree/a.bin": sample_image(WHOLE_IMAGE_LENGTH),
            "tree/Z.bin": sample_image(SHORT_IMAGE_LENGTH),
            "tree/sub/B.BIN": sample_image(WHOLE_IMAGE_LENGTH),
            "tree/sub/deeper/c.Bin": sample_image(WHOLE_IMAGE_LENGTH),
            "tree/a.bin.d/inner.bin": sample_image(WHOLE_IMAGE_LENGTH),
        }
        for name, content in cls.tree.items():
            cls.write(name, content)
        cls.write("tree/notes.txt", b"not an image\n")
        cls.write("tree/sub/image.bin.txt", sample_image(WHOLE_IMAGE_LENGTH))
        cls.write("tree/sub/bin", sample_image(WHOLE_IMAGE_LENGTH))
        cls.before = cls.snapshot()

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.root)

    @classmethod
    def write(cls, name, content):
        path = os.path.join(cls.root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as file:
            file.write(content)

    @classmethod
    def snapshot(cls):
        state = {}
        for folder, _, files in os.walk(cls.root):
            for name in files:
                path = os.path.join(folder, name)
                if os.path.islink(path) or not os.path.isfile(path):
                    continue
                status = os.stat(path)
                state[os.path.relpath(path, cls.root)] = (status.st_size, status.st_mtime_ns)
        return state

    @staticmethod
    def command(*arguments):
        return (["wine", PROGRAM] if WINE else [PROGRAM]) + list(arguments)

    def run_program(self, *arguments, **options):
        """The run with the default number of reads at once; the same arguments one image
        after another and with many at once must give the same bytes and status."""
        run = self.run_once(arguments, **options)
        for jobs in [SERIAL, MANY]:
            other = self.run_once(jobs + arguments, **options)
            self.assertEqual(other.raw, run.raw, f"{' '.join(jobs)} gives other bytes")
        return run

    def run_once(self, arguments, **options):
        # A read that blocks fails the test here instead of stalling it.
        completed = subprocess.run(self.command(*arguments), cwd=self.root,
                                   stdin=subprocess.DEVNULL, capture_output=True, timeout=120,
                                   **options)
        return Run(completed)

    def run_in_shell(self, script, *arguments):
        """`script` run by bash with the program's command line as "$@"."""
        completed = subprocess.run(["bash", "-c", script, "bash"] + self.command(*arguments),
                                   cwd=self.root, stdin=subprocess.DEVNULL,
                                   capture_output=True, timeout=300)
        return Run(completed)

    def check_record(self, record, path, image):
        self.assertEqual(list(record), KEYS)
        self.assertEqual(record["path"], native(path))
        texts = expected_texts(image)
        for name, _, _ in FIELDS:
            self.assertEqual(record[name], texts.get(name), f"{path} {name}")


class VelmoraInfo(Fixtures):

    def test_json_gives_each_file_in_order_with_its_texts_and_failure(self):
        names = ["full.bin", "exact.bin", "short.bin", "small.bin", "empty.bin", "missing.bin",
                 "awkward-low.bin", "awkward-high.bin"]
        run = self.run_program("--json", *names)

        self.assertEqual(run.status, 1)
        records = run.records()
        self.assertEqual([r["path"] for r in records], names)
        failures = []
        for record, name in zip(records, names):
            with self.subTest(name):
                image = self.images.get(name)
                if image:
                    self.check_record(record, name, image)
                    self.assertEqual(record["length"], len(image))
                else:
                    self.assertEqual(list(record), KEYS)
                    self.assertIsNone(record["length"])
                    self.assertTrue(all(record[n] is None for n, _, _ in FIELDS))
                    self.assertTrue(record["error"])
            if record["error"] is not None:
                failures.append(f"velmora-info: {name}: {record['error']}")
        self.assertIsNone(records[0]["error"])
        self.assertIsNone(records[1]["error"])
        self.assertEqual(records[2]["error"],
                         out_of_range_text(WHOLE_IMAGE_LENGTH - 1, WHOLE_IMAGE_LENGTH - 1))
        self.assertEqual(records[3]["error"], SHORT_IMAGE_FAILURE)
        self.assertIsNone(records[6]["error"])
        self.assertIsNone(records[7]["error"])
        self.assertEqual(run.err.splitlines(), failures)
        self.assertEqual(len(failures), 4)

    def test_json_escapes_every_awkward_byte_so_it_parses_back(self):
        run = self.run_program("--json", "awkward-low.bin", "awkward-high.bin")
        self.assertEqual(run.status, 0, run.err)
        for line in run.out.splitlines():
            # One line per object, and nothing a terminal could take as a command: no raw C0
            # control, DEL or C1 control inside it.
            self.assertFalse(any(is_control(c) for c in line), line)
        seen = "".join(r[n] for r in run.records() for n, _, _ in FIELDS)
        for char in ['"', "\\", "\x01", "\x1f", "\x7f", "\u20ac", "\u0081", "\xa0", "\xfe"]:
            self.assertIn(char, seen)

    def test_text_output_aligns_the_captions_and_leaves_out_fields_not_reached(self):
        names = ["exact.bin", "small.bin", "missing.bin", "awkward-high.bin"]
        run = self.run_program(*names)

        self.assertEqual(run.status, 1)
        blocks = run.out.split("\n\n")
        self.assertEqual(len(blocks), len(names))
        self.assertTrue(run.out.endswith("\n") and not run.out.endswith("\n\n"))
        for block, name in zip(blocks, names):
            lines = block.rstrip("\n").split("\n")
            self.assertEqual(lines[0], name)
            texts = expected_texts(self.images.get(name, b""))
            self.assertEqual(len(lines) - 1, len(texts))
            for line, (field, text) in zip(lines[1:], texts.items()):
                self.assertEqual(line, f"{field:<10} : {on_screen(text)}")
        self.assertEqual(run.err.splitlines()[0], f"velmora-info: small.bin: {SHORT_IMAGE_FAILURE}")
        self.assertTrue(run.err.splitlines()[1].startswith("velmora-info: missing.bin: "))
        self.assertEqual(len(run.err.splitlines()), 2)

    def test_a_folder_gives_its_images_at_every_depth_sorted_by_path(self):
        for given in ["tree", "tree/"]:
            with self.subTest(given):
                run = self.run_program("--json", native(given))
                self.assertEqual(run.status, 1)  # tree/Z.bin is short
                records = run.records()
                found = sorted(self.tree, key=lambda p: p.encode())
                self.assertEqual([r["path"] for r in records], [native(p) for p in found])
                for record, path in zip(records, found):
                    self.check_record(record, path, self.tree[path])
                self.assertEqual(run.err.splitlines(), [
                    f"velmora-info: {native('tree/Z.bin')}: {SHORT_IMAGE_FAILURE}"])

    def test_a_file_named_directly_is_read_whatever_its_name(self):
        run = self.run_program("--json", native("tree/sub/bin"), native("tree/notes.txt"))
        records = run.records()
        self.check_record(records[0], "tree/sub/bin", sample_image(WHOLE_IMAGE_LENGTH))
        self.assertEqual(records[1]["length"], len(b"not an image\n"))
        self.assertEqual(records[1]["error"],
                         out_of_range_text(FIELDS[0][1], len(b"not an image\n")))
        self.assertEqual(run.status, 1)

    def test_an_image_of_2_gib_or_more_is_refused(self):
        # Sparse, so they cost no disk.
        for name, length in [("huge.bin", 1 << 31), ("huger.bin", (1 << 32) + WHOLE_IMAGE_LENGTH)]:
            with open(os.path.join(self.root, name), "wb") as file:
                file.truncate(length)
        try:
            run = self.run_program("--json", "huge.bin", "huger.bin", "exact.bin")
        finally:
            for name in ["huge.bin", "huger.bin"]:
                os.remove(os.path.join(self.root, name))
        huge, huger, exact = run.records()
        for record in [huge, huger]:
            self.assertIsNone(record["length"])
            self.assertIsNone(record["Bootloader"])
        self.assertTrue(huge["error"])
        self.assertEqual(huger["error"], huge["error"])
        self.assertIsNone(exact["error"])
        self.assertEqual(run.status, 1)

    def test_exit_status_and_usage(self):
        cases = [
            (["full.bin"], 0, None),
            (["full.bin", "exact.bin", "tree/a.bin"], 0, None),
            (["full.bin", "small.bin", "exact.bin"], 1, None),
            (["missing.bin"], 1, None),
            (["empty.bin"], 1, None),
            (["--", "--json"], 1, None),
            ([], 2, "velmora-info: no PATH given"),
            (["--json"], 2, "velmora-info: no PATH given"),
            (["--bogus", "full.bin"], 2, "velmora-info: unknown option '--bogus'"),
            (["full.bin", "-j"], 2, "velmora-info: option '-j' needs a number"),
            (["-j", "0", "full.bin"], 2,
             "velmora-info: option '-j' needs a number from 1 to 256, not '0'"),
            (["--jobs=257", "full.bin"], 2,
             "velmora-info: option '--jobs' needs a number from 1 to 256, not '257'"),
            (["--jobs", "x", "full.bin"], 2,
             "velmora-info: option '--jobs' needs a number from 1 to 256, not 'x'"),
            (["--jobsx", "full.bin"], 2, "velmora-info: unknown option '--jobsx'"),
        ]
        for arguments, status, problem in cases:
            with self.subTest(arguments=arguments):
                run = self.run_program(*[native(a) for a in arguments])
                self.assertEqual(run.status, status, run.err)
                if status == 2:
                    self.assertEqual(run.err, f"{problem}\n{USAGE}\n")
                    self.assertEqual(run.out, "")
                if status == 0:
                    self.assertEqual(run.err, "")
                    self.assertEqual(run.out.count("\n\n"), len(arguments) - 1)
        # Each way of giving the number reads the same.
        expected = self.run_program("full.bin", "small.bin").raw
        for jobs in [["-j", "3"], ["-j3"], ["--jobs", "256"], ["--jobs=2"]]:
            with self.subTest(jobs=jobs):
                self.assertEqual(self.run_once(jobs + ["full.bin", "small.bin"]).raw, expected)

    def test_help_and_version_go_to_standard_output(self):
        run = self.run_program("--help")
        self.assertEqual(run.status, 0)
        self.assertTrue(run.out.startswith(USAGE + "\n"))
        self.assertIn("--json", run.out)
        self.assertIn("-j, --jobs N", run.out)
        self.assertEqual(run.err, "")
        run = self.run_program("--version")
        self.assertEqual((run.status, run.out, run.err), (0, f"velmora-info {VERSION}\n", ""))

    def test_the_readme_quotes_help_word_for_word(self):
        readme = os.path.join(os.path.dirname(os.path.abspath(__file__)), "../../README.md")
        with open(readme, encoding="utf-8") as file:
            quoted = re.search(r"^\$ velmora-info --help\n(.*?)^```$", file.read(), re.M | re.S)
        self.assertIsNotNone(quoted, "the README quotes no `$ velmora-info --help`")
        self.assertEqual(quoted.group(1), self.run_program("--help").out)

    def test_a_name_in_cyrillic_and_greek_letters(self):
        name = "прошивка-αβγ.Bin"
        self.write(name, sample_image(WHOLE_IMAGE_LENGTH))
        try:
            run = self.run_program("--json", name)
            self.assertEqual(run.status, 0, run.err)
            self.check_record(run.records()[0], name, sample_image(WHOLE_IMAGE_LENGTH))
            run = self.run_program(name)
            self.assertEqual(run.out.split("\n")[0], name)
        finally:
            os.remove(os.path.join(self.root, name))

    def test_nothing_is_written_or_created(self):
        self.run_program("--json", "full.bin", "missing.bin", "tree", "empty.bin")
        self.run_program("missing.bin", "nowhere/missing.bin")
        self.assertFalse(os.path.lexists(os.path.join(self.root, "missing.bin")))
        self.assertFalse(os.path.lexists(os.path.join(self.root, "nowhere")))
        self.assertEqual(self.snapshot(), self.before)


class VelmoraInfoPosix(Fixtures):
    """Links, pipes and devices, which only the Linux program meets like this."""

    def setUp(self):
        if WINE:
            self.skipTest("POSIX file kinds")

    def test_links_to_folders_are_not_followed_and_special_files_are_skipped(self):
        outside = tempfile.mkdtemp(prefix="velmora-info-outside-")
        try:
            with open(os.path.join(outside, "elsewhere.bin"), "wb") as file:
                file.write(sample_image(WHOLE_IMAGE_LENGTH))
            os.symlink(outside, os.path.join(self.root, "tree", "linked"))
            os.symlink(os.path.join(self.root, "exact.bin"),
                       os.path.join(self.root, "tree", "sub", "link.bin"))
            os.mkfifo(os.path.join(self.root, "tree", "sub", "pipe.bin"))
            # A link that leads to itself cannot be examined: reported, and the walk goes on.
            os.symlink("loop.bin", os.path.join(self.root, "tree", "sub", "loop.bin"))
            run = self.run_program("--json", "tree")
            paths = [r["path"] for r in run.records()]
            expected = sorted(list(self.tree) + ["tree/sub/link.bin", "tree/sub/loop.bin"],
                              key=lambda p: p.encode())
            self.assertEqual(paths, expected)
            loop = run.records()[paths.index("tree/sub/loop.bin")]
            self.assertEqual(loop["error"], os.strerror(errno.ELOOP))
            self.assertIn(f"velmora-info: tree/sub/loop.bin: {loop['error']}", run.err)
        finally:
            for name in ["tree/linked", "tree/sub/link.bin", "tree/sub/pipe.bin",
                         "tree/sub/loop.bin"]:
                os.remove(os.path.join(self.root, name))
            shutil.rmtree(outside)

    def test_pipes_and_devices_named_directly_are_refused_without_waiting(self):
        fifo = os.path.join(self.root, "pipe.bin")
        os.mkfifo(fifo)
        try:
            run = self.run_program("--json", "pipe.bin", "/dev/zero", "/dev/null")
        finally:
            os.remove(fifo)
        records = run.records()
        refusal = "This is not a regular file, so it cannot be read as a firmware image."
        self.assertEqual([r["error"] for r in records], [refusal] * 3)
        self.assertEqual([r["length"] for r in records], [None] * 3)
        self.assertEqual(run.status, 1)


class VelmoraInfoWindows(Fixtures):
    def setUp(self):
        if not WINE:
            self.skipTest("the Windows program's own wildcard matching")

    def test_wildcards_are_matched_case_blind_by_the_program(self):
        folder = os.path.join(self.root, "wild")
        os.makedirs(folder)
        for name in ["a.bin", "B.BIN", "ΑΒΓ-1.bin", "notes.txt", "c.bin.txt"]:
            with open(os.path.join(folder, name), "wb") as file:
                file.write(sample_image(WHOLE_IMAGE_LENGTH))
        try:
            cases = [
                ("wild\\*.Bin", ["wild\\B.BIN", "wild\\a.bin", "wild\\ΑΒΓ-1.bin"]),
                ("wild\\?.bin", ["wild\\B.BIN", "wild\\a.bin"]),
                ("wild\\αβγ*", ["wild\\ΑΒΓ-1.bin"]),
                ("wild\\*.TXT", ["wild\\c.bin.txt", "wild\\notes.txt"]),
                ("wil?", ["wild\\B.BIN", "wild\\a.bin", "wild\\ΑΒΓ-1.bin"]),
            ]
            for pattern, expected in cases:
                with self.subTest(pattern):
                    run = self.run_program("--json", pattern)
                    self.assertEqual([r["path"] for r in run.records()], expected)
            run = self.run_program("--json", "wild\\*.img")
            self.assertEqual(run.status, 1)
            self.assertEqual(run.records()[0]["path"], "wild\\*.img")
            self.assertTrue(run.records()[0]["error"])
            # As in cmd.exe's own commands, only the last component is a pattern: a '*' or
            # '?' before it is part of a name, which the system refuses as it refuses such a
            # name anywhere; a pattern in a folder that does not exist fails as that folder.
            given = ["wil*\\a.bin", "wil?\\*.bin", "nowhere\\*.bin", "nowhere\\a.bin",
                     "wild\\*.img"]
            run = self.run_program("--json", *given)
            self.assertEqual(run.status, 1)
            records = run.records()
            self.assertEqual([r["path"] for r in records], given)
            self.assertTrue(all(r["error"] and r["length"] is None for r in records))
            invalid, invalid_folder, no_folder, no_folder_file, no_match = \
                [r["error"] for r in records]
            self.assertEqual(invalid_folder, invalid)
            self.assertEqual(no_folder, no_folder_file)
            self.assertEqual(len({invalid, no_folder, no_match}), 3)
        finally:
            shutil.rmtree(folder)


    def test_the_long_path_forms_hold_no_wildcard(self):
        # The test's folder as Wine's drive Z: shows it, in the `\\?\` and `\\.\` forms.
        folder = "Z:" + self.root.replace("/", "\\")
        extended, device = "\\\\?\\" + folder, "\\\\.\\" + folder
        tree = sorted(self.tree, key=lambda p: p.encode())
        cases = [
            # A folder with a trailing backslash is walked.
            (extended + "\\tree\\", [extended + "\\" + native(p) for p in tree]),
            (extended + "\\tree", [extended + "\\" + native(p) for p in tree]),
            (device + "\\full.bin", [device + "\\full.bin"]),
            # A wildcard after the form is still one.
            (extended + "\\tree\\?.bin", [extended + "\\tree\\Z.bin",
                                           extended + "\\tree\\a.bin"]),
        ]
        for given, expected in cases:
            with self.subTest(given):
                run = self.run_program("--json", given)
                self.assertEqual([r["path"] for r in run.records()], expected, run.err)
                self.assertTrue(all(r["length"] for r in run.records()))

    def test_a_console_program_that_needs_only_system_dlls(self):
        headers = subprocess.run([OBJDUMP, "-p", PROGRAM], check=True,
                                 capture_output=True).stdout.decode()
        self.assertRegex(headers, r"Subsystem\s+00000003\s+\(Windows CUI\)")
        self.assertIn("Magic\t\t\t010b\t(PE32)", headers)
        needed = {name.lower() for name in re.findall(r"DLL Name: (\S+)", headers)}
        self.assertIn("kernel32.dll", needed)
        self.assertLessEqual(needed, {"kernel32.dll", "msvcrt.dll", "user32.dll"})

    def test_devices_named_directly_are_refused_without_waiting(self):
        run = self.run_program("--json", "NUL", "CON", "full.bin")
        nul, con, image = run.records()
        self.assertEqual(nul["error"],
                         "This is not a regular file, so it cannot be read as a firmware image.")
        # With no console attached the console cannot even be opened; either way, no wait.
        self.assertTrue(con["error"])
        self.assertEqual([nul["length"], con["length"]], [None, None])
        self.assertIsNone(image["error"])
        self.assertEqual(run.status, 1)

    def test_on_a_console_every_script_shows_as_it_should(self):
        # Wine gives a program whose standard handles are a terminal a real console, drawn
        # on that terminal by its console host. Bytes written to a console are taken in its
        # OEM code page, so only text written as UTF-16 shows these letters right.
        name = "прошивка-αβγ.Bin"
        self.write(name, sample_image(WHOLE_IMAGE_LENGTH, counting_bytes(0x80)))
        try:
            screen = self.run_on_terminal(name)
        finally:
            os.remove(os.path.join(self.root, name))
        lines = [line.rstrip(" ") for line in screen.split("\n")]
        texts = expected_texts(sample_image(WHOLE_IMAGE_LENGTH, counting_bytes(0x80)))
        self.assertIn(name, lines)
        self.assertIn(f"Bootloader : {on_screen(texts['Bootloader'])}".rstrip(" "), lines)
        self.assertIn(f"Userdb     : {on_screen(texts['Userdb'])}".rstrip(" "), lines)

    def run_on_terminal(self, *arguments):
        """What the program draws on a terminal, without the console host's escape codes."""
        main, terminal = pty.openpty()
        process = subprocess.Popen(["wine", PROGRAM] + list(arguments), cwd=self.root,
                                   stdin=terminal, stdout=terminal, stderr=terminal)
        os.close(terminal)
        drawn = b""
        try:
            while select.select([main], [], [], 60)[0]:
                try:
                    chunk = os.read(main, 65536)
                except OSError:  # the terminal's other end has gone
                    break
                if not chunk:
                    break
                drawn += chunk
        finally:
            os.close(main)
            self.assertEqual(process.wait(timeout=60), 0)
        text = re.sub(r"\x1b\[[0-9;?]*[A-Za-z]", "", drawn.decode("utf-8"))
        return text.replace("\r", "")


class VelmoraInfoNames(Fixtures):
    """Names that would command a terminal or are no UTF-8 at all: every record keeps its lines,
    and JSON names every file exactly."""

    @staticmethod
    def terminal_names():
        # Windows names cannot hold C0 controls; C1 controls and DEL they can.
        c0 = [] if WINE else ["\x1b]0;title\x07.bin", "\x1b[31mred.bin", "one\nfake.bin"]
        # A right-to-left override would show "rtl\u202enib.exe.bin" as "rtlnib.exe.bin"
        # backwards from it; an isolate and a mark alike reorder what follows.
        return c0 + ["c1-\x9b2J.bin", "del-\x7f.bin", "rtl\u202enib.exe.bin",
                     "iso\u2067late\u2069\u200f.bin", "alm-\u0645\u061c1.bin"]

    def make_names(self, folder, names, short):
        os.makedirs(os.path.join(self.root, folder))
        for name in names:
            image = sample_image(SHORT_IMAGE_LENGTH if name == short else WHOLE_IMAGE_LENGTH)
            with open(os.path.join(os.fsencode(self.root), os.fsencode(folder),
                           os.fsencode(name)), "wb") as file:
                file.write(image)
        self.addCleanup(shutil.rmtree, os.path.join(self.root, folder))

    def check_terminal_text(self, text, names, short):
        """The text report and failure line as a terminal gets them: nothing but line breaks
        among the controls, and one block of the expected lines per name."""
        self.assertFalse(any((is_control(c) and c != "\n") or ord(c) in BIDIRECTIONAL
                             for c in text), repr(text))
        lines = text.split("\n")
        for name in names:
            self.assertIn(native("names/") + name_on_screen(name), lines)
        self.assertIn(f"velmora-info: {native('names/')}{name_on_screen(short)}: "
                      f"{SHORT_IMAGE_FAILURE}", lines)
        # No name makes a line of its own: every line is a path, a field or a failure.
        for line in lines:
            self.assertTrue(line == "" or line.startswith(native("names/")) or
                            line.startswith("velmora-info: ") or
                            re.match(r"^[A-Za-z_]+ +: ", line), repr(line))

    def test_names_that_would_command_a_terminal(self):
        names = self.terminal_names()
        short = names[0]
        self.make_names("names", names, short)
        if WINE:
            # Wine's console host draws with escape codes of its own: read through pipes.
            run = self.run_program("names")
            text = run.out + run.err
        else:
            completed = subprocess.run(
                ["script", "-q", "-e", "-c", shlex.join([PROGRAM, "names"]), "/dev/null"],
                cwd=self.root, stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
            run = Run(completed)
            text = run.out.replace("\r\n", "\n")
        self.assertEqual(run.status, 1)
        self.check_terminal_text(text, names, short)

        run = self.run_program("--json", "names")
        self.assertEqual(run.status, 1)
        for line in run.out.splitlines():
            self.assertFalse(any(is_control(c) for c in line), repr(line))
        paths = [r["path"] for r in run.records()]
        self.assertEqual(paths, sorted((native("names/") + n for n in names),
                                       key=lambda p: p.encode()))

    def test_an_option_that_would_command_a_terminal(self):
        run = self.run_program("--\x1b]0;title\x07", "full.bin")
        self.assertEqual(run.status, 2)
        self.assertEqual(run.err, f"velmora-info: unknown option '--{PLACEHOLDER}]0;title"
                         f"{PLACEHOLDER}'\n{USAGE}\n")

    def test_names_that_are_not_utf8_keep_their_bytes(self):
        if WINE:
            self.skipTest("Linux names are bytes; the Windows program's unpaired surrogates "
                          "are shown by its unit tests")
        names = [b"\xe9.bin", b"\xff.bin", b"\xc3.bin"]
        self.make_names("bytes", names, None)
        run = self.run_program("--json", "bytes")
        self.assertEqual(run.status, 0, run.err)
        records = run.records()
        self.assertEqual(len(records), 3)
        found = []
        for record in records:
            self.assertEqual(list(record), KEYS_WITH_BYTES)
            self.assertEqual(record["path"], "bytes/\ufffd.bin")
            exact = base64.b64decode(record["path_bytes"], validate=True)
            found.append(exact)
            # The bytes name the file: it opens, and it is the image reported.
            with open(os.path.join(os.fsencode(self.root), exact), "rb") as file:
                texts = expected_texts(file.read())
            self.assertEqual({n: record[n] for n in texts}, texts)
        self.assertEqual(found, sorted(b"bytes/" + n for n in names))
        # A valid UTF-8 path has no path_bytes.
        self.assertEqual(list(self.run_program("--json", "full.bin").records()[0]), KEYS)
        # The text report shows each byte that is no UTF-8 as U+FFFD.
        self.assertEqual(self.run_program("bytes").out.count("bytes/\ufffd.bin\n"), 3)


class VelmoraInfoOutput(Fixtures):
    """Output that cannot be written is never taken for success."""

    def test_a_failed_write_is_reported_once(self):
        cases = [
            ("full", 'exec "$@" >/dev/full', ["full.bin"]),
            ("full_json", 'exec "$@" >/dev/full', ["--json", "full.bin", "exact.bin"]),
            ("full_help", 'exec "$@" >/dev/full', ["--help"]),
            ("closed", 'exec "$@" >&-', ["full.bin"]),
            ("closed_version", 'exec "$@" >&-', ["--version"]),
        ]
        for what, script, arguments in cases:
            with self.subTest(what):
                run = self.run_in_shell(script, *arguments)
                self.assertEqual(run.status, 3)
                self.assertRegex(run.err, r"^velmora-info: write error: [^\n]+\n$")

    # A pipe's reader that closes it early: the program ends as other tools do, by SIGPIPE on
    # Linux (the shell shows 141); where that signal is ignored, and on Windows, with status 3.
    # Quietly either way.
    def pipe_reader_gone_cases(self):
        cases = [("ignored", "trap '' PIPE; ", 3)]
        if not WINE:
            cases.append(("default", "", 128 + signal.SIGPIPE))
        return cases

    def test_a_pipe_reader_that_goes_away_ends_the_run_quietly(self):
        # Far more than a pipe holds, so the program is still writing when head leaves.
        arguments = ["--json"] + ["exact.bin"] * 2000
        for what, trap, status in self.pipe_reader_gone_cases():
            for jobs in [SERIAL, (), MANY]:
                with self.subTest(what, jobs=jobs):
                    run = self.run_in_shell(
                        trap + '"$@" | head -1; echo "status ${PIPESTATUS[0]}" >&2',
                        *jobs, *arguments)
                    self.assertEqual(json.loads(run.out)["path"], "exact.bin")
                    self.assertEqual(run.err, f"status {status}\n")

    def test_a_lost_output_ends_a_run_of_many_reads_at_once(self):
        # Every image fails, so standard error shows how far the run went: exactly as far as
        # the one-at-a-time run, up to the write that failed, and no further.
        arguments = ["--json"] + ["small.bin"] * 3000
        line = f"velmora-info: small.bin: {SHORT_IMAGE_FAILURE}\n"
        cases = [("full", 'exec "$@" >/dev/full', 3)] + [
            (f"pipe_reader_gone_{what}", trap + '"$@" | head -c 100 >/dev/null; '
             'echo "status ${PIPESTATUS[0]}" >&2', status)
            for what, trap, status in self.pipe_reader_gone_cases()]
        for what, script, status in cases:
            with self.subTest(what):
                runs = {jobs: self.run_in_shell(script, *jobs, *arguments)
                        for jobs in [SERIAL, (), MANY, ("--jobs", "256")]}
                serial = runs[SERIAL]
                failures = serial.err.splitlines(keepends=True)
                if what == "full":
                    self.assertEqual(serial.status, status)
                    self.assertRegex(failures.pop(), r"^velmora-info: write error: [^\n]+\n$")
                else:
                    self.assertEqual(failures.pop(), f"status {status}\n")
                # Some records were written before the output was lost, far from all.
                self.assertTrue(failures)
                self.assertLess(len(failures), 3000 // 2)
                self.assertEqual(set(failures), {line})
                for jobs, run in runs.items():
                    if WINE and what != "full":
                        # The Windows program writes each record before its failure line, so
                        # how many records a pipe took before its reader left is a matter of
                        # timing there: what holds is that each run stopped at the loss, with
                        # every line whole and the same status.
                        self.assertEqual(run.status, serial.status, " ".join(jobs))
                        lines = run.err.splitlines(keepends=True)
                        self.assertEqual(lines.pop(), f"status {status}\n", " ".join(jobs))
                        self.assertTrue(lines, " ".join(jobs))
                        self.assertLess(len(lines), 3000 // 2, " ".join(jobs))
                        self.assertEqual(set(lines), {line}, " ".join(jobs))
                        self.assertEqual(run.out, serial.out, " ".join(jobs))
                    else:
                        # Natively results are held and written 64 KiB at a time, so the run
                        # stops at the same record whatever the timing.
                        self.assertEqual(run.raw, serial.raw, " ".join(jobs))


class VelmoraInfoDepth(Fixtures):
    """Trees far deeper than the open-file limit, and past the system's longest path."""

    # Wine takes time that grows with the square of the depth to find a folder, and the
    # Windows walk holds no folder open while it goes deeper: there a tree whose paths are
    # longer than MAX_PATH shows what matters.
    @staticmethod
    def depth():
        return 400 if WINE else 2000

    @staticmethod
    def make_chain(folder_fd, depth, image_at):
        """`depth` folders "d" one in another under `folder_fd`; an image in the folder at each
        depth of `image_at`."""
        fd = os.dup(folder_fd)
        try:
            for level in range(1, depth + 1):
                os.mkdir("d", dir_fd=fd)
                inner = os.open("d", os.O_RDONLY | os.O_DIRECTORY, dir_fd=fd)
                os.close(fd)
                fd = inner
                if level in image_at:
                    image = os.open("x.bin", os.O_WRONLY | os.O_CREAT, 0o644, dir_fd=fd)
                    os.write(image, sample_image(WHOLE_IMAGE_LENGTH))
                    os.close(image)
        finally:
            os.close(fd)

    @staticmethod
    def remove_chain(path):
        # Bottom up through descriptors: the paths are too long for rmtree's own.
        def remove(fd):
            for name in os.listdir(fd):
                if name == "d":
                    inner = os.open("d", os.O_RDONLY | os.O_DIRECTORY, dir_fd=fd)
                    remove(inner)
                    os.close(inner)
                    os.rmdir("d", dir_fd=fd)
                else:
                    os.unlink(name, dir_fd=fd)
        limit = sys.getrecursionlimit()
        sys.setrecursionlimit(10000)
        try:
            fd = os.open(path, os.O_RDONLY | os.O_DIRECTORY)
            remove(fd)
            os.close(fd)
            os.rmdir(path)
        finally:
            sys.setrecursionlimit(limit)

    def test_every_depth_is_walked_whatever_the_open_file_limit(self):
        os.mkdir(os.path.join(self.root, "deep"))
        self.addCleanup(self.remove_chain, os.path.join(self.root, "deep"))
        root_fd = os.open(os.path.join(self.root, "deep"), os.O_RDONLY | os.O_DIRECTORY)
        try:
            self.make_chain(root_fd, self.depth(), {1, 300, self.depth()})
        finally:
            os.close(root_fd)
        low_limit = None if WINE else (lambda: resource.setrlimit(resource.RLIMIT_NOFILE, (64, 64)))
        run = self.run_program("--json", "deep", preexec_fn=low_limit)
        self.assertEqual(run.status, 0, run.err[:500])
        expected = [native("deep" + "/d" * level + "/x.bin") for level in (1, 300, self.depth())]
        # "d" sorts before "x.bin": the deepest comes first.
        self.assertEqual([r["path"] for r in run.records()], expected[::-1])
        self.assertTrue(all(r["error"] is None for r in run.records()))

    def test_a_deep_tree_under_a_low_open_file_limit(self):
        # Deeper than a limit of 16 or 20 files could hold open, folder by folder, at every
        # number of reads at once: the walk keeps open only what the limit leaves.
        if WINE:
            self.skipTest("the open-file limit is Linux's")
        os.mkdir(os.path.join(self.root, "narrow"))
        self.addCleanup(self.remove_chain, os.path.join(self.root, "narrow"))
        root_fd = os.open(os.path.join(self.root, "narrow"), os.O_RDONLY | os.O_DIRECTORY)
        depths = [1, 11, 12, 13, 16, 17, 20, 40]
        try:
            self.make_chain(root_fd, 40, set(depths))
        finally:
            os.close(root_fd)
        expected = ["narrow" + "/d" * level + "/x.bin" for level in reversed(depths)]
        for files in [16, 20]:
            def low_limit(files=files):
                resource.setrlimit(resource.RLIMIT_NOFILE, (files, files))
            runs = {jobs: self.run_once(jobs + ("--json", "narrow"), preexec_fn=low_limit)
                    for jobs in [SERIAL, (), ("--jobs", "64")]}
            serial = runs[SERIAL]
            with self.subTest(files=files):
                self.assertEqual(serial.status, 0, serial.err)
                self.assertEqual([r["path"] for r in serial.records()], expected)
                for jobs, run in runs.items():
                    self.assertEqual(run.raw, serial.raw, " ".join(jobs))

    def test_a_folder_past_the_longest_path_is_reported(self):
        if WINE:
            self.skipTest("the system's longest path is Linux's")
        os.mkdir(os.path.join(self.root, "deeper"))
        self.addCleanup(self.remove_chain, os.path.join(self.root, "deeper"))
        root_fd = os.open(os.path.join(self.root, "deeper"), os.O_RDONLY | os.O_DIRECTORY)
        try:
            self.make_chain(root_fd, 2100, {2000, 2100})
        finally:
            os.close(root_fd)
        run = self.run_program("--json", "deeper")
        self.assertEqual(run.status, 1)
        # Deepest first, as "d" sorts before "x.bin".
        too_long, found = run.records()
        self.assertEqual(found["path"], "deeper" + "/d" * 2000 + "/x.bin")
        self.assertIsNone(found["error"])
        # "deeper" and 2046 "/d" make 4098 bytes: the first path of PATH_MAX or more.
        self.assertEqual(too_long["path"], "deeper" + "/d" * 2045)
        self.assertEqual(too_long["error"], os.strerror(36))  # ENAMETOOLONG
        self.assertEqual(run.err, f"velmora-info: {too_long['path']}: {too_long['error']}\n")


class VelmoraInfoShortOfMemory(Fixtures):
    """Under a memory limit the program reads with the threads that fit, and prints what one
    image after another prints."""

    def test_under_a_memory_limit_the_same_bytes_and_no_abort(self):
        if WINE:
            self.skipTest("a Linux process's address-space limit (ulimit -v)")
        if SANITIZED:
            self.skipTest("a sanitizer takes more address space than any limit here")
        for folder in range(10):
            for number in range(30):
                path = os.path.join(self.root, "many", f"f{folder}", f"{number:02}.bin")
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "wb") as file:
                    file.truncate(WHOLE_IMAGE_LENGTH)
                    file.seek(FIELDS[0][1])
                    file.write(f"IMAGE {folder} {number}".encode())
        self.addCleanup(shutil.rmtree, os.path.join(self.root, "many"))
        # KiB, as ulimit -v takes them: from what one image after another needs, up to where
        # every reader thread's stack and heap of the C library's default once ran out.
        for limit in [8000, 16000, 32000, 100000, 400000]:
            def memory_limit(limit=limit):
                resource.setrlimit(resource.RLIMIT_AS, (limit * 1024, limit * 1024))
            with self.subTest(limit=limit):
                runs = {jobs: self.run_once(jobs + ("--json", "many"), preexec_fn=memory_limit)
                        for jobs in [SERIAL, (), ("--jobs", "64"), ("--jobs", "256")]}
                serial = runs[SERIAL]
                self.assertEqual(serial.status, 0, serial.err)
                self.assertEqual(len(serial.records()), 300)
                for jobs, run in runs.items():
                    self.assertEqual(run.raw, serial.raw, " ".join(jobs))


class VelmoraInfoColdCache(Fixtures):
    """Images whose bytes are on the disk only, not in the page cache, are read by reader
    threads from the first; the same images in the cache by the walk alone."""

    def test_a_cold_cache_starts_readers_and_a_warm_one_none(self):
        if WINE:
            self.skipTest("the kernel's word on the page cache is Linux's")
        if shutil.which("strace") is None:
            self.skipTest("strace, which counts the threads started, is not installed")
        folder = os.path.join(self.root, "cold")
        os.mkdir(folder)
        self.addCleanup(shutil.rmtree, folder)
        paths = []
        for number in range(24):
            path = os.path.join(folder, f"{number:02}.bin")
            with open(path, "wb") as file:
                file.write(sample_image(WHOLE_IMAGE_LENGTH))
                os.fsync(file.fileno())
            paths.append(path)

        def drop_from_the_cache():
            # The kernel lets go of these files' pages, and of nobody else's; no root needed.
            for path in paths:
                fd = os.open(path, os.O_RDONLY)
                os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)
                os.close(fd)

        def cached(path):
            """Whether the kernel says the first window is in memory; None where it says
            nothing."""
            fd = os.open(path, os.O_RDONLY)
            try:
                os.preadv(fd, [bytearray(8)], FIELDS[0][1], os.RWF_NOWAIT)
                return True
            except BlockingIOError:
                return False
            except OSError as error:
                if error.errno in (errno.EOPNOTSUPP, errno.EINVAL, errno.ENOSYS):
                    return None
                raise
            finally:
                os.close(fd)

        drop_from_the_cache()
        said = cached(paths[-1])
        if said is None:
            self.skipTest("this file system does not say whether a read would wait")
        if said:
            self.skipTest("the kernel kept these files' pages in memory")

        # LeakSanitizer cannot run under ptrace, which strace counts the threads with: there
        # the leaks are left to the program's other runs.
        environment = dict(os.environ)
        if SANITIZED:
            environment["ASAN_OPTIONS"] = ":".join(
                filter(None, [environment.get("ASAN_OPTIONS"), "detect_leaks=0"]))

        def threads_started(*arguments):
            trace = os.path.join(self.root, "threads.trace")
            completed = subprocess.run(
                ["strace", "-f", "--seccomp-bpf", "-qq", "-e", "trace=clone,clone3", "-o",
                 trace, PROGRAM, *arguments], cwd=self.root, stdin=subprocess.DEVNULL,
                capture_output=True, timeout=120, env=environment)
            with open(trace) as lines:
                started = sum(1 for line in lines if re.search(r"\bclone3?\(", line))
            os.remove(trace)
            return Run(completed), started

        cold, cold_threads = threads_started("--json", "cold")
        warm, warm_threads = threads_started("--json", "cold")
        serial = self.run_once(SERIAL + ("--json", "cold"))
        self.assertEqual(cold.raw, serial.raw)
        self.assertEqual(warm.raw, serial.raw)
        self.assertEqual(len(serial.records()), len(paths))
        self.assertGreater(cold_threads, 1, "the cold cache was read as a warm one")
        self.assertEqual(warm_threads, 0, "the warm cache started threads")


class VelmoraInfoUnprivileged(Fixtures):
    """What an ordinary user cannot read is reported, never skipped in silence."""

    USER = 65534

    def setUp(self):
        if os.geteuid() != 0:
            self.skipTest("needs root, to run the program as another user with setpriv")
        if shutil.which("setpriv") is None:
            self.skipTest("setpriv (util-linux) is not installed")

    def test_an_unenterable_folder_and_an_unreadable_image(self):
        # A folder of its own in /tmp that the user can reach: the test's tree may lie under a
        # folder only root can enter.
        place = tempfile.mkdtemp(prefix="velmora-info-unprivileged-")
        self.addCleanup(shutil.rmtree, place)
        os.chmod(place, 0o755)
        program = os.path.join(place, os.path.basename(PROGRAM))
        shutil.copy(PROGRAM, program)
        tree = os.path.join(place, "p")
        for folder, name, mode in [("x", "b.bin", 0o644), ("", "secret.bin", 0o000),
                                   ("", "open.bin", 0o644)]:
            os.makedirs(os.path.join(tree, folder), exist_ok=True)
            path = os.path.join(tree, folder, name)
            with open(path, "wb") as file:
                file.write(sample_image(WHOLE_IMAGE_LENGTH))
            os.chmod(path, mode)
        # Listable but not enterable: read without search permission.
        os.chmod(os.path.join(tree, "x"), 0o644)
        os.chmod(tree, 0o755)

        home = os.path.join(place, "home")
        os.mkdir(home)
        os.chown(home, self.USER, self.USER)
        environment = dict(os.environ, HOME=home)
        command = [program]
        if WINE:
            # Wine runs only in a prefix of the user's own.
            environment["WINEPREFIX"] = os.path.join(home, "wineprefix")
            command = ["wine", program]
        def run_as_user(jobs):
            return subprocess.run(
                ["setpriv", f"--reuid={self.USER}", f"--regid={self.USER}", "--clear-groups"] +
                command + list(jobs) + ["--json", native("p")],
                cwd=place, env=environment, stdin=subprocess.DEVNULL, capture_output=True,
                timeout=300)
        completed = run_as_user(MANY)
        # Wine says on its first start that it made the prefix: compared once it is made.
        self.assertEqual(run_as_user(SERIAL).stdout, completed.stdout)
        self.assertEqual(Run(run_as_user(SERIAL)).raw, Run(run_as_user(MANY)).raw)
        if WINE:
            subprocess.run(["setpriv", f"--reuid={self.USER}", f"--regid={self.USER}",
                            "--clear-groups", "wineserver", "-k"], env=environment, check=False)
            subprocess.run(["setpriv", f"--reuid={self.USER}", f"--regid={self.USER}",
                            "--clear-groups", "wineserver", "-w"], env=environment, check=False)
        run = Run(completed)
        self.assertEqual(run.status, 1, run.err)
        records = {r["path"]: r for r in run.records()}
        # Linux lists the folder and fails on its image; Wine, which must look into every
        # entry to list a folder, fails on the folder.
        unreadable = ["p/secret.bin", "p/x" if WINE else "p/x/b.bin"]
        self.assertEqual(list(records), [native(p) for p in ["p/open.bin"] + unreadable])
        self.assertIsNone(records[native("p/open.bin")]["error"])
        for path in unreadable:
            with self.subTest(path):
                error = records[native(path)]["error"]
                self.assertTrue(error)
                self.assertIn(f"velmora-info: {native(path)}: {error}", run.err.splitlines())
        # Wine says on its first start that it made the prefix.
        failures = [line for line in run.err.splitlines() if line.startswith("velmora-info:")]
        self.assertEqual(len(failures), 2, run.err)


if __name__ == "__main__":
    if sys.argv[1:] in (["-h"], ["--help"]):
        print(__doc__)
        sys.exit(0)
    options = sys.argv[3:]
    SANITIZED = options[-1:] == ["--sanitized"]
    if SANITIZED:
        options = options[:-1]
    WINE = len(options) == 2 and options[0] == "--wine"
    if (len(sys.argv) < 3 or any(a.startswith("-") for a in sys.argv[1:3])
            or (options and not WINE)):
        print(next(line for line in __doc__.splitlines() if line.startswith("Usage:")),
              file=sys.stderr)
        sys.exit(2)
    PROGRAM, VERSION = os.path.abspath(sys.argv[1]), sys.argv[2]
    OBJDUMP = options[1] if WINE else ""
    if WINE:
        # One wineserver for every run, in this test's own prefix: a fresh one per run would
        # cost seconds each. Stopped at the end, which touches no other prefix. One left over
        # from an interrupted run refuses to start, and serves as well. The first start also
        # starts Wine's own services, which live as long as the wineserver: they must not
        # inherit the pipes of a run whose output the test waits for.
        quiet = {"stdin": subprocess.DEVNULL, "stdout": subprocess.DEVNULL,
                 "stderr": subprocess.DEVNULL}
        subprocess.run(["wineserver", "-p"], check=False, **quiet)
        subprocess.run(["wine", PROGRAM, "--version"], check=True, timeout=300, **quiet)
        try:
            outcome = unittest.main(argv=sys.argv[:1], verbosity=2, exit=False).result
        finally:
            subprocess.run(["wineserver", "-k"], check=False)
            subprocess.run(["wineserver", "-w"], check=False)
    else:
        outcome = unittest.main(argv=sys.argv[:1], verbosity=2, exit=False).result
    sys.exit(0 if outcome.wasSuccessful() else 1)
