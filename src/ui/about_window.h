#pragma once

#include <optional>

#include "forms/toolkit.h"
#include "settings/settings_store.h"
#include "window/skinned_window.h"

// The About window, `Form1`: shown in place of the main window by its Close command. Its own
// Close command unloads it, which leaves no window and so ends the program.
class AboutWindow final : public SkinnedWindow {
public:
    // `closedAt`: where on the screen the press of the main window's Close landed, when a press
    // did it.
    AboutWindow(forms::Toolkit& toolkit, WindowApi& windowApi, SettingsStore& settings,
                std::optional<forms::TwipsPoint> closedAt);

private:
    void OnClick(int area) override;

    std::optional<forms::TwipsPoint> closedAt_;
};
