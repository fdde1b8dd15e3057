#!/usr/bin/env python3
"""Helpers for make_assets.sh that ImageMagick and icotool cannot do alone.

  pixmap SRC[,K=#rgb] OUT.pam  render ASCII art to an RGBA PAM image
  cursor OUT.cur SRC[,K=#rgb]  build a cursor file from ASCII art sources
  split ICO OUTDIR             cut an .ico into per-image resources + group
  check-bmp FILE W H           insist on an 8-bit RLE8 bottom-up BMP
  check-cur FILE               list a cursor and insist on its layout

Everything written is read back and validated: a wrong size, depth or
order stops the build instead of ending up in the executable.
Python standard library only, so the assets rebuild on a bare system.
"""

import inspect
import struct
import sys
from pathlib import Path

# The icon images the .rc expects, in resource id order: (size, bpp).
ICON_LAYOUT = [(48, 4), (32, 4), (16, 4),
               (48, 8), (32, 8), (16, 8),
               (128, 32), (48, 32), (32, 32), (16, 32)]
FIRST_ICON_ID = 30001


class AssetError(Exception):
    pass


def fail(msg):
    raise AssetError(msg)


# ---------------------------------------------------------------------------
# ASCII art sources
#
# A source file has "key = value" lines, a line of dashes, then the pixel
# rows.  A single-character key names a colour: "#rrggbb", or two colours
# for a top-left to bottom-right gradient.  "." is always transparent.
# Other keys: "hotspot = x,y" (cursors) and "bpp = 1|24" (cursors).
# Lines starting with "#" are comments.

def parse_colour(text):
    text = text.strip()
    if len(text) != 7 or text[0] != "#":
        fail("bad colour %r" % text)
    return tuple(int(text[i:i + 2], 16) for i in (1, 3, 5))


class Art:
    def __init__(self, path, overrides=()):
        self.path = path
        self.colours = {}
        self.settings = {}
        self.rows = []
        in_grid = False
        for raw in Path(path).read_text().splitlines():
            line = raw.rstrip()
            if not in_grid:
                if not line or line.startswith("#"):
                    continue
                if set(line) == {"-"}:
                    in_grid = True
                    continue
                key, _, value = (part.strip() for part in line.partition("="))
                self._set(key, value)
            elif line:
                self.rows.append(line)
        for item in overrides:
            key, _, value = item.partition("=")
            if key not in self.colours:
                fail("%s: override for unknown colour %r" % (path, key))
            self._set(key, value)
        self._validate()

    def _set(self, key, value):
        if len(key) == 1:
            self.colours[key] = [parse_colour(c) for c in value.split()]
            if len(self.colours[key]) not in (1, 2):
                fail("%s: colour %r needs one or two values" % (self.path, key))
        else:
            self.settings[key] = value

    def _validate(self):
        if not self.rows:
            fail("%s: no pixel rows" % self.path)
        self.size = len(self.rows)
        for n, row in enumerate(self.rows):
            if len(row) != self.size:
                fail("%s: row %d is %d wide, picture is %d tall"
                     % (self.path, n, len(row), self.size))
            for ch in row:
                if ch != "." and ch not in self.colours:
                    fail("%s: row %d uses undefined %r" % (self.path, n, ch))

    def pixel(self, x, y):
        """(r, g, b, a) of one pixel."""
        ch = self.rows[y][x]
        if ch == ".":
            return (0, 0, 0, 0)
        stops = self.colours[ch]
        if len(stops) == 1:
            return stops[0] + (255,)
        t = (x + y) / (2.0 * (self.size - 1))
        a, b = stops
        return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(3)) + (255,)

    def hotspot(self):
        if "hotspot" not in self.settings:
            fail("%s: cursor source needs a hotspot" % self.path)
        x, y = (int(v) for v in self.settings["hotspot"].split(","))
        if not (0 <= x < self.size and 0 <= y < self.size):
            fail("%s: hotspot outside the picture" % self.path)
        # A hot spot on a transparent pixel would make clicks land beside
        # the visible tip.
        if self.pixel(x, y)[3] == 0:
            fail("%s: hotspot %d,%d is on a transparent pixel" % (self.path, x, y))
        return x, y


def cmd_pixmap(source, out):
    path, *overrides = source.split(",")
    art = Art(path, overrides)
    n = art.size
    body = bytearray()
    for y in range(n):
        for x in range(n):
            body += bytes(art.pixel(x, y))
    header = ("P7\nWIDTH %d\nHEIGHT %d\nDEPTH 4\nMAXVAL 255\n"
              "TUPLTYPE RGB_ALPHA\nENDHDR\n" % (n, n)).encode()
    Path(out).write_bytes(header + bytes(body))


