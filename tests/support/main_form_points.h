#pragma once

#include "forms/form.h"
#include "forms/screen_units.h"
#include "inspection/firmware_field_table.h"
#include "ui/about_form.h"
#include "ui/main_form.h"

// Where a person clicks, drops and looks on the windows, taken from the windows' own layouts,
// so that a moved area or label moves every test's point with it.

inline forms::TwipsRect AreaBounds(int area,
                                   const forms::FormLayout& layout = main_form::Layout()) {
    for (const forms::ImageArea& candidate : layout.areas)
        if (candidate.id == area) return candidate.bounds;
    return {};
}

inline forms::TwipsRect LabelBounds(int label) {
    for (const forms::Label& candidate : main_form::Layout().labels)
        if (candidate.id == label) return candidate.bounds;
    return {};
}

inline forms::TwipsPoint Centre(const forms::TwipsRect& bounds) {
    return {bounds.left + bounds.width / 2, bounds.top + bounds.height / 2};
}

// The centre of an area of the main window (or of `layout`'s window): where a click lands.
inline forms::TwipsPoint AreaCentre(int area,
                                    const forms::FormLayout& layout = main_form::Layout()) {
    return Centre(AreaBounds(area, layout));
}

// The same places in the client pixels of the window's picture, 15 twips each, where the tests
// that drive the real programs place their windows.
struct ClientPixel {
    int x = 0;
    int y = 0;
};

// Right and bottom exclusive, as a RECT has them.
struct ClientPixelRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

inline int PicturePixels(int twips) {
    return forms::TwipsToPixels(twips, forms::kPictureTwipsPerPixel);
}

inline ClientPixel PicturePixels(forms::TwipsPoint point) {
    return {PicturePixels(point.x), PicturePixels(point.y)};
}

inline ClientPixelRect PicturePixels(const forms::TwipsRect& rect) {
    const int left = PicturePixels(rect.left), top = PicturePixels(rect.top);
    return {left, top, left + PicturePixels(rect.width), top + PicturePixels(rect.height)};
}

inline ClientPixel AreaCentrePixel(int area,
                                   const forms::FormLayout& layout = main_form::Layout()) {
    return PicturePixels(AreaCentre(area, layout));
}

// The centre of a label's box as the layout gives it, before any text has resized it.
inline ClientPixel LabelCentrePixel(int label) { return PicturePixels(Centre(LabelBounds(label))); }

// A point of the main window's drag surface under no command and no label, whatever the
// report holds (it grows only to the right and down): halfway between the surface's left edge
// and the report's, and between the file name's bottom and the surface's bottom.
inline forms::TwipsPoint PicturePoint() {
    const forms::TwipsRect surface = AreaBounds(main_form::kImage1);
    const forms::TwipsRect report = LabelBounds(main_form::kInfo);
    const forms::TwipsRect name = LabelBounds(main_form::kLabel1);
    return {(surface.left + report.left) / 2,
            (name.top + name.height + surface.top + surface.height) / 2};
}

inline ClientPixel PicturePixel() { return PicturePixels(PicturePoint()); }

// A point of the About window's drag surface below its close mark.
inline ClientPixel AboutPicturePixel() {
    const forms::FormLayout about = about_form::Layout();
    const forms::TwipsRect surface = AreaBounds(about_form::kImage1, about);
    const forms::TwipsRect close = AreaBounds(about_form::kCloseArea, about);
    return PicturePixels(
        forms::TwipsPoint{surface.left + surface.width / 2,
                          (close.top + close.height + surface.top + surface.height) / 2});
}

// The report's lines, one per field in table order: they start at the label's top, follow
// each other at the label font's em, and end where the layout says every line has ended.
inline constexpr int kReportLines = static_cast<int>(FirmwareFieldTable.size());

inline int ReportLinePitchPixels() {
    return forms::PointsToPixels(main_form::Layout().labelFont.points, forms::kPictureDotsPerInch);
}

inline ClientPixelRect ReportLinePixels(int line) {
    const ClientPixelRect label = PicturePixels(LabelBounds(main_form::kInfo));
    const int top = label.top + line * ReportLinePitchPixels();
    return {label.left, top, PicturePixels(main_form::kInfoLineEnd), top + ReportLinePitchPixels()};
}
