#pragma once

#include "common/application_title.h"

// The program's settings: application, sections and keys as they are stored.
namespace setting_names {

inline constexpr const char* kApplication = kApplicationTitle;

inline constexpr const char* kWindowPositions = "formXY";
inline constexpr const char* kMainLeft = "x";
inline constexpr const char* kMainTop = "y";
inline constexpr const char* kAboutLeft = "x1";
inline constexpr const char* kAboutTop = "y1";

inline constexpr const char* kPath = "Path";
inline constexpr const char* kOpenFile = "openfile";

}  // namespace setting_names
