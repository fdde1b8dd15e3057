#pragma once

// How opaque each window is, in percent, on both platforms. The tests take their expected
// alphas from here (through OpacityAlpha), so a change here is the only change to make.
inline constexpr int kMainWindowOpacity = 95;
inline constexpr int kAboutWindowOpacity = 80;
