"""The programs' facts for the Python tests, benchmarks and seed makers, as the build writes them
from the tables the programs are built with (cmake/program_facts.cmake), so the two never
differ: the field table, the short sample image of the C++ tests (tests/support/sample_image.h), and the
out-of-range text.

The build's file is found by VELMORA_PROGRAM_FACTS, which ctest sets for each test that imports
this; without it, build/linux's (a benchmark or seed maker run by hand).

    FIELDS               [(name, first offset, last offset)], both ends inclusive, table order
    WHOLE_IMAGE_LENGTH   the length of the shortest image that holds every window whole
    SHORT_IMAGE_LENGTH   an image that ends between the second and the third windows
    SHORT_IMAGE_FIELDS   how many fields such an image yields before its read fails
    SHORT_IMAGE_FAILURE  the failure it gives: the first window it does not hold
    out_of_range_text    what the programs say of an offset outside an image of a length
    write_image          writes an image whose windows hold given texts
"""
import json
import os
import pathlib

_HERE = pathlib.Path(__file__).resolve().parent
_FACTS = pathlib.Path(os.environ.get("VELMORA_PROGRAM_FACTS")
                      or _HERE.parents[1] / "build" / "linux" / "generated" / "facts" / "program_facts.json")
try:
    _facts = json.loads(_FACTS.read_text(encoding="utf-8"))
except OSError as error:
    raise ImportError(f"the programs' facts are not at {_FACTS} ({error.strerror}): build the "
                      "tree's velmora_program_facts, or set VELMORA_PROGRAM_FACTS") from None

FIELDS = [(field["name"], field["first"], field["last"]) for field in _facts["fields"]]
WHOLE_IMAGE_LENGTH = FIELDS[-1][2] + 1


def out_of_range_text(offset, length):
    """What the programs say of `offset` in an image of `length` bytes (OutOfRangeText)."""
    text = _facts["out_of_range_text_one_byte" if length == 1 else "out_of_range_text"]
    return text.format(offset=offset, length=length)


SHORT_IMAGE_LENGTH = _facts["short_image_length"]
SHORT_IMAGE_FIELDS = _facts["short_image_fields"]
SHORT_IMAGE_FAILURE = out_of_range_text(FIELDS[SHORT_IMAGE_FIELDS][1], SHORT_IMAGE_LENGTH)


def write_image(path, texts, length=WHOLE_IMAGE_LENGTH):
    """Writes an image of `length` zero bytes whose field windows hold `texts`, in table order,
    each padded with blanks to its window's width."""
    image = bytearray(length)
    for (_, first, last), text in zip(FIELDS, texts):
        image[first:last + 1] = text.encode("ascii").ljust(last + 1 - first, b" ")
    with open(path, "wb") as file:
        file.write(image)
