#pragma once

#include "forms/form.h"
#include "forms/screen_units.h"
#include "ui/main_form.h"

// Where a person clicks an area of the main window: its centre, taken from the window's own
// layout, so that a moved area moves every test's click with it.
inline forms::TwipsPoint AreaCentre(int area) {
    for (const forms::ImageArea& candidate : main_form::Layout().areas)
        if (candidate.id == area)
            return {candidate.bounds.left + candidate.bounds.width / 2,
                    candidate.bounds.top + candidate.bounds.height / 2};
    return {};
}

// The same point in the client pixels of the window's picture, 15 twips each, where the tests
// that drive the real programs place their windows.
struct ClientPixel {
    int x = 0;
    int y = 0;
};

inline ClientPixel AreaCentrePixel(int area) {
    const forms::TwipsPoint centre = AreaCentre(area);
    return {forms::TwipsToPixels(centre.x, forms::kPictureTwipsPerPixel),
            forms::TwipsToPixels(centre.y, forms::kPictureTwipsPerPixel)};
}
