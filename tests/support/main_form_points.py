"""Where a person clicks on the windows, for the Python tests: read from the layouts the
programs are built with (src/ui/main_form.cpp, src/ui/about_form.cpp), as main_form_points.h
takes them for the C++ tests, so that a moved area moves every test's click with it.

    area_pixels(area, form="main")         an area ("kCloseArea", "kOpenArea") as
                                           (left, top, width, height) in the client pixels
                                           of that window's picture
    area_centre_pixel(area, form="main")   its centre, (x, y), where a click lands
"""
import pathlib
import re

_SOURCE = pathlib.Path(__file__).resolve().parents[2] / "src"
_AREA = re.compile(r"\{(k\w+), \{(\d+), (\d+), (\d+), (\d+)\}, forms::Pointer::\w+\}")


def _constant(name):
    text = (_SOURCE / "forms" / "screen_units.h").read_text(encoding="utf-8")
    return int(re.search(rf"\b{name} = (\d+);", text).group(1))


_TWIPS_PER_PIXEL = _constant("kTwipsPerInch") // _constant("kPictureDotsPerInch")


def _areas(form):
    text = (_SOURCE / "ui" / f"{form}_form.cpp").read_text(encoding="utf-8")
    areas = {name: tuple(map(int, bounds)) for name, *bounds in _AREA.findall(text)}
    if "kCloseArea" not in areas:
        raise ImportError(f"no areas found in src/ui/{form}_form.cpp")
    return areas


def _pixels(twips):
    # The programs' rounding: to the nearest, halves away from zero.
    return (2 * twips + _TWIPS_PER_PIXEL) // (2 * _TWIPS_PER_PIXEL)


def area_pixels(area, form="main"):
    left, top, width, height = _areas(form)[area]
    return _pixels(left), _pixels(top), _pixels(width), _pixels(height)


def area_centre_pixel(area, form="main"):
    left, top, width, height = _areas(form)[area]
    return _pixels(left + width // 2), _pixels(top + height // 2)
