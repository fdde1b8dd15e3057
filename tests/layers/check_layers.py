#!/usr/bin/env python3
"""Checks that the layers of src/ depend as src/layers.txt says: a file includes only from its
own layer and the layers that layer may use, so the folder alone tells a reader what a file
may use. And a portable file (one whose name has no _win32, _qt or _posix suffix) includes
nothing of a platform: no <windows.h>, no Qt header, no xcb, no POSIX header, no _win32.h or
_qt.h of ours; a file of one windowing platform includes nothing of the other, a _posix file
nothing of either.

src/layers.txt is the graph's one record: the build links each layer's library by it (and
refuses a forbidden include by itself, each layer having an include root of its own,
src/CMakeLists.txt); this check also names the arrow, the platform rules are its alone, and
it holds the table of layers in docs/ARCHITECTURE.md to the graph.

    check_layers.py SRC_FOLDER            checks the tree; lists every include the rules forbid
    check_layers.py --map MAP SRC_FOLDER  lists where MAP's table of layers disagrees with
                                          SRC_FOLDER/layers.txt
    check_layers.py --self-test           shows that what the rules forbid is caught, and
                                          what they allow is not
"""
import pathlib
import re
import sys
import tempfile

GRAPH = "layers.txt"

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]', re.MULTILINE)
PLATFORM_SUFFIX = re.compile(r"_(win32|qt|posix)$")

# POSIX's own headers, not those it shares with ISO C (<stdio.h>, <limits.h>, <signal.h>):
# the POSIX.1-2017 list, the folders of its and the kernel's headers.
POSIX_HEADER = re.compile(
    r"^((sys|arpa|net|netinet|linux|asm)/.*|(aio|cpio|dirent|dlfcn|fcntl|fmtmsg|fnmatch|ftw|"
    r"glob|grp|iconv|langinfo|libgen|monetary|mqueue|ndbm|netdb|nl_types|poll|pthread|pwd|"
    r"regex|sched|search|semaphore|spawn|strings|stropts|syslog|tar|termios|trace|ulimit|"
    r"unistd|utime|utmpx|wordexp)\.h)$")

# What belongs to a platform, and the files that may include it (by their suffix; a portable
# file has none). A platform's file may use what its system offers.
PLATFORM_HEADERS = [
    (re.compile(r"(?i)^windows\.h$"), "<windows.h>", {"win32"}),
    (re.compile(r"_win32\.h$"), "a _win32.h header", {"win32"}),
    (re.compile(r"^(Q[A-Za-z]|Qt[A-Za-z]*/)"), "a Qt header", {"qt"}),
    (re.compile(r"(^|/)xcb[/.]"), "xcb", {"qt"}),
    (re.compile(r"_qt\.h$"), "a _qt.h header", {"qt"}),
    (POSIX_HEADER, "a POSIX header", {"posix", "qt", "win32"}),
]


class GraphError(Exception):
    pass


def read_graph(text):
    """{layer: the layers it may use, in the file's order} from the text of a layers.txt: a line per layer,
    its name first; blank lines and lines that start with '#' say nothing."""
    uses = {}
    for number, line in enumerate(text.splitlines(), 1):
        if not line.strip() or line.startswith("#"):
            continue
        if not re.match(r"[a-z]", line):
            raise GraphError(f"line {number}: a layer's line starts with its name")
        layer, *used = line.split()
        if layer in uses:
            raise GraphError(f"line {number}: {layer} has a line already")
        if layer in used:
            raise GraphError(f"line {number}: {layer} names itself")
        uses[layer] = used
    for layer, used in uses.items():
        for unknown in [name for name in used if name not in uses]:
            raise GraphError(f"{layer} uses {unknown}, which has no line")
    # The arrows point down only: no layer reaches itself through others.
    for start in uses:
        seen, path = set(), [start]
        while path:
            layer = path.pop()
            for used in uses[layer]:
                if used == start:
                    raise GraphError(f"{start} reaches itself through {layer}: the arrows go round")
                if used not in seen:
                    seen.add(used)
                    path.append(used)
    return uses


def platform_of(path):
    match = PLATFORM_SUFFIX.search(path.stem)
    return match.group(1) if match else None


def forbidden_platform(platform, header):
    """What of a platform HEADER is that a file of PLATFORM (None: portable) may not include."""
    for pattern, what, allowed in PLATFORM_HEADERS:
        if pattern.search(header) and platform not in allowed:
            return what
    return None


