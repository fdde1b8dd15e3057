#!/usr/bin/env python3
"""Checks the Windows zip as a user meets it: what it holds, its README.txt, that its programs
need nothing beyond what every Windows system has, and its programs unpacked into a temporary
folder and run from there under Wine, in a fresh Wine prefix: velmora-info.exe --version,
Velmora.exe through a session of both its windows, and its settings where README.txt says,
removed as it says.

Usage: check_zip.py ZIP SOURCE_DIR VERSION OBJDUMP WINEPREFIX SCREENSHOTS
Run it with an X display in DISPLAY (tests/in_xvfb.sh) and Wine's environment
(scripts/wine-in-prefix). WINEPREFIX is made anew first (tests/wine/new_prefix.sh). Velmora.exe is used through its windows, and SCREENSHOTS-main.png and SCREENSHOTS-about.png show them as
they were found."""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile
from pathlib import Path

from program_window import close_both_windows

SYSTEM_DLLS = {"advapi32.dll", "comctl32.dll", "comdlg32.dll", "gdi32.dll", "kernel32.dll",
               "msvcrt.dll", "shell32.dll", "user32.dll"}


def imported_dlls(objdump, exe):
    listing = subprocess.run([objdump, "-p", str(exe)], check=True, capture_output=True,
                             text=True).stdout
    return {name.lower() for name in re.findall(r"DLL Name: (\S+)", listing)}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("zip", type=Path)
    parser.add_argument("source", type=Path)
    parser.add_argument("version")
    parser.add_argument("objdump")
    parser.add_argument("wineprefix", type=Path)
    parser.add_argument("screenshots", help="path and start of the screenshots' names")
    args = parser.parse_args()
    failures = []

    def expect(condition, what):
        if not condition:
            failures.append(what)

    top = f"Velmora-{args.version}-win32"
    expect(args.zip.name == f"{top}.zip", f"the zip is named {args.zip.name}")
    programs = ["Velmora.exe", "velmora-info.exe"]
    wanted = {f"{top}/{name}" for name in programs + ["README.txt", "LICENSE.txt"]}
    with zipfile.ZipFile(args.zip) as archive:
        expect(archive.testzip() is None, "the zip is damaged")
        names = {info.filename for info in archive.infolist() if not info.is_dir()}
        folders = {info.filename for info in archive.infolist() if info.is_dir()}
        for name in sorted(wanted - names):
            failures.append(f"the zip does not hold {name}")
        for name in sorted(names - wanted):
            failures.append(f"the zip holds {name}, which it should not")
        expect(folders <= {f"{top}/"}, f"the zip holds folders {sorted(folders)}")

        folder = Path(tempfile.mkdtemp())
        try:
            archive.extractall(folder)
            unpacked = folder / top
            failures += check_readme(unpacked / "README.txt")
            failures += check_licence(unpacked / "LICENSE.txt", args.source / "LICENSE")
            for program in programs:
                exe = unpacked / program
                if exe.is_file():
                    extra = imported_dlls(args.objdump, exe) - SYSTEM_DLLS
                    expect(not extra, f"{program} needs {sorted(extra)}")
            failures += run_under_wine(args, unpacked)
        finally:
            shutil.rmtree(folder)

    for failure in failures:
        print(f"FAIL: {failure}", file=sys.stderr)
    return 1 if failures else 0


def check_readme(readme):
    if not readme.is_file():
        return []
    data = readme.read_bytes()
    failures = []
    # Notepad on older Windows shows a file with bare line feeds as one long line.
    if data.count(b"\n") != data.count(b"\r\n") or not data.endswith(b"\r\n"):
        failures.append("README.txt has line ends other than CR LF")
    if not data.isascii():
        failures.append("README.txt is not plain ASCII")
    text = data.decode("ascii", errors="replace")
    for needed in ["HKEY_CURRENT_USER\\Software\\Velmora", "reg delete HKCU\\Software\\Velmora",
                   "Velmora.exe", "velmora-info.exe"]:
        if needed not in text:
            failures.append(f"README.txt does not say {needed!r}")
    return failures


def check_licence(licence, source):
    """LICENSE.txt is the repository's LICENSE, with the line ends Notepad needs."""
    if not licence.is_file():
        return []
    if licence.read_bytes() != source.read_bytes().replace(b"\n", b"\r\n"):
        return ["LICENSE.txt is not LICENSE with CR LF line ends"]
    return []


def run_under_wine(args, unpacked):
    failures = []
    subprocess.run([args.source / "tests" / "wine" / "new_prefix.sh", args.wineprefix], check=True)
    environment = dict(os.environ, WINEPREFIX=str(args.wineprefix))
    try:
        if (unpacked / "velmora-info.exe").is_file():
            version = subprocess.run(["wine", "velmora-info.exe", "--version"], cwd=unpacked,
                                     env=environment, capture_output=True, text=True,
                                     timeout=120)
            output = version.stdout.replace("\r\n", "\n")
            if version.returncode != 0 or output != f"velmora-info {args.version}\n":
                failures.append(f"velmora-info.exe --version gave status {version.returncode}, "
                                f"{version.stdout!r} {version.stderr!r}")
        failures += close_both_windows(["wine", "Velmora.exe"], args.source / "resources",
                                       args.screenshots, cwd=unpacked, env=environment)

        # What README.txt says of the settings: after the session they are under the key it
        # names, and its command removes them.
        def reg(*arguments):
            return subprocess.run(["wine", "reg", *arguments], env=environment,
                                  capture_output=True, text=True, timeout=120)

        stored = reg("query", "HKCU\\Software\\Velmora\\formXY")
        names = set(re.findall(r"^\s+(\S+)\s+REG_SZ", stored.stdout, re.M))
        if stored.returncode != 0 or not {"x", "y", "x1", "y1"} <= names:
            failures.append("after the session HKCU\\Software\\Velmora\\formXY holds "
                            f"{sorted(names)}: {stored.stdout!r} {stored.stderr!r}")
        removed = reg("delete", "HKCU\\Software\\Velmora", "/f")
        if removed.returncode != 0 or reg("query", "HKCU\\Software\\Velmora").returncode == 0:
            failures.append(f"README.txt's reg delete left the settings: {removed.stderr!r}")
    finally:
        subprocess.run(["wineserver", "-k"], env=environment, capture_output=True)
    return failures


if __name__ == "__main__":
    sys.exit(main())
