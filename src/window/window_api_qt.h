#pragma once

#include "window/window_api.h"

// Module API for the forms of the Qt backend: a window that draws itself translucent where a
// compositor blends by alpha, the opacity property elsewhere; the window manager's or the
// compositor's move, or the program's own pointer-following one.
class QtWindowApi final : public WindowApi {
public:
    void SetWindowOpacity(forms::Form& window, int percent) override;
    void BeginWindowDrag(forms::Form& window, forms::MouseButton button) override;
};
