#!/usr/bin/env python3
"""Checks that the layers of src/ depend as the layering says: a file includes only from its
own layer and the layers that layer may use, so the folder alone tells a reader what a file
may use. The layers are a graph, not a line: inspection and settings use neither each other
nor forms, and the command line stands beside ui on top, using inspection and common only.

    check_layers.py SRC_FOLDER     checks the tree; lists every include the layering forbids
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

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"/]+)/[^"]*"', re.MULTILINE)


def violations(src):
    found = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in {".h", ".cpp"} or not path.is_file():
            continue
        layer = path.relative_to(src).parts[0]
        if layer not in ALLOWED:
            found.append(f"{path}: folder {layer}/ is in no layer")
            continue
        text = path.read_text(encoding="utf-8")
        for match in INCLUDE.finditer(text):
            if match.group(1) not in ALLOWED[layer]:
                line = text.count("\n", 0, match.start()) + 1
                found.append(f"{path}:{line}: {layer}/ includes from {match.group(1)}/")
    return found


# (including layer, included layer, allowed): a table of what the layering says.
SELF_TEST_CASES = [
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


def self_test():
    failures = []
    for including, included, allowed in SELF_TEST_CASES:
        with tempfile.TemporaryDirectory() as folder:
            src = pathlib.Path(folder)
            for layer in {including, included}:
                (src / layer).mkdir()
            (src / included / "used.h").write_text("#pragma once\n#include <vector>\n")
            (src / including / "user.cpp").write_text(
                f'#include <string>\n#include "{included}/used.h"\n')
            found = violations(src)
            expected = [] if allowed else [
                f"{src / including / 'user.cpp'}:2: {including}/ includes from {included}/"]
            if found != expected:
                verdict = "allowed" if allowed else "refused"
                failures.append(f"{including} -> {included} should be {verdict}: {found}")
    return failures


def main(argv):
    if argv[1:] == ["--self-test"]:
        failures = self_test()
        for failure in failures:
            print(f"check_layers.py: {failure}", file=sys.stderr)
        return 1 if failures else 0
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    found = violations(pathlib.Path(argv[1]))
    for line in found:
        print(line, file=sys.stderr)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
