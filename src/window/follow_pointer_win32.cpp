#include "window/follow_pointer_win32.h"

#include <windowsx.h>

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
