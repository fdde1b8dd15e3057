/*
 * Carries out opacity and drags on native window handles. The class's methods fetch the handle
 * from the form, do nothing without one, and call the free functions or, for buttons other than
 * the left, the pointer-following loop.
 */
#include "window/window_api_win32.h"

#include "forms/form_win32.h"
#include "window/follow_pointer_win32.h"
#include "window/opacity.h"

void SetWindowOpacity(HWND window, int percent, VersionQuery queryVersion) {
    OSVERSIONINFOA version{};
    // The query reads this size to know which structure it was given, so it must be set first.
    version.dwOSVersionInfoSize = sizeof version;
    static_assert(sizeof(OSVERSIONINFOA) == 148);
    const BOOL answered = queryVersion(&version);
    if (!SupportsTranslucency({answered, version.dwPlatformId, version.dwMajorVersion})) return;

    // The alpha is known before the style changes: a layered window without its attributes
    // would not be drawn at all.
    const auto alpha = OpacityAlpha(percent);
    if (!alpha) return;

    // Zero is also a valid extended style, so only an error code cleared beforehand tells failure
    // from a window with no such styles.
    SetLastError(0);
    const LONG style = GetWindowLongA(window, GWL_EXSTYLE);
    if (style == 0 && GetLastError() != 0) return;
    SetWindowLongA(window, GWL_EXSTYLE, style | WS_EX_LAYERED);
    SetLayeredWindowAttributes(window, 0, *alpha, LWA_ALPHA);
}

void BeginWindowDrag(HWND window) {
    // The system's move loop takes the mouse capture itself, so a capture held since the press
    // must go first.
    ReleaseCapture();
    SendMessageA(window, WM_NCLBUTTONDOWN, HTCAPTION, 0);
}

void Win32WindowApi::SetWindowOpacity(forms::Form& window, int percent) {
    if (const HWND handle = forms::WindowHandle(window)) ::SetWindowOpacity(handle, percent);
}

void Win32WindowApi::BeginWindowDrag(forms::Form& window, forms::MouseButton button) {
    const HWND handle = forms::WindowHandle(window);
    if (!handle) return;
    if (button == forms::MouseButton::Left) {
        ::BeginWindowDrag(handle);
    } else {
        FollowPointerWhileHeld(handle, button);
    }
}
