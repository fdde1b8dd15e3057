"""The field table for the Python tests, benchmarks and seed makers, read from the one the
programs are built with (src/inspection/firmware_field_table.h), so the two never differ; and
the short sample image of the C++ tests (tests/support/sample_image.h).

    FIELDS               [(name, first offset, last offset)], both ends inclusive, table order
    WHOLE_IMAGE_LENGTH   the length of the shortest image that holds every window whole
    SHORT_IMAGE_LENGTH   an image that ends between the second and the third windows
    SHORT_IMAGE_FIELDS   how many fields such an image yields before its read fails
    SHORT_IMAGE_FAILURE  the failure it gives: the first window it does not hold
    write_image          writes an image whose windows hold given texts
"""
import pathlib
import re

_HERE = pathlib.Path(__file__).resolve().parent
_TABLE = _HERE.parents[1] / "src" / "inspection" / "firmware_field_table.h"
_SAMPLE = _HERE / "sample_image.h"
_ROW = re.compile(r'\{"(\w+)",\s*(0x[0-9A-Fa-f]+|\d+),\s*(0x[0-9A-Fa-f]+|\d+),\s*&FirmwareInfo::\1\}')


def _constant(name):
    found = re.search(rf"\b{name} = (\d+);", _SAMPLE.read_text(encoding="utf-8"))
    if not found:
        raise ImportError(f"{_SAMPLE} defines no {name}")
    return int(found.group(1))


FIELDS = [(name, int(first, 0), int(last, 0))
          for name, first, last in _ROW.findall(_TABLE.read_text(encoding="utf-8"))]
if len(FIELDS) != 5:
    raise ImportError(f"{_TABLE} holds {len(FIELDS)} readable field rows, not 5")
WHOLE_IMAGE_LENGTH = FIELDS[-1][2] + 1

SHORT_IMAGE_LENGTH = _constant("kShortImageLength")
SHORT_IMAGE_FIELDS = _constant("kShortImageFields")
SHORT_IMAGE_FAILURE = (f"Offset {FIELDS[SHORT_IMAGE_FIELDS][1]} is outside the image, which "
                       f"holds {SHORT_IMAGE_LENGTH} bytes.")


def write_image(path, texts, length=WHOLE_IMAGE_LENGTH):
    """Writes an image of `length` zero bytes whose field windows hold `texts`, in table order,
    each padded with blanks to its window's width."""
    image = bytearray(length)
    for (_, first, last), text in zip(FIELDS, texts):
        image[first:last + 1] = text.encode("ascii").ljust(last + 1 - first, b" ")
    with open(path, "wb") as file:
        file.write(image)
