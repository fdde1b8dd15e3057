"""The field table for the Python tests, benchmarks and seed makers, read from the one the
programs are built with (src/inspection/firmware_field_table.h), so the two never differ.

    FIELDS               [(name, first offset, last offset)], both ends inclusive, table order
    WHOLE_IMAGE_LENGTH   the length of the shortest image that holds every window whole
"""
import pathlib
import re

_TABLE = (pathlib.Path(__file__).resolve().parent.parent / "src" / "inspection" /
          "firmware_field_table.h")
_ROW = re.compile(r'\{"(\w+)",\s*(0x[0-9A-Fa-f]+|\d+),\s*(0x[0-9A-Fa-f]+|\d+),\s*&FirmwareInfo::\1\}')

FIELDS = [(name, int(first, 0), int(last, 0))
          for name, first, last in _ROW.findall(_TABLE.read_text(encoding="utf-8"))]
if len(FIELDS) != 5:
    raise ImportError(f"{_TABLE} holds {len(FIELDS)} readable field rows, not 5")
WHOLE_IMAGE_LENGTH = FIELDS[-1][2] + 1
