#pragma once

#include <functional>
#include <memory>
#include <string>

#include "forms/form.h"
#include "forms/toolkit.h"
#include "settings/settings_store.h"
#include "ui/dialog.h"

// The main window, `main`: shows the chosen image's name and its five identification texts,
// and offers Open and Close as areas of its picture.
class MainWindow final : private forms::FormEvents {
public:
    // `showAbout` loads and shows the About window; the Close command calls it before this
    // window unloads. Everything passed in must outlive the window.
    MainWindow(forms::Toolkit& toolkit, SettingsStore& settings, FilePicker& picker,
               std::function<void()> showAbout);
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;
    ~MainWindow();

    // Loads the window and shows it.
    void Start();

    forms::Form& Form() { return *form_; }

private:
    class OpenHost;

    void OnLoad() override;
    void OnUnload() override;
    void OnClick(int area) override;
    void OnMouseDown(int area, forms::MouseButton button) override;

    void OpenCommand();
    void CloseCommand();

    forms::Toolkit& toolkit_;
    SettingsStore& settings_;
    FilePicker& picker_;
    std::function<void()> showAbout_;
    std::unique_ptr<forms::Form> form_;

    // The full path returned by the last successful dialog.
    std::string CurrentImagePath;
    // Counts Open commands, so that one waiting in the inspection's pending-events pass can
    // tell that a newer one has run meanwhile and its own result is stale.
    unsigned openCount_ = 0;
};
