#pragma once

#include <filesystem>

class SwaySession;

// What the suite runs with: the compositor it started, the program it tests, and where it
// leaves its screenshots for a person to look at.
SwaySession& Compositor();
std::filesystem::path VelmoraExecutable();
std::filesystem::path ScreenshotFolder();
