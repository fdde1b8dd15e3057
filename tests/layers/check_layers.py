#!/usr/bin/env python3
"""Checks that the layers of src/ depend as the layering says: a file includes only from its
own layer and the layers that layer may use, so the folder alone tells a reader what a file
may use. The layers are a graph, not a line: inspection and settings use neither each other
nor forms, and the command line stands beside ui on top, using inspection and common only.
And a portable file (one whose name has no _win32, _qt or _posix suffix) includes nothing
of a platform: no <windows.h>, no Qt header, no xcb, no _win32.h or _qt.h of ours; a file
of one windowing platform includes nothing of the other.

The build refuses a forbidden layer include too (each layer has an include root of its own,
src/CMakeLists.txt); this check also names the arrow, and the platform rules are its alone.

    check_layers.py SRC_FOLDER     checks the tree; lists every include the rules forbid
    check_layers.py --self-test    shows that forbidden includes are caught, allowed ones not
"""
import pathlib
import re
import sys
import tempfile

# What each layer may include besides itself; src/CMakeLists.txt links the same arrows.
USES = {
    "common": set(),
    "forms": {"common"},
    "inspection": {"common"},
    "settings": {"common"},
    "window": {"forms", "settings", "common"},
    "ui": {"window", "forms", "settings", "inspection", "common"},
    "cli": {"inspection", "common"},
}
ALLOWED = {layer: uses | {layer} for layer, uses in USES.items()}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]', re.MULTILINE)
PLATFORM_SUFFIX = re.compile(r"_(win32|qt|posix)$")

# What belongs to one platform, by the platform it belongs to.
PLATFORM_HEADERS = {
    "win32": [(re.compile(r"(?i)^windows\.h$"), "<windows.h>"),
              (re.compile(r"_win32\.h$"), "a _win32.h header")],
    "qt": [(re.compile(r"^(Q[A-Za-z]|Qt[A-Za-z]*/)"), "a Qt header"),
           (re.compile(r"(^|/)xcb[/.]"), "xcb"),
           (re.compile(r"_qt\.h$"), "a _qt.h header")],
}


def platform_of(path):
    match = PLATFORM_SUFFIX.search(path.stem)
    return match.group(1) if match else None


def forbidden_platform(platform, header):
    """What of another platform HEADER is, for a file of PLATFORM (None: portable)."""
    for owner, patterns in PLATFORM_HEADERS.items():
        if owner == platform:
            continue
        for pattern, what in patterns:
            if pattern.search(header):
                return what
    return None


def violations(src):
    found = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in {".h", ".cpp"} or not path.is_file():
            continue
        layer = path.relative_to(src).parts[0]
        if layer not in ALLOWED:
            found.append(f"{path}: folder {layer}/ is in no layer")
            continue
        platform = platform_of(path)
        # A _posix file may use what POSIX offers, but still nothing of a windowing platform.
        text = path.read_text(encoding="utf-8")
        for match in INCLUDE.finditer(text):
            bracket, header = match.groups()
            line = text.count("\n", 0, match.start()) + 1
            if bracket == '"' and "/" in header:
                included = header.split("/", 1)[0]
                if included not in ALLOWED[layer]:
                    found.append(f"{path}:{line}: {layer}/ includes from {included}/")
            what = forbidden_platform(None if platform == "posix" else platform, header)
            if what:
                kind = f"a _{platform} file" if platform else "a portable file"
                found.append(f"{path}:{line}: {kind} includes {what} ({header})")
    return found


# (including layer, included layer, allowed): a table of what the layering says.
LAYER_CASES = [
    ("window", "forms", True),
    ("ui", "inspection", True),
    ("cli", "inspection", True),
    ("inspection", "common", True),
    ("forms", "window", False),
    ("inspection", "forms", False),
    ("inspection", "settings", False),
    ("settings", "inspection", False),
    ("cli", "settings", False),
    ("cli", "ui", False),
    ("common", "inspection", False),
]

