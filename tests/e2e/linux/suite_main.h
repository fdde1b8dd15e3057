#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// What every Linux desktop suite's main does alike (under a window manager on Xvfb, in a
// nested mutter or KWin, in sway), written once in suite_main.cpp: it reads --velmora=PATH and
// --screenshots=FOLDER and the suite's own options, says how to run it when --velmora is
// missing (status 2), makes the screenshots' folder, starts the suite's session, runs the
// tests, and ends the session. Each suite gives what is its own by DesktopSuite().

// The one exit status ctest counts as a skip.
inline constexpr int kSuiteSkipped = 77;

struct SuiteOption {
    std::string_view name;  // "--window-manager=" takes a value, "--xwayland" none
    std::function<void(std::string_view)> take;  // the value after '=', or empty
};

struct SuiteDefinition {
    std::string usage;                 // the lines after "usage: ", for a wrong start
    std::vector<SuiteOption> options;  // besides --velmora and --screenshots
    // Before the tests, with the options read: 0, kSuiteSkipped with a line on stdout that
    // says why, or another status that ends the run.
    std::function<int()> start;
    std::function<void()> stop;  // after the tests (may be empty)
};

// The suite's own part: called once, first thing in main.
SuiteDefinition DesktopSuite();

// The program under test (--velmora) and where screenshots go (--screenshots; empty for none).
std::filesystem::path VelmoraExecutable();
std::filesystem::path ScreenshotFolder();
