// Runs the suite as a program of the nested session that in_mutter.sh (GNOME's mutter) or
// in_kwin.sh (Plasma's KWin) started, with a plain desktop of its own under every window; the
// program is started afresh by each test, with the session's environment.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "desktop_background.h"
#include "mutter_session.h"
#include "suite_main.h"

namespace {

MutterSession session;
std::unique_ptr<DesktopBackground> background;

// An unset variable reads as an empty string, so main tests for unset and empty in one way.
std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

}  // namespace

const MutterSession& Session() { return session; }
DesktopBackground& Background() { return *background; }

SuiteDefinition DesktopSuite() {
    return {
        "in_mutter.sh|in_kwin.sh [--scale=N] velmora_mutter_e2e --velmora=PATH "
        "[--screenshots=FOLDER]",
        {},
        [] {
            session = {Variable("NESTED_HOST_DISPLAY"),
                       Variable("WAYLAND_DISPLAY"),
                       Variable("DISPLAY"),
                       Variable("XAUTHORITY"),
                       std::atoi(Variable("NESTED_SCALE").c_str()),
                       Variable("XDG_CURRENT_DESKTOP")};
            if (session.hostDisplay.empty() || session.waylandDisplay.empty() ||
                session.scale < 1) {
                std::fprintf(stderr, "velmora_mutter_e2e: run it in in_mutter.sh or in_kwin.sh\n");
                return 2;
            }
            background = std::make_unique<DesktopBackground>();
            if (background->Shown()) return 0;
            std::fprintf(stderr, "velmora_mutter_e2e: no desktop window on %s\n",
                         session.display.c_str());
            return 1;
        },
        [] { background.reset(); }};
}
