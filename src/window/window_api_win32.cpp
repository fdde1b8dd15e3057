#include "window/window_api_win32.h"

#include <windowsx.h>

#include "forms/form_win32.h"
#include "window/opacity.h"

void SetWindowOpacity(HWND window, int percent, VersionQuery queryVersion) {
    OSVERSIONINFOA version{};
    version.dwOSVersionInfoSize = sizeof version;
    static_assert(sizeof(OSVERSIONINFOA) == 148);
    const BOOL answered = queryVersion(&version);
    if (!SupportsTranslucency({answered, version.dwPlatformId, version.dwMajorVersion})) return;

    // The alpha is known before the style changes: a layered window without its attributes
    // would not be drawn at all.
    const auto alpha = OpacityAlpha(percent);
    if (!alpha) return;

    SetLastError(0);
    const LONG style = GetWindowLongA(window, GWL_EXSTYLE);
    if (style == 0 && GetLastError() != 0) return;
    SetWindowLongA(window, GWL_EXSTYLE, style | WS_EX_LAYERED);
    SetLayeredWindowAttributes(window, 0, *alpha, LWA_ALPHA);
}

void BeginWindowDrag(HWND window) {
    ReleaseCapture();
    SendMessageA(window, WM_NCLBUTTONDOWN, HTCAPTION, 0);
}

namespace {

UINT ReleaseMessage(forms::MouseButton button) {
    switch (button) {
        case forms::MouseButton::Left:
            return WM_LBUTTONUP;
        case forms::MouseButton::Right:
            return WM_RBUTTONUP;
        case forms::MouseButton::Middle:
            return WM_MBUTTONUP;
    }
    return WM_LBUTTONUP;
}

}  // namespace

void FollowPointerWhileHeld(HWND window, forms::MouseButton button) {
    // Where the press was, on the screen: the position of the message being handled.
    const DWORD pressed = GetMessagePos();
    const POINT press{GET_X_LPARAM(pressed), GET_Y_LPARAM(pressed)};
    RECT start;
    if (!GetWindowRect(window, &start)) return;

    const UINT release = ReleaseMessage(button);
    SetCapture(window);
    // The window's own loop until the release: while the window holds the capture every
    // mouse message comes to it. Losing the capture (another window took it, or this one
    // went) ends the move as a release does; WM_CAPTURECHANGED itself is sent, not posted,
    // so the loop looks at the capture after each message.
    MSG message;
    while (GetCapture() == window) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got <= 0) {
            // The program is ending: the outer loop must still see the quit.
            if (got == 0) PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        if (message.message == release) break;
        if (message.message == WM_MOUSEMOVE && message.hwnd == window) {
            SetWindowPos(window, nullptr, start.left + message.pt.x - press.x,
                         start.top + message.pt.y - press.y, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    if (GetCapture() == window) ReleaseCapture();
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
