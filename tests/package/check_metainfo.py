#!/usr/bin/env python3
"""Checks the AppStream metainfo as software centres read it: appstreamcli validates it with no
issue at any level, pedantic ones included, and it names the desktop entry, the licences and
the newest release with its version and date.

Usage: check_metainfo.py METAINFO VERSION RELEASE_DATE"""
import re
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

def main(path, version, date):
    failures = []
    validated = subprocess.run(["appstreamcli", "validate", "--no-net", "--pedantic", "--explain",
                                path], capture_output=True, text=True)
    print(validated.stdout, end="")
    print(validated.stderr, end="", file=sys.stderr)
    for level, tag in re.findall(r"^([EWIP]): \S+: ([a-z0-9-]+)", validated.stdout, re.M):
        failures.append(f"appstreamcli: {level}: {tag}")
    if validated.returncode != 0:
        failures.append(f"appstreamcli exited with {validated.returncode}")

    component = ElementTree.parse(path).getroot()
    for element, value in [("id", "org.example.velmora"), ("launchable", "velmora.desktop"),
                           ("metadata_license", "MIT"), ("project_license", "MIT")]:
        found = component.findtext(element)
        if found != value:
            failures.append(f"<{element}> is {found!r}, not {value!r}")
    newest = component.find("releases/release")
    got = None if newest is None else (newest.get("version"), newest.get("date"))
    if got != (version, date):
        failures.append(f"the newest release is {got}, not {(version, date)}")
    if component.find("content_rating") is None:
        failures.append("no content rating")

    for failure in failures:
        print(f"FAIL: {failure}", file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
