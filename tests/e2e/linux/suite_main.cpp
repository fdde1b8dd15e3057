/*
 * Gives a desktop test suite its entry point: the suite's option table gains two common entries,
 * the arguments left after GoogleTest's own are matched against it, and only then does the session
 * start. The option callbacks write both paths into file-level variables, so the accessors return
 * empty paths until main has read the arguments.
 */
#include "suite_main.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

std::filesystem::path velmora;
std::filesystem::path screenshots;

// Takes `argument` when it is `option`: "--name=" with its value, or "--name" alone.
bool Take(const SuiteOption& option, std::string_view argument) {
    // For "--velmora=build/app" the callback gets "build/app".
    if (option.name.ends_with('=')) {
        if (!argument.starts_with(option.name)) return false;
        option.take(argument.substr(option.name.size()));
        return true;
    }
    if (argument != option.name) return false;
    option.take({});
    return true;
}

}  // namespace

std::filesystem::path VelmoraExecutable() { return velmora; }
std::filesystem::path ScreenshotFolder() { return screenshots; }

int main(int argc, char** argv) {
    SuiteDefinition suite = DesktopSuite();
    suite.options.push_back(
        {"--velmora=", [](std::string_view path) { velmora = std::filesystem::absolute(path); }});
    suite.options.push_back({"--screenshots=", [](std::string_view path) {
                                 screenshots = std::filesystem::absolute(path);
                             }});
    testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i)
        for (const SuiteOption& option : suite.options)
            if (Take(option, argv[i])) break;
    if (velmora.empty()) {
        std::fprintf(stderr, "usage: %s\n", suite.usage.c_str());
        return 2;
    }
    if (!screenshots.empty()) std::filesystem::create_directories(screenshots);
    // A status other than 0 ends the run here, so stop is not called for a session whose start did
    // not succeed.
    if (suite.start)
        if (const int status = suite.start(); status != 0) return status;
    const int status = RUN_ALL_TESTS();
    if (suite.stop) suite.stop();
    return status;
}