def violations(src, uses):
    allowed = {layer: {layer, *used} for layer, used in uses.items()}
    found = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in {".h", ".cpp"} or not path.is_file():
            continue
        layer = path.relative_to(src).parts[0]
        if layer not in allowed:
            found.append(f"{path}: folder {layer}/ is in no layer")
            continue
        platform = platform_of(path)
        text = path.read_text(encoding="utf-8")
        for match in INCLUDE.finditer(text):
            bracket, header = match.groups()
            line = text.count("\n", 0, match.start()) + 1
            if bracket == '"' and "/" in header:
                included = header.split("/", 1)[0]
                if included not in allowed[layer]:
                    found.append(f"{path}:{line}: {layer}/ includes from {included}/")
            what = forbidden_platform(platform, header)
            if what:
                kind = f"a _{platform} file" if platform else "a portable file"
                found.append(f"{path}:{line}: {kind} includes {what} ({header})")
    return found


MAP_HEADING = re.compile(r"^\|\s*layer\s*\|\s*library\s*\|.*\|\s*may use\s*\|")


def cells(row):
    return [cell.strip() for cell in re.split(r"(?<!\\)\|", row.strip())[1:-1]]


def map_disagreements(text, uses):
    """Where the map's table of layers (the one headed "| layer | library | ... | may use |")
    says otherwise than the graph: each row's layer, its library and what it may use."""
    lines = text.splitlines()
    heading = next((at for at, line in enumerate(lines) if MAP_HEADING.match(line)), None)
    if heading is None:
        return ["no table of layers (| layer | library | ... | may use | ...) in the map"]
    column = cells(lines[heading]).index("may use")
    found, rows = [], {}
    for line in lines[heading + 2:]:
        if not line.startswith("|"):
            break
        row = cells(line)
        named = re.fullmatch(r"`([a-z]+)/`", row[0])
        if not named:
            found.append(f"a row of the table of layers names no `folder/`: {row[0]}")
            continue
        layer = named.group(1)
        rows[layer] = row
        if layer not in uses:
            found.append(f"the map has a row for {layer}/, which src/{GRAPH} does not have")
            continue
        if not row[1].startswith(f"`velmora_{layer}`"):
            found.append(f"the map's row of {layer}/ gives its library as {row[1]}, "
                         f"not `velmora_{layer}`")
        said = row[column]
        used = set() if said == "nothing" else {word.strip() for word in said.split(",")}
        if used != set(uses[layer]):
            graph = ", ".join(uses[layer]) or "nothing"
            found.append(f"the map says {layer}/ may use {said}; src/{GRAPH} says {graph}")
    for layer in uses:
        if layer not in rows:
            found.append(f"the map's table of layers has no row for {layer}/")
    return found


# The graph the self-test checks against, in the form of src/layers.txt.
TEST_GRAPH = """# layer    may use
ui          window forms settings inspection common
cli         inspection common
window      forms settings common
settings    common
inspection  common
forms       common
common
"""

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
    ("form.h", "<unistd.h>", "a portable file includes a POSIX header"),
    ("form.cpp", "<sys/stat.h>", "a portable file includes a POSIX header"),
    ("form.cpp", "<dirent.h>", "a portable file includes a POSIX header"),
    ("form.cpp", "<pthread.h>", "a portable file includes a POSIX header"),
    ("form.cpp", "<strings.h>", "a portable file includes a POSIX header"),
    ("form.cpp", "<linux/limits.h>", "a portable file includes a POSIX header"),
    ("screen_units_posix.cpp", "<QWidget>", "a _posix file includes a Qt header"),
    ("screen_units_posix.cpp", "<windows.h>", "a _posix file includes <windows.h>"),
    ("form_win32.cpp", "<QWidget>", "a _win32 file includes a Qt header"),
    ("form_qt.cpp", "<windows.h>", "a _qt file includes <windows.h>"),
    ("form_qt.cpp", '"forms/form_win32.h"', "a _qt file includes a _win32.h header"),
    ("form_win32.cpp", "<windows.h>", None),
    ("form_win32.cpp", '"forms/form_win32.h"', None),
    ("form_qt.cpp", "<QWidget>", None),
    ("form_qt.cpp", "<xcb/xcb.h>", None),
    ("form_qt.cpp", '"forms/form_qt.h"', None),
    ("form_qt.cpp", "<sys/inotify.h>", None),
    ("folder_path_posix.cpp", "<unistd.h>", None),
    ("folder_path_posix.cpp", "<sys/stat.h>", None),
    # ISO C's headers, which POSIX extends, belong to every platform.
    ("form.cpp", "<string.h>", None),
    ("form.cpp", "<limits.h>", None),
    ("form.cpp", "<signal.h>", None),
    ("form.cpp", "<string>", None),
    ("form.cpp", "<quadmath.h>", None),
    ("form.cpp", '"forms/form.h"', None),
]

