#pragma once

#include <optional>
#include <vector>

#include "forms/form.h"
#include "forms/toolkit.h"
#include "settings/settings_store.h"

// Where a window reappears: the position it was closed at, read once when it loads and
// written once when it unloads, in section "formXY" under the window's own two keys.
struct PositionKeys {
    const char* left;
    const char* top;
};

// How much of a window, each way, must lie on one monitor for a person to find and grab it.
inline constexpr int kMinimumVisiblePixels = 48;

// The stored position when at least `minimumVisible` (x wide, y high; all of a smaller
// window) of a window of `width` x `height` placed there lies on one monitor; otherwise, and
// for a coordinate that is not a usable number at all, `fallback`. A window that is mostly
// visible, or on a monitor left of or above the primary one, stays where it was stored: only
// one that nobody could see, or that shows as a sliver too thin to grab, is moved.
forms::TwipsPoint ChooseWindowPosition(double storedLeft, double storedTop,
                                       forms::TwipsPoint fallback, int width, int height,
                                       const std::vector<forms::TwipsRect>& monitors,
                                       forms::TwipsPoint minimumVisible);

// Places `form` from its stored position; the default puts its top-left corner at the centre
// of the screen. At least kMinimumVisiblePixels of it each way, in the screen's pixels, must
// lie on a monitor. Where the platform does not let programs place windows, neither step does
// anything: a position it cannot know is not worth storing.
void RestoreWindowPosition(forms::Form& form, const forms::Toolkit& toolkit,
                           const SettingsStore& settings, PositionKeys keys);

// Whether a window now at `now` stands where someone chose: where the program put it, or where
// the user moved it. A window the system showed elsewhere than the program asked (`placed`,
// Form::PlacedAt), and that nobody moved from there, stands where nobody chose.
bool ChosenPlace(forms::TwipsPoint now, std::optional<forms::TwipsPoint> placed);

// Stores where `form` stands, when that is a chosen place (above): otherwise the stored place
// stays as it was.
void SaveWindowPosition(const forms::Form& form, const forms::Toolkit& toolkit,
                        SettingsStore& settings, PositionKeys keys);
