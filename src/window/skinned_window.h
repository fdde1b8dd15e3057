#pragma once

#include <memory>

#include "forms/form.h"
#include "forms/toolkit.h"
#include "settings/settings_store.h"
#include "window/window_api.h"
#include "window/window_position.h"

// What both of the program's windows are: a skin that is translucent from the moment it
// loads, reopens where it was closed, stores its place whenever it unloads (unless the system
// put it where nobody chose and nobody moved it since), and moves with a
// press of any button on its drag surface. A window adds its commands by handling clicks.
class SkinnedWindow : protected forms::FormEvents {
public:
    struct Behaviour {
        int opacityPercent;
        PositionKeys positionKeys;
        int dragSurface;  // the id of the area a press on which moves the window
    };

    SkinnedWindow(const SkinnedWindow&) = delete;
    SkinnedWindow& operator=(const SkinnedWindow&) = delete;

    // Loads the window and shows it, not modal.
    void Start();

    forms::Form& Form() { return *form_; }

protected:
    // `toolkit`, `windowApi` and `settings` must outlive the window.
    SkinnedWindow(forms::Toolkit& toolkit, WindowApi& windowApi, SettingsStore& settings,
                  Behaviour behaviour);
    ~SkinnedWindow();

    // Called by the derived window's constructor, once, before Start.
    void Create(const forms::FormLayout& layout);

    void OnLoad() override;
    void OnUnload() override;
    void OnMouseDown(int area, forms::MouseButton button) override;

    forms::Toolkit& toolkit_;
    SettingsStore& settings_;
    std::unique_ptr<forms::Form> form_;

private:
    WindowApi& windowApi_;
    Behaviour behaviour_;
};
