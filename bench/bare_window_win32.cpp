// The floor Velmora.exe's start-up is measured against: the least a Win32 program does to put
// a borderless window of the main window's size on the screen. One window class, one popup
// window with no taskbar button, its top-left corner at the centre of the screen where
// Velmora's main window first appears, painted with the class's plain brush. It runs until
// it is closed or its process is ended.
//
// Started with --common-controls it first loads the common controls library and calls
// InitCommonControls, as Velmora's main window must before it loads, under the same manifest
// (bare_window.rc), so version 6 of them as Velmora's: that start shows what the library
// alone costs, and is the floor Velmora.exe's start is held to. Started with --hold-desktop it
// shows nothing and only stays connected to Wine's desktop: Wine ends its desktop process a while
// after the last program on it has gone, and the next start would then pay for a new one.
#include <windows.h>

#include <cstring>

namespace {

// The main window's client area, 6585 x 3825 twips, at 15 twips per pixel.
constexpr int kWidth = 439;
constexpr int kHeight = 255;

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
    const bool holdDesktop = std::strcmp(commandLine, "--hold-desktop") == 0;
    if (std::strcmp(commandLine, "--common-controls") == 0) {
        // Loaded by name, so that the other starts do not import it.
        const HMODULE library = LoadLibraryW(L"comctl32.dll");
        const auto initCommonControls = reinterpret_cast<void(WINAPI*)()>(
            reinterpret_cast<void (*)()>(GetProcAddress(library, "InitCommonControls")));
        if (!initCommonControls) return 1;
        initCommonControls();
    }
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    windowClass.lpszClassName = L"BareWindow";
    RegisterClassExW(&windowClass);

    const HWND window =
        CreateWindowExW(WS_EX_TOOLWINDOW, windowClass.lpszClassName, L"Form1", WS_POPUP,
                        GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2,
                        kWidth, kHeight, nullptr, nullptr, instance, nullptr);
    if (!window) return 1;
    if (!holdDesktop) {
        ShowWindow(window, SW_SHOWNORMAL);
        UpdateWindow(window);
    }

    MSG message{};
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}
