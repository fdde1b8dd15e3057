#!/usr/bin/env python3
"""Checks that the build takes the layers from src/layers.txt and from nowhere else: in a copy
of the sources, a layer's line that loses a layer makes the build refuse that layer's
includes, and the configure refuses a library that names another layer's by itself or lies
in a folder the graph does not have.

Usage: check_build_graph.py SOURCE_DIR WORK_DIR"""
import re
import shutil
import subprocess
import sys
from pathlib import Path


def configure(source, tree):
    # Neither Qt nor the tests: only the layers' libraries are wanted.
    return subprocess.run(["cmake", "-S", str(source), "-B", str(tree), "-DBUILD_TESTING=OFF",
                           "-DVELMORA_QT=OFF"], capture_output=True, text=True)


def edited(path, old, new):
    text = path.read_text()
    if old not in text:
        raise SystemExit(f"check_build_graph.py: {path} no longer holds {old!r}")
    path.write_text(text.replace(old, new, 1))


def main(source, work):
    source, work = Path(source), Path(work)
    shutil.rmtree(work, ignore_errors=True)
    pristine = work / "pristine"
    shutil.copytree(source, pristine, ignore=shutil.ignore_patterns("build", "dist", ".git"))
    failures = []

    def expect(condition, what):
        if not condition:
            failures.append(what)

    # (what is changed, the file, the text it holds, what it becomes, what the configure says)
    refusals = [
        ("a layer's library that names another layer's",
         "src/CMakeLists.txt", "        window/window_position.cpp)",
         "        window/window_position.cpp\n    USES velmora_inspection)",
         "velmora_window may not name velmora_inspection: src/layers.txt gives window/"),
        ("a layer's library in a folder the graph does not have",
         "src/layers.txt", "\ncommon\n", "\n",
         "velmora_common: common/ is in no layer of src/layers.txt"),
    ]
    for name, file, old, new, expected in refusals:
        copy = work / "copy"
        shutil.rmtree(copy, ignore_errors=True)
        shutil.copytree(pristine, copy)
        edited(copy / file, old, new)
        configured = configure(copy, work / "tree")
        shutil.rmtree(work / "tree", ignore_errors=True)
        output = re.sub(r"\s+", " ", configured.stderr)
        expect(configured.returncode != 0 and expected in output,
               f"{name}: the configure did not refuse with {expected!r}: {output[-600:]}")

    # window/ may use settings/ by its line alone: without it, window's includes of settings
    # find nothing.
    copy = work / "copy"
    shutil.rmtree(copy, ignore_errors=True)
    shutil.copytree(pristine, copy)
    edited(copy / "src/layers.txt", "\nwindow       forms settings common\n",
           "\nwindow       forms common\n")
    tree = work / "tree"
    configured = configure(copy, tree)
    expect(configured.returncode == 0, f"the configure failed: {configured.stderr[-600:]}")
    if configured.returncode == 0:
        built = subprocess.run(["cmake", "--build", str(tree), "--target", "velmora_window"],
                               capture_output=True, text=True)
        said = built.stdout + built.stderr
        expect(built.returncode != 0 and re.search(r"settings/[a-z_]+\.h: No such file", said),
               f"velmora_window built without settings/ on window's line: {said[-600:]}")
    if not failures:
        shutil.rmtree(work, ignore_errors=True)
    for failure in failures:
        print(f"FAIL: {failure}", file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    sys.exit(main(*sys.argv[1:]))
