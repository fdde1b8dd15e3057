#!/usr/bin/env python3
"""Checks that the version is written in one place: in a copy of the sources whose project()
names another version, the configure refuses until the changelog has an entry for it and the
pictures were drawn for it, and then every file it makes that names a version names the new
one: the Windows version record's header and manifest, both manual pages, the metainfo, the
package names and velmora-info's --version.

Usage: check_version_change.py SOURCE_DIR WORK_DIR"""
import json
import re
import shutil
import subprocess
import sys
from pathlib import Path

NEW = "1.2.3"
ENTRY = f"""velmora ({NEW}) unstable; urgency=medium

  * A release made by the test of the one version.

 -- @VELMORA_MAINTAINER@  Fri, 05 Mar 2027 09:30:00 +0000

"""


def configure(source, tree, *options):
    return subprocess.run(["cmake", "-S", str(source), "-B", str(tree), "-DBUILD_TESTING=OFF",
                           *options], capture_output=True, text=True)


def main(source, work):
    source, work = Path(source), Path(work)
    shutil.rmtree(work, ignore_errors=True)
    copy = work / "source"
    shutil.copytree(source, copy, ignore=shutil.ignore_patterns("build", "dist", ".git"))
    failures = []

    def expect(condition, what):
        if not condition:
            failures.append(what)

    top = copy / "CMakeLists.txt"
    top.write_text(re.sub(r"project\(Velmora VERSION [0-9.]+ ", f"project(Velmora VERSION {NEW} ",
                          top.read_text(), count=1))
    changelog = copy / "packaging/changelog.in"

    # Each step a new version needs, in turn: the configure names the next one missing.
    steps = [
        ("the version alone", lambda: None, "changelog.in's newest entry is not"),
        ("with its changelog entry",
         lambda: changelog.write_text(ENTRY + changelog.read_text()), "make_assets.sh"),
        ("with its pictures", lambda: (copy / "resources/assets-version").write_text(NEW + "\n"),
         None),
    ]
    linux = work / "linux"
    for name, step, refusal in steps:
        step()
        configured = configure(copy, linux)
        said = configured.stdout + configured.stderr
        if refusal:
            expect(configured.returncode != 0 and refusal in said,
                   f"{name}: the configure did not refuse with {refusal!r}: {said[-600:]}")
        else:
            expect(configured.returncode == 0, f"{name}: the configure failed: {said[-600:]}")
    if failures:
        return report(failures)

    windows = work / "windows"
    configured = configure(copy, windows,
                           f"-DCMAKE_TOOLCHAIN_FILE={copy}/cmake/mingw-w64-i686.cmake")
    expect(configured.returncode == 0, f"the Windows configure failed: {configured.stderr}")

    header = (windows / "resources/version.h").read_text()
    for macro, value in [("MAJOR", "1"), ("MINOR", "2"), ("PATCH", "3"), ("BUILD", "0"),
                         ("TEXT", '"1.02.3"')]:
        expect(re.search(rf"^#define VELMORA_VERSION_{macro} {re.escape(value)}$", header, re.M),
               f"version.h does not define VELMORA_VERSION_{macro} {value}")
    expect(f'#define VELMORA_PRODUCT_NAME "Velmora {NEW}"' in header,
           "version.h's product name is not the new version's")
    manifest = (windows / "resources/velmora.manifest").read_text()
    expect(f'<assemblyIdentity version="{NEW}.0"' in manifest, "the manifest's version is old")
    for page in ["velmora.1", "velmora-info.1"]:
        heading = (linux / "docs" / page).read_text().splitlines()[0]
        expect(f'"Velmora {NEW}"' in heading, f"{page} says {heading!r}")
    metainfo = (linux / "packaging/org.example.velmora.metainfo.xml").read_text()
    expect(f'<release version="{NEW}" date="2027-03-05">' in metainfo,
           "the metainfo's newest release is not the new version of the changelog's date")
    for tree, name in [(linux, f'CPACK_PACKAGE_VERSION "{NEW}"'),
                       (windows, f'CPACK_PACKAGE_FILE_NAME "Velmora-{NEW}-win32"')]:
        expect(name in (tree / "CPackConfig.cmake").read_text(),
               f"{tree.name}'s CPackConfig.cmake lacks {name}")
    commands = json.loads((linux / "compile_commands.json").read_text())
    expect(any(f'VELMORA_VERSION_STRING=\\"{NEW}\\"' in command["command"]
               for command in commands), "velmora-info is not compiled with the new version")
    return report(failures)


def report(failures):
    for failure in failures:
        print(f"FAIL: {failure}", file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
