#!/usr/bin/env python3
"""Checks the Debian package as a user meets it, without installing it on this machine: what
dpkg-deb shows of its control fields and files, that apt would install it, what lintian says
of it, and its files unpacked with dpkg -x into a temporary folder: the programs run from
there, the desktop entry validated, the icons and the changelog read.

Usage: check_deb.py DEB SOURCE_DIR VERSION SCREENSHOTS
Run it with an X display in DISPLAY (tests/in_xvfb.sh): the unpacked velmora is used through its
windows, and SCREENSHOTS-main.png and SCREENSHOTS-about.png show them as they were found."""
import argparse
import configparser
import gzip
import os
import re
import struct
import subprocess
import sys
import tempfile
from pathlib import Path

from program_window import close_both_windows

# The tags lintian still gives, each with why it stays. Any other tag, at any level, fails.
ACCEPTED_TAGS = {
    # The programs are compiled with -D_FORTIFY_SOURCE=2, but none of their calls copies into a
    # buffer whose size the compiler knows, so no checked (_chk) variant is linked and lintian
    # has nothing to see the flag by.
    "hardening-no-fortify-functions",
}


def run(*command, **options):
    return subprocess.run(command, capture_output=True, text=True, **options)


def control_fields(info):
    """The control fields in the output of dpkg-deb --info, continuation lines joined."""
    fields, name = {}, None
    for line in info.splitlines():
        field = re.match(r"^ ([A-Za-z-]+): (.*)$", line)
        if field:
            name = field[1]
            fields[name] = field[2]
        elif name and line.startswith("  "):
            fields[name] += "\n" + line[2:]
    return fields


def contents(listing):
    """(path, mode, owner) for each entry of dpkg-deb --contents."""
    entries = []
    for line in listing.splitlines():
        mode, owner, _size, _date, _time, path = line.split(None, 5)
        entries.append((path, mode, owner))
    return entries


