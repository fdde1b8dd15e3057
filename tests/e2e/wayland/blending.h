#pragma once

#include <gtest/gtest.h>

#include "screenshot.h"
#include "ui/window_opacities.h"
#include "window/opacity.h"

// The windows' alphas, as the program makes them of their opacities.
inline const int kMainAlpha = OpacityAlpha(kMainWindowOpacity).value();
inline const int kAboutAlpha = OpacityAlpha(kAboutWindowOpacity).value();

// A window at opacity alpha shows over black its own colour times alpha / 255, and over white
// that plus 255 - alpha: white shows through by `through` (255 - alpha) in every channel. A
// window blended twice, or not at all, shows another amount.
inline void ExpectShowsThrough(Screenshot::Rgb overBlack, Screenshot::Rgb overWhite, int through,
                               const char* window) {
    EXPECT_NEAR(overWhite.red - overBlack.red, through, 2) << window << ", red";
    EXPECT_NEAR(overWhite.green - overBlack.green, through, 2) << window << ", green";
    EXPECT_NEAR(overWhite.blue - overBlack.blue, through, 2) << window << ", blue";
}
