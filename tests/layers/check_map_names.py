#!/usr/bin/env python3
"""Checks that what the map of the code (docs/ARCHITECTURE.md) names is there: every path it
gives in backticks exists, every file it names by its name alone exists somewhere in the
sources, and every name of code it gives in backticks (a class, a function, a constant, a
test) is written somewhere in the sources. A rename that leaves the map behind fails here.

What is no name of the sources is passed over: a command or an option (a span with a blank
or a leading dash), a pattern (<...>, *, ...), a place outside the sources (~, :/, build/,
generated/), a suffix (_qt.h, .py), a system header that the sources include, and what the
map names as not used (NOT_USED). The window program's own names (Image1) are found as their
constants' (kImage1).

    check_map_names.py MAP ROOT    lists every name of MAP that ROOT does not have
    check_map_names.py --self-test shows that a missing path, file or name is caught, and a
    name that is there is not
"""
import pathlib
import re
import sys
import tempfile

# Where the sources' own words are; the map and the other Markdown files are not among them.
SOURCE_FOLDERS = ["src", "tests", "fuzz", "bench", "cmake", "scripts", "resources", "packaging",
                  "docs", ".ci"]
SOURCE_FILES = ["CMakeLists.txt", "CMakePresets.json"]
SKIPPED_SUFFIXES = {".md", ".png", ".bmp", ".ico", ".cur", ".bin", ".Bin", ".gz", ".zip"}

SPAN = re.compile(r"`([^`\n]+)`")
WORD = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")
FILE_NAME = re.compile(r"\.(cpp|h|c|py|sh|txt|in|cmake|json|rc|qrc|mvg|desktop|xml|manifest)$")
OUTSIDE = re.compile(r"^(~|:/|build/|generated/)|[<>*]|\.\.\.")
INCLUDED = re.compile(r'^\s*#\s*include\s*<([^>]+)>', re.MULTILINE)
# A case of a GoogleTest table as ctest names it (Cases/ParseArgumentsCase): no path.
TEST_INSTANCE = re.compile(r"^[A-Z][A-Za-z0-9_]*/[A-Za-z0-9_./]+$")
# Named by the map as what the code does not use.
NOT_USED = {"QFileDialog"}


def source_files(root):
    for folder in SOURCE_FOLDERS:
        for path in (root / folder).rglob("*"):
            if path.is_file() and path.suffix not in SKIPPED_SUFFIXES and \
                    "corpus" not in path.relative_to(root).parts:
                yield path
    for name in SOURCE_FILES:
        if (root / name).is_file():
            yield root / name


def missing_names(map_text, root):
    words, names, system_headers = set(), set(), set()
    for path in source_files(root):
        names.add(path.name)
        text = path.read_text(encoding="utf-8", errors="replace")
        words.update(WORD.findall(text))
        system_headers.update(INCLUDED.findall(text))
    missing = []
    for span in sorted(set(SPAN.findall(map_text))):
        span = span.strip('"')
        if re.search(r"\s", span) or span.startswith("-") or OUTSIDE.search(span):
            continue
        if span.startswith(("_", ".")) and FILE_NAME.search(span):
            continue  # a suffix: _qt.h, .py
        if "/" in span and not TEST_INSTANCE.match(span):
            if not any((root / base / span).exists() for base in ["", "src", "tests"]):
                missing.append(f"`{span}`: no such path")
            continue
        if FILE_NAME.search(span):
            if span not in names and span not in system_headers:
                missing.append(f"`{span}`: no file of that name")
            continue
        # The window program's own names are the constants' (Image1: kImage1).
        unknown = [word for word in WORD.findall(span)
                   if word not in words and f"k{word}" not in words and word not in NOT_USED]
        if unknown:
            missing.append(f"`{span}`: {', '.join(unknown)} is written nowhere in the sources")
    return missing


SOURCES = {
    "src/ui/main_window.cpp": "#include <windows.h>\nvoid MainWindow::OpenImage() {}\n",
    "src/ui/main_window.h": "class MainWindow;\nconstexpr int kImage1 = 100;\n",
    "tests/dialog_test.cpp": "INSTANTIATE_TEST_SUITE_P(Cases, NamePatternCase, kCases);\n",
    "CMakeLists.txt": "add_subdirectory(src)\n",
}

# (a sentence of a map, what is reported).
CASES = [
    ("`MainWindow::OpenImage` in `src/ui/main_window.cpp`", []),
    ("`ui/main_window.h` and `main_window.cpp`", []),
    ("the folder `src/ui/` and `tests/`", []),
    ("`Cases/NamePatternCase`, `<windows.h>` and `windows.h`", []),
    ("`ctest -R x`, `--json`, `build/linux/src/velmora`, `~/.config/Velmora/Velmora.ini`", []),
    ("`_win32.h` and `.py` files, `x11_*_qt`, `\"ui/main_window.h\"`", []),
    ("`Image1`, whose constant is `kImage1`", []),
    ("`MainWindow::CloseImage`", ["`MainWindow::CloseImage`: CloseImage is written nowhere in "
                                  "the sources"]),
    ("`src/ui/about_window.cpp`", ["`src/ui/about_window.cpp`: no such path"]),
    ("`about_window.cpp`", ["`about_window.cpp`: no file of that name"]),
    ("`Cases/NameCase`", ["`Cases/NameCase`: NameCase is written nowhere in the sources"]),
    ("`shellapi.h`", ["`shellapi.h`: no file of that name"]),
]


def self_test():
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        root = pathlib.Path(folder)
        for name, text in SOURCES.items():
            (root / name).parent.mkdir(parents=True, exist_ok=True)
            (root / name).write_text(text)
        # The map itself is no source of names.
        (root / "docs").mkdir()
        (root / "docs/ARCHITECTURE.md").write_text("`CloseImage` `about_window.cpp`\n")
        for sentence, expected in CASES:
            found = missing_names(sentence, root)
            if found != expected:
                failures.append(f"{sentence!r}: {found}, not {expected}")
    return failures


def main(argv):
    if argv[1:] == ["--self-test"]:
        failures = self_test()
        for failure in failures:
            print(f"check_map_names.py: {failure}", file=sys.stderr)
        return 1 if failures else 0
    if len(argv) != 3 or argv[1].startswith("-"):
        print(__doc__, file=sys.stderr)
        return 2
    map_path, root = pathlib.Path(argv[1]), pathlib.Path(argv[2])
    if not (root / "src").is_dir():
        print(f"check_map_names.py: {root} holds no src/", file=sys.stderr)
        return 2
    missing = missing_names(map_path.read_text(encoding="utf-8"), root)
    for line in missing:
        print(f"{map_path}: {line}", file=sys.stderr)
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
