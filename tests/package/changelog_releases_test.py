#!/usr/bin/env python3
"""The changelog's entries as the metainfo's releases: each case a changelog and the releases
it gives, or the error it is refused with."""
import contextlib
import io
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "packaging"))
from changelog_releases import main, releases  # noqa: E402

SIGNATURE = " -- The Velmora developers <velmora@example.org>  "


class Releases(unittest.TestCase):
    def test_entries(self):
        cases = [
            ("one entry, one item",
             ["velmora (1.0.0) unstable; urgency=medium", "", "  * First release.", "",
              SIGNATURE + "Tue, 22 Dec 2026 12:00:00 +0000"],
             [("1.0.0", "2026-12-22", ["First release."])]),
            ("newest first, items continued on further lines",
             ["velmora (1.1.0) unstable; urgency=low", "", "  * Drops from file", "    managers.",
              "  * Faster.", "", SIGNATURE + "Fri, 05 Mar 2027 09:30:00 +0000", "",
              "velmora (1.0.0) unstable; urgency=medium", "", "  * First.", "",
              SIGNATURE + "Tue, 22 Dec 2026 12:00:00 +0000"],
             [("1.1.0", "2027-03-05", ["Drops from file managers.", "Faster."]),
              ("1.0.0", "2026-12-22", ["First."])]),
            ("the date as the signature's own zone tells it",
             ["velmora (1.0.1) unstable; urgency=medium", "", "  * Late.", "",
              SIGNATURE + "Thu, 31 Dec 2026 23:30:00 -0500"],
             [("1.0.1", "2026-12-31", ["Late."])]),
        ]
        for name, lines, wanted in cases:
            with self.subTest(name):
                self.assertEqual(releases(lines), wanted)

    def test_refused(self):
        cases = [
            ("no entries", [], "no entries"),
            ("an entry without its signature",
             ["velmora (1.0.0) unstable; urgency=medium", "", "  * First."], "no signature"),
            ("a line outside the changelog's form",
             ["velmora (1.0.0) unstable; urgency=medium", "First.", "",
              SIGNATURE + "Tue, 22 Dec 2026 12:00:00 +0000"], "line 2"),
        ]
        for name, lines, message in cases:
            with self.subTest(name), self.assertRaisesRegex(ValueError, message):
                releases(lines)

    def test_printed_as_xml(self):
        lines = ["velmora (1.0.0) unstable; urgency=medium", "", "  * Fonts & <colours>.", "",
                 SIGNATURE + "Tue, 22 Dec 2026 12:00:00 +0000"]
        with tempfile.TemporaryDirectory() as folder:
            changelog = Path(folder) / "changelog"
            changelog.write_text("\n".join(lines) + "\n")
            printed = io.StringIO()
            with contextlib.redirect_stdout(printed):
                main(str(changelog))
        self.assertEqual(printed.getvalue().splitlines(), [
            '    <release version="1.0.0" date="2026-12-22">',
            "      <description>",
            "        <ul>",
            "          <li>Fonts &amp; &lt;colours&gt;.</li>",
            "        </ul>",
            "      </description>",
            "    </release>"])


if __name__ == "__main__":
    unittest.main()
