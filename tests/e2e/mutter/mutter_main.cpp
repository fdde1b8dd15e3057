// Runs the suite as a program of the nested session that in_mutter.sh (GNOME's mutter) or
// in_kwin.sh (Plasma's KWin) started, with a plain desktop of its own under every window; the
// program is started afresh by each test, with the session's environment.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "desktop_background.h"
#include "mutter_session.h"

namespace {

MutterSession session;
std::unique_ptr<DesktopBackground> background;
std::filesystem::path velmora;
std::filesystem::path screenshots;

std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

}  // namespace

const MutterSession& Session() { return session; }
DesktopBackground& Background() { return *background; }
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
    }
    session = {Variable("NESTED_HOST_DISPLAY"),
               Variable("WAYLAND_DISPLAY"),
               Variable("DISPLAY"),
               Variable("XAUTHORITY"),
               std::atoi(Variable("NESTED_SCALE").c_str()),
               Variable("XDG_CURRENT_DESKTOP")};
    if (velmora.empty() || session.hostDisplay.empty() || session.waylandDisplay.empty() ||
        session.scale < 1) {
        std::fprintf(stderr,
                     "usage: in_mutter.sh|in_kwin.sh [--scale=N] velmora_mutter_e2e "
                     "--velmora=PATH [--screenshots=FOLDER]\n");
        return 2;
    }
    if (!screenshots.empty()) std::filesystem::create_directories(screenshots);
    background = std::make_unique<DesktopBackground>();
    if (!background->Shown()) {
        std::fprintf(stderr, "velmora_mutter_e2e: no desktop window on %s\n",
                     session.display.c_str());
        return 1;
    }
    const int status = RUN_ALL_TESTS();
    background.reset();
    return status;
}
