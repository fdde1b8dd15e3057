#pragma once

#include "forms/form.h"

// Module API as the windows' logic reaches it: whole-window translucency and the drag-move,
// done to the native window behind a form of the platform's own backend. One implementation
// per platform; the tests of the windows' logic record the calls instead.
class WindowApi {
public:
    // Makes the whole window translucent at `percent` (0 to 100) where the platform can;
    // elsewhere, and on any failure, it stays as it was and nothing is reported.
    virtual void SetWindowOpacity(forms::Form& window, int percent) = 0;

    // Moves the window with the pointer from the current press of `button` until that same
    // button is released; returns when the move is over.
    virtual void BeginWindowDrag(forms::Form& window, forms::MouseButton button) = 0;

protected:
    ~WindowApi() = default;
};