def png_size(path):
    header = path.read_bytes()[:24]
    if header[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    return struct.unpack(">II", header[16:24])


def check_copyright(path, licence):
    """The copyright file in Debian's machine-readable form: one paragraph for every file,
    under the MIT licence, whose text is LICENSE's, line for line."""
    text = path.read_text()
    paragraphs = text.split("\n\n")
    failures = []
    if not paragraphs[0].startswith(
            "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"):
        failures.append(f"the copyright file has no Format line: {paragraphs[0]!r}")
    files = next((p for p in paragraphs if p.startswith("Files: *\n")), "")
    body = re.search(r"^License: MIT\n((?: .*\n?)+)", files, re.M)
    if not body:
        return failures + [f"the copyright file has no MIT licence for Files: *: {text!r}"]
    stated = [line[1:] if line != " ." else "" for line in body[1].splitlines()]
    wanted = licence.read_text().split("\n\n", 2)[2].strip("\n").splitlines()
    if stated != wanted:
        failures.append("the copyright file's licence text is not LICENSE's")
    return failures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("deb", type=Path)
    parser.add_argument("source", type=Path)
    parser.add_argument("version")
    parser.add_argument("screenshots", help="path and start of the screenshots' names")
    args = parser.parse_args()
    failures = []

    def expect(condition, what):
        if not condition:
            failures.append(what)

    programs = ["velmora", "velmora-info"]
    icon_sizes = sorted(p.name for p in (args.source / "resources/hicolor").iterdir())
    expect(icon_sizes, "no icon sizes found in resources/hicolor")
    wanted = {"./usr/share/applications/velmora.desktop", "./usr/share/doc/velmora/copyright",
              "./usr/share/doc/velmora/changelog.gz",
              "./usr/share/metainfo/org.example.velmora.metainfo.xml"}
    wanted |= {f"./usr/bin/{program}" for program in programs}
    wanted |= {f"./usr/share/man/man1/{program}.1.gz" for program in programs}
    wanted |= {f"./usr/share/icons/hicolor/{size}/apps/velmora.png" for size in icon_sizes}

    # Control fields, as dpkg-deb --info shows them.
    info = run("dpkg-deb", "--info", str(args.deb), check=True).stdout
    fields = control_fields(info)
    architecture = run("dpkg", "--print-architecture", check=True).stdout.strip()
    for name, value in [("Package", "velmora"), ("Version", args.version),
                        ("Architecture", architecture), ("Section", "utils")]:
        expect(fields.get(name) == value, f"{name} is {fields.get(name)!r}, not {value!r}")
    expect(args.deb.name == f"velmora_{args.version}_{architecture}.deb",
           f"the package file is named {args.deb.name}")
    for name in ["Maintainer", "Description", "Installed-Size"]:
        expect(fields.get(name), f"no {name} field")
    for member in ["control", "md5sums"]:
        expect(re.search(rf"lines\s+{member}\s*$", info, re.M),
               f"the control archive holds no {member}")
    # dpkg-shlibdeps names every library the binaries link, each with the least version whose
    # symbols they use: Qt's widgets library and the C library at least.
    depends = dict(re.findall(r"([a-z0-9.+-]+) \(>= ([^)]+)\)", fields.get("Depends", "")))
    for library in ["libc6", "libstdc++6", "libqt6core6", "libqt6widgets6"]:
        expect(library in depends, f"Depends does not name {library} with a version: "
               f"{fields.get('Depends')!r}")

    # Files, as dpkg-deb --contents shows them: exactly the wanted ones, owned by root, with
    # the permissions Debian expects.
    entries = contents(run("dpkg-deb", "--contents", str(args.deb), check=True).stdout)
    files = {path for path, mode, _ in entries if not mode.startswith("d")}
    for path in sorted(wanted - files):
        failures.append(f"the package does not hold {path}")
    for path in sorted(files - wanted):
        failures.append(f"the package holds {path}, which it should not")
    for path, mode, owner in entries:
        expected = ("drwxr-xr-x" if mode.startswith("d") else
                    "-rwxr-xr-x" if path.startswith("./usr/bin/") else "-rw-r--r--")
        expect(mode == expected and owner == "root/root", f"{path} is {mode} {owner}")

    # The one command the README gives for installing, simulated: apt resolves the package's
    # dependencies from this machine but changes nothing.
    simulated = run("apt-get", "install", "--simulate", f"./{args.deb.name}", cwd=args.deb.parent)
    expect(simulated.returncode == 0 and f"Inst velmora ({args.version} " in simulated.stdout,
           f"apt-get install --simulate ./{args.deb.name}: {simulated.stdout}{simulated.stderr}")

    # lintian, at every level.
    linted = run("lintian", "--allow-root", "--display-info", "--pedantic", "--display-experimental",
                 "--show-overrides", str(args.deb))
    print(linted.stdout, end="")
    expect(linted.returncode == 0, f"lintian exited with {linted.returncode}: {linted.stderr}")
    for level, tag in re.findall(r"^([A-Z]): velmora[^:]*: (\S+)", linted.stdout, re.M):
        expect(tag in ACCEPTED_TAGS, f"lintian: {level}: {tag}")

    with tempfile.TemporaryDirectory() as folder:
        root = Path(folder) / "root"
        subprocess.run(["dpkg", "-x", str(args.deb), str(root)], check=True)
        control = Path(folder) / "DEBIAN"
        subprocess.run(["dpkg-deb", "-e", str(args.deb), str(control)], check=True)

        summed = run("md5sum", "--check", "--quiet", str(control / "md5sums"), cwd=root)
        expect(summed.returncode == 0, f"md5sums do not match: {summed.stdout}{summed.stderr}")
        listed = {"./" + line.split(None, 1)[1]
                  for line in (control / "md5sums").read_text().splitlines()}
        expect(listed == files, f"md5sums lists {sorted(listed ^ files)} differently")

        if (root / "usr/bin/velmora-info").is_file():
            version = run(str(root / "usr/bin/velmora-info"), "--version")
            expect(version.returncode == 0 and version.stdout == f"velmora-info {args.version}\n",
                   f"velmora-info --version gave status {version.returncode}, "
                   f"{version.stdout!r} {version.stderr!r}")

        entry = root / "usr/share/applications/velmora.desktop"
        validated = run("desktop-file-validate", str(entry))
        expect(validated.returncode == 0 and not validated.stdout + validated.stderr,
               f"desktop-file-validate: {validated.stdout}{validated.stderr}")
        keys = dict(line.split("=", 1) for line in entry.read_text().splitlines() if "=" in line)
        program = root / "usr/bin" / keys.get("Exec", "").split(" ")[0]
        expect(program.is_file() and os.access(program, os.X_OK),
               f"the desktop entry starts {keys.get('Exec')!r}, which the package lacks")
        for size in icon_sizes:
            icon = root / f"usr/share/icons/hicolor/{size}/apps/{keys.get('Icon')}.png"
            side = size.split("x")
            expect(icon.is_file() and png_size(icon) == (int(side[0]), int(side[1])),
                   f"{icon.relative_to(root)} is not a {size} PNG")

        changelog = gzip.decompress((root / "usr/share/doc/velmora/changelog.gz").read_bytes())
        newest = changelog.decode().splitlines()[0]
        expect(newest.startswith(f"velmora ({args.version}) "),
               f"the changelog's newest entry is {newest!r}")
        maintainer = fields.get("Maintainer")
        expect(f" -- {maintainer}  " in changelog.decode(),
               f"the changelog is not signed by the Maintainer, {maintainer!r}")
        failures += check_copyright(root / "usr/share/doc/velmora/copyright",
                                    args.source / "LICENSE")

        # Every manual page names the version it documents.
        for program in programs:
            page = root / f"usr/share/man/man1/{program}.1.gz"
            heading = gzip.decompress(page.read_bytes()).decode().splitlines()[0]
            expect(f'"Velmora {args.version}"' in heading,
                   f"{program}.1 does not name Velmora {args.version}: {heading!r}")

        # The unpacked desktop program through a session: both windows shown and closed. It
        # keeps its settings in a home of its own, so this machine's user keeps theirs, and
        # they must be where the manual page says.
        home = Path(folder) / "home"
        home.mkdir()
        environment = dict(os.environ, HOME=str(home))
        environment.pop("XDG_CONFIG_HOME", None)
        failures += close_both_windows([str(root / "usr/bin/velmora")],
                                       args.source / "resources", args.screenshots,
                                       env=environment)
        settings = configparser.ConfigParser()
        settings.read(home / ".config/Velmora/Velmora.ini")
        expect(settings.has_section("formXY") and
               {"x", "y", "x1", "y1"} <= set(settings["formXY"]),
               "after the session ~/.config/Velmora/Velmora.ini holds no window positions")

    for failure in failures:
        print(f"FAIL: {failure}", file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
