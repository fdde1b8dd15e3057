#!/usr/bin/env python3
"""Checks that the layers of src/ depend one way: a file includes only from its own folder's
layer and the layers below it, so the folder alone tells a reader what a file may use.

    check_layers.py SRC_FOLDER     checks the tree; lists every include that points upwards
    check_layers.py --self-test    shows that a tree with an upward include is caught
"""
import pathlib
import re
import sys
import tempfile

# From the bottom up. `common` holds small platform helpers every layer may use; the command
# line stands beside `ui` on top and uses the core below it, never a window.
ORDER = ["forms", "inspection", "settings", "window", "ui"]
ALLOWED = {layer: set(ORDER[: i + 1]) | {"common"} for i, layer in enumerate(ORDER)}
ALLOWED["common"] = {"common"}
ALLOWED["cli"] = {"cli", "settings", "inspection", "common"}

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
        for match in INCLUDE.finditer(path.read_text(encoding="utf-8")):
            if match.group(1) not in ALLOWED[layer]:
                line = path.read_text(encoding="utf-8").count("\n", 0, match.start()) + 1
                found.append(f"{path}:{line}: {layer}/ includes from {match.group(1)}/")
    return found


def self_test():
    with tempfile.TemporaryDirectory() as folder:
        src = pathlib.Path(folder)
        (src / "forms").mkdir()
        (src / "window").mkdir()
        (src / "window" / "api.h").write_text('#include "forms/form.h"\n')
        (src / "forms" / "form.h").write_text('#pragma once\n#include <vector>\n')
        if violations(src):
            return "a downward include was refused"
        (src / "forms" / "form.cpp").write_text('#include "forms/form.h"\n#include "window/api.h"\n')
        found = violations(src)
        if len(found) != 1 or "form.cpp:2: forms/ includes from window/" not in found[0]:
            return f"an upward include went unnoticed: {found}"
    return None


def main(argv):
    if argv[1:] == ["--self-test"]:
        failure = self_test()
        if failure:
            print(f"check_layers.py: {failure}", file=sys.stderr)
            return 1
        return 0
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    found = violations(pathlib.Path(argv[1]))
    for line in found:
        print(line, file=sys.stderr)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
