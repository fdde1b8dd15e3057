// Runs the suite in a headless sway that it starts itself, as a person's Wayland session would
// be: the compositor first, then the program, started afresh by each test.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "sway_session.h"
#include "wayland_session.h"

namespace {

std::filesystem::path velmora;
std::filesystem::path screenshots;
std::unique_ptr<SwaySession> sway;
bool xwayland = false;

// The one exit status ctest counts as a skip.
constexpr int kSkipped = 77;

bool SwayInstalled() { return std::system("command -v sway >/dev/null 2>&1") == 0; }

}  // namespace

SwaySession& Compositor() { return *sway; }
std::filesystem::path VelmoraExecutable() { return velmora; }
std::filesystem::path ScreenshotFolder() { return screenshots; }

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument.starts_with("--velmora="))
            velmora = std::filesystem::absolute(argument.substr(10));
        else if (argument.starts_with("--screenshots="))
            screenshots = std::filesystem::absolute(argument.substr(14));
        else if (argument == "--xwayland")
            xwayland = true;
    }
    if (velmora.empty()) {
        std::fprintf(
            stderr,
            "usage: velmora_wayland_e2e --velmora=PATH [--screenshots=FOLDER] [--xwayland]\n");
        return 2;
    }
    if (!SwayInstalled()) {
        std::printf("Skipped: sway is not installed (scripts/setup installs it).\n");
        return kSkipped;
    }
    if (!screenshots.empty()) std::filesystem::create_directories(screenshots);
    sway = std::make_unique<SwaySession>(xwayland);
    const int status = RUN_ALL_TESTS();
    sway.reset();
    return status;
}
