#pragma once

#include "window/window_api.h"

// Module API for the forms of the Qt backend: the window manager's own opacity and move, or on
// Wayland a window that draws itself translucent and the compositor's move.
class QtWindowApi final : public WindowApi {
public:
    void SetWindowOpacity(forms::Form& window, int percent) override;
    void BeginWindowDrag(forms::Form& window, forms::MouseButton button) override;
};