# (file in forms/, include line, what is reported or None): the platform rules.
PLATFORM_CASES = [
    ("form.h", "<windows.h>", "a portable file includes <windows.h>"),
    ("form.cpp", "<Windows.h>", "a portable file includes <windows.h>"),
    ("form.cpp", "<QWidget>", "a portable file includes a Qt header"),
    ("form.cpp", "<QtCore/QString>", "a portable file includes a Qt header"),
    ("form.cpp", "<xcb/xcb.h>", "a portable file includes xcb"),
    ("form.cpp", '"forms/form_win32.h"', "a portable file includes a _win32.h header"),
    ("form.cpp", '"forms/form_qt.h"', "a portable file includes a _qt.h header"),
    ("screen_units_posix.cpp", "<QWidget>", "a _posix file includes a Qt header"),
    ("form_win32.cpp", "<QWidget>", "a _win32 file includes a Qt header"),
    ("form_qt.cpp", "<windows.h>", "a _qt file includes <windows.h>"),
    ("form_qt.cpp", '"forms/form_win32.h"', "a _qt file includes a _win32.h header"),
    ("form_win32.cpp", "<windows.h>", None),
    ("form_win32.cpp", '"forms/form_win32.h"', None),
    ("form_qt.cpp", "<QWidget>", None),
    ("form_qt.cpp", "<xcb/xcb.h>", None),
    ("form_qt.cpp", '"forms/form_qt.h"', None),
    ("folder_path_posix.cpp", "<unistd.h>", None),
    ("form.cpp", "<string>", None),
    ("form.cpp", "<quadmath.h>", None),
    ("form.cpp", '"forms/form.h"', None),
]


def check(files):
    """violations() of a tree holding FILES ({relative path: text}), with the tree's path
    taken out."""
    with tempfile.TemporaryDirectory() as folder:
        src = pathlib.Path(folder)
        for name, text in files.items():
            (src / name).parent.mkdir(parents=True, exist_ok=True)
            (src / name).write_text(text)
        return [line.replace(f"{src}/", "") for line in violations(src)]


def judged(case, found):
    return f"refused: {case}: {'; '.join(found)}" if found else f"allowed: {case}"


def self_test():
    """Runs the check over small trees that each hold one include; returns what it found of
    each, as a line a reader can follow, and the cases where it was wrong."""
    shown, failures = [], []
    for including, included, allowed in LAYER_CASES:
        found = check({f"{included}/used.h": "#pragma once\n#include <vector>\n",
                       f"{including}/user.cpp":
                           f'#include <string>\n#include "{included}/used.h"\n'})
        expected = [] if allowed else [
            f"{including}/user.cpp:2: {including}/ includes from {included}/"]
        verdict = "allowed" if allowed else "refused"
        shown.append(judged(f"{including} -> {included}", found))
        if found != expected:
            failures.append(f"{including} -> {included} should be {verdict}: {found}")
    for name, header, reported in PLATFORM_CASES:
        found = check({f"forms/{name}": f"#include <vector>\n#include {header}\n"})
        bare = header.strip('<>"')
        expected = [] if reported is None else [f"forms/{name}:2: {reported} ({bare})"]
        shown.append(judged(f"forms/{name} including {header}", found))
        if found != expected:
            failures.append(f"forms/{name} including {header}: {found}, not {expected}")
    return shown, failures


def usage():
    print(__doc__, file=sys.stderr)
    return 2


def main(argv):
    if argv[1:] in (["-h"], ["--help"]):
        print(__doc__)
        return 0
    if argv[1:] == ["--self-test"]:
        shown, failures = self_test()
        for line in shown:
            print(line)
        for failure in failures:
            print(f"check_layers.py: {failure}", file=sys.stderr)
        if not failures:
            print(f"check_layers.py: all {len(shown)} cases judged as they should be")
        return 1 if failures else 0
    if len(argv) != 2 or argv[1].startswith("-"):
        return usage()
    src = pathlib.Path(argv[1])
    # A tree without any layer would pass having checked nothing.
    if not src.is_dir() or not any((src / layer).is_dir() for layer in ALLOWED):
        print(f"check_layers.py: {src} is no source folder with layers in it", file=sys.stderr)
        return usage()
    found = violations(src)
    for line in found:
        print(line, file=sys.stderr)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
