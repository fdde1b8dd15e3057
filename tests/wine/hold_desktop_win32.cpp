// Keeps Wine's desktop process up for a test session: Wine ends it a while after the last
// program on it has gone, and every test program would then pay seconds for a new one.
// It shows nothing and lives until the session's wineserver is stopped.
#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = L"VelmoraHoldDesktop";
    RegisterClassExW(&windowClass);
    // Hidden, but a window of the desktop: that is what keeps the desktop in use.
    if (!CreateWindowExW(WS_EX_TOOLWINDOW, windowClass.lpszClassName, L"", WS_POPUP, 0, 0, 1, 1,
                         nullptr, nullptr, instance, nullptr))
        return 1;
    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    return 0;
}
