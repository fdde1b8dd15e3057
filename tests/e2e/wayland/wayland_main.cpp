// Runs the suite in a headless sway that it starts itself, as a person's Wayland session would
// be: the compositor first, then the program, started afresh by each test.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "suite_main.h"
#include "sway_session.h"
#include "wayland_session.h"

namespace {

std::unique_ptr<SwaySession> sway;
bool xwayland = false;

bool SwayInstalled() { return std::system("command -v sway >/dev/null 2>&1") == 0; }

}  // namespace

SwaySession& Compositor() { return *sway; }

SuiteDefinition DesktopSuite() {
    return {"velmora_wayland_e2e --velmora=PATH [--screenshots=FOLDER] [--xwayland]",
            {{"--xwayland", [](std::string_view) { xwayland = true; }}},
            [] {
                if (!SwayInstalled()) {
                    std::printf("Skipped: sway is not installed (scripts/setup installs it).\n");
                    return kSuiteSkipped;
                }
                sway = std::make_unique<SwaySession>(xwayland);
                return 0;
            },
            [] { sway.reset(); }};
}
