#pragma once

#include <windows.h>

#include "forms/form.h"
#include "window/window_api.h"

// Module API: the Win32 calls behind a skinned window's translucency and drag.

using VersionQuery = BOOL(WINAPI*)(LPOSVERSIONINFOA);

// Makes `window` translucent at `percent` opacity where the system supports layered windows;
// elsewhere, and on any failure, it stays as it was and nothing is reported.
// `queryVersion` is the system's version query; tests hand in their own.
void SetWindowOpacity(HWND window, int percent, VersionQuery queryVersion = GetVersionExA);

// Hands the current left-button press to the system's window-move loop, as if it had landed
// on a title bar; returns when the move is over.
void BeginWindowDrag(HWND window);

// Module API for the forms of the Win32 backend.
class Win32WindowApi final : public WindowApi {
public:
    void SetWindowOpacity(forms::Form& window, int percent) override;
    void BeginWindowDrag(forms::Form& window, forms::MouseButton button) override;
};