# (what the graph file holds, the error it gives or None).
GRAPH_CASES = [
    (TEST_GRAPH, None),
    ("# nothing but this\n\nbase\ntop base\n", None),
    ("top base\nbase\ntop\n", "line 3: top has a line already"),
    ("top middle\nmiddle\n", None),
    ("top lower\n", "top uses lower, which has no line"),
    ("base base\n", "line 1: base names itself"),
    (" top base\nbase\n", "line 1: a layer's line starts with its name"),
    ("top middle\nmiddle base\nbase top\n",
     "top reaches itself through base: the arrows go round"),
]

MAP_TABLE = """## Layers

| layer | library | its job | may use | must not |
|---|---|---|---|---|
| `top/` | `velmora_top` (+ `_qt`) | the windows (`[a\\|b]`) | base, middle | be used |
| `middle/` | `velmora_middle` | the middle | base | use top |
| `base/` | `velmora_base` | helpers | nothing | use any other layer |

Then the text goes on.
"""
MAP_GRAPH = "top middle base\nmiddle base\nbase\n"

# (the map's text, the graph's text, what is reported).
MAP_CASES = [
    (MAP_TABLE, MAP_GRAPH, []),
    (MAP_TABLE.replace("| base, middle |", "| middle |"), MAP_GRAPH,
     ["the map says top/ may use middle; src/layers.txt says middle, base"]),
    (MAP_TABLE, "top middle base\nmiddle\nbase\n",
     ["the map says middle/ may use base; src/layers.txt says nothing"]),
    (MAP_TABLE, MAP_GRAPH + "side base\n", ["the map's table of layers has no row for side/"]),
    (MAP_TABLE.replace("base, middle", "base"), "top base\nbase\n",
     ["the map has a row for middle/, which src/layers.txt does not have"]),
    (MAP_TABLE.replace("`velmora_middle`", "`velmora_centre`"), MAP_GRAPH,
     ["the map's row of middle/ gives its library as `velmora_centre`, not `velmora_middle`"]),
    ("# A map\n\nNo table here.\n", MAP_GRAPH,
     ["no table of layers (| layer | library | ... | may use | ...) in the map"]),
]


def check(files, graph=TEST_GRAPH):
    """violations() of a tree holding FILES ({relative path: text}), with the tree's path
    taken out."""
    with tempfile.TemporaryDirectory() as folder:
        src = pathlib.Path(folder)
        for name, text in files.items():
            (src / name).parent.mkdir(parents=True, exist_ok=True)
            (src / name).write_text(text)
        return [line.replace(f"{src}/", "") for line in violations(src, read_graph(graph))]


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
    found = check({"tools/tool.cpp": "#include <string>\n"})
    shown.append(judged("a folder in no layer, tools/", found))
    if found != ["tools/tool.cpp: folder tools/ is in no layer"]:
        failures.append(f"a folder in no layer is not reported: {found}")
    for name, header, reported in PLATFORM_CASES:
        found = check({f"forms/{name}": f"#include <vector>\n#include {header}\n"})
        bare = header.strip('<>"')
        expected = [] if reported is None else [f"forms/{name}:2: {reported} ({bare})"]
        shown.append(judged(f"forms/{name} including {header}", found))
        if found != expected:
            failures.append(f"forms/{name} including {header}: {found}, not {expected}")
    for text, error in GRAPH_CASES:
        try:
            read_graph(text)
            said = None
        except GraphError as graph_error:
            said = str(graph_error)
        shown.append(f"refused: the graph {text!r}: {said}" if said else
                     f"allowed: the graph {text!r}")
        if said != error:
            failures.append(f"the graph {text!r} gives {said!r}, not {error!r}")
    for table, graph, expected in MAP_CASES:
        found = map_disagreements(table, read_graph(graph))
        shown.append(judged(f"a map against the graph {graph!r}", found))
        if found != expected:
            failures.append(f"the map against {graph!r}: {found}, not {expected}")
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
    arguments = argv[1:]
    map_path = None
    if len(arguments) == 3 and arguments[0] == "--map":
        map_path = pathlib.Path(arguments[1])
        arguments = arguments[2:]
    if len(arguments) != 1 or arguments[0].startswith("-"):
        return usage()
    src = pathlib.Path(arguments[0])
    if not (src / GRAPH).is_file():
        print(f"check_layers.py: {src} is no source folder with a {GRAPH} in it", file=sys.stderr)
        return usage()
    try:
        uses = read_graph((src / GRAPH).read_text(encoding="utf-8"))
    except GraphError as error:
        print(f"{src / GRAPH}: {error}", file=sys.stderr)
        return 1
    # A tree without any layer would pass having checked nothing.
    if not any((src / layer).is_dir() for layer in uses):
        print(f"check_layers.py: {src} holds none of the layers of its {GRAPH}", file=sys.stderr)
        return usage()
    if map_path:
        found = [f"{map_path}: {line}"
                 for line in map_disagreements(map_path.read_text(encoding="utf-8"), uses)]
    else:
        found = violations(src, uses)
    for line in found:
        print(line, file=sys.stderr)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
