#pragma once

#include <functional>
#include <string>

#include "forms/toolkit.h"
#include "settings/settings_store.h"
#include "ui/dialog.h"
#include "window/skinned_window.h"

// The main window, `main`: shows the chosen image's name and its five identification texts,
// and offers Open and Close as areas of its picture.
class MainWindow final : public SkinnedWindow {
public:
    // `showAbout` loads and shows the About window; the Close command calls it before this
    // window unloads. Everything passed in must outlive the window.
    MainWindow(forms::Toolkit& toolkit, SettingsStore& settings, FilePicker& picker,
               std::function<void()> showAbout);

private:
    class OpenHost;

    void OnClick(int area) override;

    void OpenCommand();
    void CloseCommand();

    FilePicker& picker_;
    std::function<void()> showAbout_;

    // The full path returned by the last successful dialog.
    std::string CurrentImagePath;
    // Counts Open commands, so that one waiting in the inspection's pending-events pass can
    // tell that a newer one has run meanwhile and its own result is stale.
    unsigned openCount_ = 0;
};
