#!/usr/bin/env python3
"""Prints the entries of a Debian changelog as AppStream <release> elements, newest first:
each with its version, the date of its signature line and its items as a list.

Usage: changelog_releases.py CHANGELOG"""
import email.utils
import re
import sys
from xml.sax.saxutils import escape, quoteattr

HEADER = re.compile(r"^\S+ \((?P<version>[^)]+)\) ")
ITEM = re.compile(r"^  \* (?P<text>.*)$")
MORE = re.compile(r"^    (?P<text>\S.*)$")
SIGNATURE = re.compile(r"^ -- .+ <[^>]+>  (?P<date>.+)$")


def releases(lines):
    """(version, ISO date, [item text]) for each entry."""
    found, version, items = [], None, []
    for number, line in enumerate(lines, 1):
        if match := HEADER.match(line):
            version, items = match["version"], []
        elif match := ITEM.match(line):
            items.append(match["text"])
        elif (match := MORE.match(line)) and items:
            items[-1] += " " + match["text"]
        elif (match := SIGNATURE.match(line)) and version:
            date = email.utils.parsedate_to_datetime(match["date"])
            found.append((version, date.date().isoformat(), items))
            version = None
        elif line.strip():
            raise ValueError(f"line {number} is not part of a changelog entry: {line!r}")
    if version or not found:
        raise ValueError("the last entry has no signature line" if version else "no entries")
    return found


def main(path):
    with open(path, encoding="utf-8") as changelog:
        entries = releases(changelog.read().splitlines())
    for version, date, items in entries:
        print(f"    <release version={quoteattr(version)} date={quoteattr(date)}>")
        print("      <description>")
        print("        <ul>")
        for item in items:
            print(f"          <li>{escape(item)}</li>")
        print("        </ul>")
        print("      </description>")
        print("    </release>")
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
