#pragma once

#include <memory>

#include "forms/form.h"
#include "forms/toolkit.h"
#include "settings/settings_store.h"

// The About window, `Form1`: shown in place of the main window by its Close command. Its own
// Close command unloads it, which leaves no window and so ends the program.
class AboutWindow final : private forms::FormEvents {
public:
    AboutWindow(forms::Toolkit& toolkit, SettingsStore& settings);
    AboutWindow(const AboutWindow&) = delete;
    AboutWindow& operator=(const AboutWindow&) = delete;
    ~AboutWindow();

    // Loads the window and shows it, not modal.
    void Start();

    forms::Form& Form() { return *form_; }

private:
    void OnLoad() override;
    void OnUnload() override;
    void OnClick(int area) override;
    void OnMouseDown(int area, forms::MouseButton button) override;

    forms::Toolkit& toolkit_;
    SettingsStore& settings_;
    std::unique_ptr<forms::Form> form_;
};
