#pragma once

#include <memory>
#include <optional>

#include "forms/toolkit.h"
#include "settings/settings_store.h"
#include "ui/about_window.h"
#include "ui/dialog.h"
#include "ui/main_window.h"
#include "window/window_api.h"

// The program: starts with the main window and ends when no window is left. It owns both
// windows for the whole run, so a handler still running after its window unloaded (inside a
// nested event loop) never outlives the object it belongs to.
class Application {
public:
    // Everything passed in must outlive the program.
    Application(forms::Toolkit& toolkit, WindowApi& windowApi, SettingsStore& settings,
                FilePicker& picker);

    // Creates, loads and shows the main window, then runs the event loop until no window is
    // left. Returns the program's exit code.
    int Run();

private:
    void ShowAbout(std::optional<forms::TwipsPoint> closedAt);

    forms::Toolkit& toolkit_;
    WindowApi& windowApi_;
    SettingsStore& settings_;
    FilePicker& picker_;
    std::unique_ptr<MainWindow> main_;
    std::unique_ptr<AboutWindow> about_;
};
