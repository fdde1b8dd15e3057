#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "forms/toolkit.h"
#include "settings/settings_store.h"
#include "ui/dialog.h"
#include "window/skinned_window.h"

// The main window, `main`: shows the chosen image's name and its five identification texts,
// and offers Open and Close as areas of its picture. An image dropped on it is opened as if
// it had been chosen in the dialog.
class MainWindow final : public SkinnedWindow {
public:
    // `showAbout` loads and shows the About window; the Close command calls it before this
    // window unloads, with where on the screen the click's press landed. Everything passed in
    // must outlive the window.
    using ShowAbout = std::function<void(std::optional<forms::TwipsPoint> closedAt)>;
    MainWindow(forms::Toolkit& toolkit, WindowApi& windowApi, SettingsStore& settings,
               FilePicker& picker, ShowAbout showAbout);

private:
    class OpenHost;

    void OnClick(int area) override;
    void OnFilesDropped(const std::vector<std::string>& paths) override;

    // The Open command with its path from the dialog, or from a drop.
    void OpenCommand();
    void OpenDroppedFile(const std::string& droppedPath);
    // What both ways of getting a path share: no choice (a cancel) changes nothing.
    void OpenImage(const std::optional<OpenFileChoice>& choice);
    void CloseCommand();

    FilePicker& picker_;
    ShowAbout showAbout_;

    // Counts Open commands, so that one waiting in the inspection's pending-events pass can
    // tell that a newer one has run meanwhile and its own result is stale.
    unsigned openCount_ = 0;
};
