// Runs the suite on the display in $DISPLAY under the window manager it is told to start, as a
// person's desktop session would: the window manager first, then the program, started afresh
// by each test.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "child_process.h"
#include "desktop_session.h"
#include "stalled_mount.h"
#include "suite_main.h"
#include "x_display.h"

namespace {

std::string windowManager = "none";
ScreenScaling scaling;
std::string latePlacingWm;
std::string slowFs;

class WindowManagerSession final : public testing::Environment {
public:
    void SetUp() override {
        // An X server starts afresh when its last client leaves and turns connections away
        // meanwhile; in a session some client is always there, and so is this one.
        display_ = std::make_unique<XDisplay>();
        XDisplay& display = *display_;
        ASSERT_TRUE(display.Connected()) << "no X display";
        if (windowManager == "none") {
            ASSERT_FALSE(display.WindowManagerRunning()) << "a window manager is already running";
            return;
        }
        if (windowManager == "openbox") {
            process_ =
                std::make_unique<ChildProcess>(std::vector<std::string>{"openbox", "--sm-disable"});
        } else if (windowManager == "late-placing") {
            process_ = std::make_unique<ChildProcess>(std::vector<std::string>{latePlacingWm});
        } else if (windowManager == "centring") {
            process_ =
                std::make_unique<ChildProcess>(std::vector<std::string>{latePlacingWm, "--centre"});
        } else if (windowManager == "xfwm4") {
            process_ = std::make_unique<ChildProcess>(
                std::vector<std::string>{"xfwm4", "--compositor=on", "--sm-client-disable"});
        } else {
            FAIL() << "unknown window manager " << windowManager;
        }
        ASSERT_TRUE(process_->Started()) << "could not start " << windowManager;
        // It manages windows once it has announced itself on the root window.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (!display.WindowManagerRunning() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_TRUE(display.WindowManagerRunning()) << windowManager << " did not start";
    }

    void TearDown() override {
        process_.reset();
        display_.reset();
    }

private:
    std::unique_ptr<XDisplay> display_;
    std::unique_ptr<ChildProcess> process_;
};

}  // namespace

std::string WindowManagerName() { return windowManager; }
std::string SlowFsExecutable() { return slowFs; }
ScreenScaling Scaling() { return scaling; }

SuiteDefinition DesktopSuite() {
    StalledMount::KeepToThisTest();
    return {
        "velmora_desktop_e2e --velmora=PATH\n"
        "       [--window-manager=openbox|xfwm4|late-placing|centring|none]\n"
        "                           [--scale=QT_SCALE_FACTOR=F|QT_SCREEN_SCALE_FACTORS=F]\n"
        "                           [--slow-fs=PATH]",
        {{"--window-manager=", [](std::string_view name) { windowManager = name; }},
         {"--late-placing-wm=", [](std::string_view path) { latePlacingWm = path; }},
         {"--slow-fs=", [](std::string_view path) { slowFs = path; }},
         // NAME=FACTOR: QT_SCALE_FACTOR=1.5, or QT_SCREEN_SCALE_FACTORS=1.5 (one screen).
         {"--scale=",
          [](std::string_view setting) {
              const std::size_t equals = setting.find('=');
              const std::string value(setting.substr(equals + 1));
              scaling.environment[std::string(setting.substr(0, equals))] = value;
              scaling.factor = std::stod(value);
          }}},
        [] {
            testing::AddGlobalTestEnvironment(new WindowManagerSession);
            return 0;
        },
        {}};
}
