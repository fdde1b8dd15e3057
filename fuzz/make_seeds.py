#!/usr/bin/env python3
"""Writes the committed seed corpus of every fuzz target into corpus/<target>/.

The seeds are the interesting shapes of each target's input, as its source describes them:
libFuzzer starts from them and mutates. Run this again after changing an input layout.
"""
import pathlib
import struct
import sys

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "tests" / "support"))
from firmware_fields import FIELDS, WHOLE_IMAGE_LENGTH  # noqa: E402


def int32(*values):
    return b"".join(struct.pack("<i", value) for value in values)


def field_text():
    _, first, last = FIELDS[0]
    image = b"\xff" * first + b"ABC" + b"\x00" * (last - first + 1 - 3) + b"\xff" * 6
    return {
        "first_row": int32(first, last) + image,
        "past_the_end": int32(first, last) + image[:first + 16],  # ends inside the window
        "negative_first": int32(-1, 3) + image,
        "reversed": int32(9, 3) + image,
        "empty_image": int32(0, 0),
        "whole_int_range": int32(-2**31, 2**31 - 1) + b"x",
    }


def inspect_firmware_image():
    pattern = b"STARSAT 4200 V1.0\x00\x00\xff"
    seeds = {"empty": b"", "one_byte": b"\x41", "length_zero": int32(0) + pattern}
    for name, _, last in FIELDS:
        seeds[f"ends_in_{name}"] = int32(last) + pattern
        seeds[f"holds_{name}"] = int32(last + 1) + pattern
    seeds["large"] = int32(WHOLE_IMAGE_LENGTH + 0x100) + pattern
    return seeds


def read_image_fields():
    # The same input layout as the whole inspection's; bytes that the text rule treats
    # specially make the pattern of one more seed.
    seeds = inspect_firmware_image()
    seeds["awkward_bytes"] = int32(WHOLE_IMAGE_LENGTH) + bytes(range(256))
    return seeds


def lenient_number():
    texts = ["7680", "-1500", "+15", "abc", "12abc", "  \t 900", "12.5", "-.5", "12,5", "1e999",
             "9" * 400, "0." + "0" * 400 + "1", "-", ".", ""]
    return {f"text_{index:02}": text.encode() for index, text in enumerate(texts)}


def window_position():
    primary = int32(0, 0, 15360, 11520)
    left_monitor = int32(-19200, 0, 19200, 14400)
    window = int32(7680, 5760, 6585, 3825)  # fallback point, then width and height
    return {
        "stored": b"1500\x00900\x00" + window + primary,
        "left_monitor": b"-15000\x00300\x00" + window + primary + left_monitor,
        "gone_monitor": b"40000\x0040000\x00" + window + primary,
        "letters": b"abc\x0012abc\x00" + window + primary,
        "huge": (b"9" * 400) + b"\x001e999\x00" + window + primary,
        "edge_of_int": b"2147483000\x00-2147483000\x00" + window + int32(2**31 - 100, 0, 2**31 - 1, 100),
        "no_monitor": b"0\x000\x00" + window,
    }


def main():
    for target, seeds in [("field_text_fuzzer", field_text()),
                          ("inspect_firmware_image_fuzzer", inspect_firmware_image()),
                          ("lenient_number_fuzzer", lenient_number()),
                          ("read_image_fields_fuzzer", read_image_fields()),
                          ("window_position_fuzzer", window_position())]:
        folder = HERE / "corpus" / target
        folder.mkdir(parents=True, exist_ok=True)
        for old in folder.iterdir():
            old.unlink()
        for name, content in seeds.items():
            (folder / name).write_bytes(content)


if __name__ == "__main__":
    if sys.argv[1:] in (["-h"], ["--help"]):
        print("usage: make_seeds.py", __doc__, sep="\n")
    elif sys.argv[1:]:
        sys.exit(print("usage: make_seeds.py (it takes no arguments)", file=sys.stderr) or 2)
    else:
        main()