# ---------------------------------------------------------------------------
# DIB helpers shared by cursors and icons

def row_bytes(width, bpp):
    return ((width * bpp + 31) // 32) * 4


def dib_size(width, height, bpp):
    palette = 4 * (1 << bpp) if bpp <= 8 else 0
    return (40 + palette + row_bytes(width, bpp) * height
            + row_bytes(width, 1) * height)


def and_mask(art):
    """1 = transparent, rows bottom-up, padded to 32 bits."""
    n = art.size
    out = bytearray()
    for y in reversed(range(n)):
        row = bytearray(row_bytes(n, 1))
        for x in range(n):
            if art.pixel(x, y)[3] == 0:
                row[x // 8] |= 0x80 >> (x % 8)
        out += row
    return bytes(out)


def cursor_dib(art):
    n = art.size
    bpp = int(art.settings.get("bpp", "24"))
    if bpp == 1:
        # Monochrome cursors only know black and white; transparent pixels
        # are XOR 0 with AND 1.
        palette = [(0, 0, 0), (255, 255, 255)]
        xor = bytearray()
        for y in reversed(range(n)):
            row = bytearray(row_bytes(n, 1))
            for x in range(n):
                r, g, b, a = art.pixel(x, y)
                if a and (r, g, b) not in palette:
                    fail("%s: 1 bpp cursor may only use black and white" % art.path)
                if a and (r, g, b) == (255, 255, 255):
                    row[x // 8] |= 0x80 >> (x % 8)
            xor += row
        pal = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    elif bpp == 24:
        xor = bytearray()
        for y in reversed(range(n)):
            row = bytearray()
            for x in range(n):
                r, g, b, a = art.pixel(x, y)
                row += bytes((b, g, r)) if a else b"\0\0\0"
            row += b"\0" * (row_bytes(n, 24) - len(row))
            xor += row
        pal = b""
    else:
        fail("%s: cursor bpp must be 1 or 24" % art.path)
    header = struct.pack("<IiiHHIIiiII", 40, n, 2 * n, 1, bpp, 0,
                         len(xor) + row_bytes(n, 1) * n, 0, 0, 0, 0)
    dib = header + pal + bytes(xor) + and_mask(art)
    if len(dib) != dib_size(n, n, bpp):
        fail("%s: internal DIB size mismatch" % art.path)
    return dib, bpp


def cmd_cursor(out, *sources):
    images = []
    for source in sources:
        path, *overrides = source.split(",")
        art = Art(path, overrides)
        dib, bpp = cursor_dib(art)
        images.append((art.size, bpp, art.hotspot(), dib))
    data = bytearray(struct.pack("<HHH", 0, 2, len(images)))
    offset = 6 + 16 * len(images)
    for size, bpp, (hx, hy), dib in images:
        data += struct.pack("<BBBBHHII", size % 256, size % 256,
                            2 if bpp == 1 else 0, 0, hx, hy, len(dib), offset)
        offset += len(dib)
    for *_, dib in images:
        data += dib
    Path(out).write_bytes(bytes(data))
    cmd_check_cur(out)


def cmd_check_cur(path):
    data = Path(path).read_bytes()
    reserved, kind, count = struct.unpack_from("<HHH", data, 0)
    if reserved != 0 or kind != 2:
        fail("%s: not a cursor file" % path)
    want = [(32, 1), (16, 24), (16, 24)]
    if count != len(want):
        fail("%s: %d images, expected %d" % (path, count, len(want)))
    end = 6 + 16 * count
    for i in range(count):
        w, h, colours, _, hx, hy, size, offset = struct.unpack_from(
            "<BBBBHHII", data, 6 + 16 * i)
        hdr = struct.unpack_from("<IiiHHI", data, offset)
        if (w, hdr[4]) != want[i] or h != w or hdr[1] != w or hdr[2] != 2 * w:
            fail("%s: image %d is %dx%d@%d, expected %dx%d@%d"
                 % (path, i, w, h, hdr[4], want[i][0], want[i][0], want[i][1]))
        if size != dib_size(w, w, hdr[4]) or offset != end:
            fail("%s: image %d has a bad size or offset" % (path, i))
        if not (hx < w and hy < w):
            fail("%s: image %d hotspot outside" % (path, i))
        end += size
        print("  cursor image %d: %dx%d %2d bpp, hot spot %d,%d"
              % (i + 1, w, h, hdr[4], hx, hy))
    if end != len(data):
        fail("%s: %d trailing bytes" % (path, len(data) - end))


FIRST_CURSOR_ID = 31001


def cmd_split_cursor(cur, outdir):
    """Cuts the .cur apart for the .rc, which names every image itself: windres's own CURSOR
    statement writes a bit count of 1 for every image into the directory."""
    cmd_check_cur(cur)
    data = Path(cur).read_bytes()
    _, _, count = struct.unpack_from("<HHH", data, 0)
    outdir = Path(outdir)
    outdir.mkdir(parents=True, exist_ok=True)
    group = bytearray(struct.pack("<HHH", 0, 2, count))
    for i in range(count):
        w, h, _, _, hx, hy, size, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)
        bpp = struct.unpack_from("<IiiHH", data, offset)[4]
        # A cursor image resource is its hot spot followed by the DIB.
        image = struct.pack("<HH", hx, hy) + data[offset:offset + size]
        (outdir / ("%d.cur-image" % (FIRST_CURSOR_ID + i))).write_bytes(image)
        group += struct.pack("<HHHHIH", w, 2 * h, 1, bpp, len(image), FIRST_CURSOR_ID + i)
    (outdir / "group.bin").write_bytes(bytes(group))
    print("  cursor group: %d images, ids %d.." % (count, FIRST_CURSOR_ID))


# ---------------------------------------------------------------------------
# Icons: Windows resources store every image separately plus a group
# directory, so the .ico icotool built is cut apart here.

def cmd_split(ico, outdir):
    data = Path(ico).read_bytes()
    reserved, kind, count = struct.unpack_from("<HHH", data, 0)
    if reserved != 0 or kind != 1:
        fail("%s: not an icon file" % ico)
    if count != len(ICON_LAYOUT):
        fail("%s: %d images, expected %d" % (ico, count, len(ICON_LAYOUT)))
    outdir = Path(outdir)
    outdir.mkdir(parents=True, exist_ok=True)
    group = bytearray(struct.pack("<HHH", 0, 1, count))
    end = 6 + 16 * count
    for i, (size, bpp) in enumerate(ICON_LAYOUT):
        w, h, colours, res, planes, bitcount, length, offset = \
            struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)
        image = data[offset:offset + length]
        if image[:8] == b"\x89PNG\r\n\x1a\n":
            fail("%s: image %d is stored as PNG, resources need a DIB" % (ico, i))
        hsize, dw, dh, dplanes, dbpp, comp = struct.unpack_from("<IiiHHI", image)
        where = "%s: image %d (id %d)" % (ico, i, FIRST_ICON_ID + i)
        if (hsize, dw, dh, dplanes, dbpp, comp) != (40, size, 2 * size, 1, bpp, 0):
            fail("%s: DIB header is %dx%d/2 @%d bpp, expected %dx%d @%d bpp"
                 % (where, dw, dh, dbpp, size, size, bpp))
        if (w or 256, h or 256) != (size, size):
            fail("%s: directory says %dx%d" % (where, w, h))
        # icotool silently keeps a deeper format when an image has more
        # colours than the palette allows; that must not pass unnoticed.
        if bitcount not in (0, bpp):
            fail("%s: directory bit count %d" % (where, bitcount))
        if len(image) != length or length != dib_size(size, size, bpp):
            fail("%s: %d bytes, a %dx%d@%d DIB has %d"
                 % (where, length, size, size, bpp, dib_size(size, size, bpp)))
        if offset != end:
            fail("%s: images not packed in order" % where)
        end += length
        (outdir / ("%d.ico-image" % (FIRST_ICON_ID + i))).write_bytes(image)
        group += struct.pack("<BBBBHHIH", size % 256, size % 256,
                             16 if bpp == 4 else 0, 0, 1, bpp, length,
                             FIRST_ICON_ID + i)
    if end != len(data):
        fail("%s: %d trailing bytes" % (ico, len(data) - end))
    (outdir / "group.bin").write_bytes(bytes(group))
    check_group(outdir)


def check_group(outdir):
    """Re-read what split wrote: the group must describe the image files."""
    group = (outdir / "group.bin").read_bytes()
    reserved, kind, count = struct.unpack_from("<HHH", group, 0)
    if (reserved, kind, count) != (0, 1, len(ICON_LAYOUT)):
        fail("group.bin: bad header")
    if len(group) != 6 + 14 * count:
        fail("group.bin: %d bytes, expected %d" % (len(group), 6 + 14 * count))
    for i in range(count):
        w, h, colours, res, planes, bpp, length, rid = \
            struct.unpack_from("<BBBBHHIH", group, 6 + 14 * i)
        size, want_bpp = ICON_LAYOUT[i]
        if rid != FIRST_ICON_ID + i:
            fail("group.bin: entry %d has id %d" % (i, rid))
        if ((w or 256), (h or 256), bpp, planes, res) != (size, size, want_bpp, 1, 0):
            fail("group.bin: entry %d describes the wrong image" % i)
        if colours != (16 if want_bpp == 4 else 0):
            fail("group.bin: entry %d colour count %d" % (i, colours))
        image = (outdir / ("%d.ico-image" % rid)).read_bytes()
        if len(image) != length:
            fail("group.bin: entry %d says %d bytes, %d.ico-image has %d"
                 % (i, length, rid, len(image)))
        print("  icon %d: %3dx%-3d %2d bpp %6d bytes" % (rid, size, size, bpp, length))


# ---------------------------------------------------------------------------

def decode_rle8(data, width, height, colours):
    """Walk a BI_RLE8 stream; fail unless it paints exactly WIDTH x HEIGHT
    pixels, each with a palette index below COLOURS, and then ends."""
    x = y = at = 0
    painted = 0

    def paint(index):
        nonlocal x, painted
        if index >= colours:
            fail("palette index %d of %d colours" % (index, colours))
        if x >= width or y >= height:
            fail("run past the edge of the picture at %d,%d" % (x, y))
        x += 1
        painted += 1

    while True:
        if at + 2 > len(data):
            fail("RLE8 stream ends without an end-of-bitmap mark")
        count, value = data[at], data[at + 1]
        at += 2
        if count:
            for _ in range(count):
                paint(value)
        elif value == 0:                 # end of line
            if x != width:
                fail("row %d holds %d pixels, not %d" % (y, x, width))
            x, y = 0, y + 1
        elif value == 1:                 # end of bitmap
            break
        elif value == 2:                 # delta: leaves pixels unpainted
            fail("RLE8 delta at row %d: every pixel must be painted" % y)
        else:                            # literal run, padded to a word
            for index in data[at:at + value]:
                paint(index)
            at += value + (value & 1)
    if (y, painted) != (height, width * height) or at != len(data):
        fail("RLE8 stream paints %d of %d pixels" % (painted, width * height))


def cmd_check_bmp(path, width, height):
    width, height = int(width), int(height)
    data = Path(path).read_bytes()
    magic, fsize, _, offset = struct.unpack_from("<2sIII", data, 0)
    hsize, w, h, planes, bpp, comp, isize, _, _, used = struct.unpack_from(
        "<IiiHHIIiiI", data, 14)
    colours = used
    problems = []
    if magic != b"BM" or fsize != len(data):
        problems.append("not a complete BMP")
    if hsize != 40:
        problems.append("header is %d bytes, not BITMAPINFOHEADER" % hsize)
    if (w, h) != (width, height):
        problems.append("%dx%d, expected %dx%d (positive height = bottom-up)"
                        % (w, h, width, height))
    if (planes, bpp, comp) != (1, 8, 1):
        problems.append("planes %d, %d bpp, compression %d" % (planes, bpp, comp))
    # A compressed bitmap must state its palette's size: some display
    # drivers read a zero there as the RLE data starting at once.
    if not 0 < colours <= 256 or offset != 54 + 4 * colours or isize != len(data) - offset:
        problems.append("palette and pixel data do not follow the header directly")
    if problems:
        fail("%s: %s" % (path, "; ".join(problems)))
    decode_rle8(data[offset:], width, height, colours)
    print("  %s: %dx%d, 8 bpp BI_RLE8, %d colours, %d bytes"
          % (path, w, h, colours, len(data)))


COMMANDS = {
    "pixmap": cmd_pixmap,
    "cursor": cmd_cursor,
    "split": cmd_split,
    "split-cursor": cmd_split_cursor,
    "check-bmp": cmd_check_bmp,
    "check-cur": cmd_check_cur,
}


def usage_error():
    print("usage: make_assets.py COMMAND ARGUMENT...", __doc__, sep="\n", file=sys.stderr)
    sys.exit(2)


def main(argv):
    if argv[1:] in (["-h"], ["--help"]):
        print("usage: make_assets.py COMMAND ARGUMENT...", __doc__, sep="\n")
        return
    if len(argv) < 2 or argv[1] not in COMMANDS:
        usage_error()
    command = COMMANDS[argv[1]]
    try:
        inspect.signature(command).bind(*argv[2:])
    except TypeError:
        usage_error()
    try:
        command(*argv[2:])
    except AssetError as err:
        sys.exit("make_assets.py: error: %s" % err)


if __name__ == "__main__":
    main(sys.argv)
