/*
 * Runs the program's forms on the Win32 message queue and answers questions about the screen in
 * twips, converted from pixels at the system's dots per inch. The constructor registers the form
 * class and makes the hidden owner window, which has to outlive the forms. A count of live windows
 * ties the forms to the loop: when it falls to zero a WM_QUIT is posted, which ends Run or is
 * passed on by ProcessPendingEvents.
 */
#include "forms/toolkit_win32.h"

#include <commctrl.h>

#include "common/folder_path.h"
#include "common/scoped_handles_win32.h"
#include "common/wide_text_win32.h"
#include "forms/form_win32.h"
#include "forms/screen_units.h"
#include "resource_ids.h"

namespace forms {

namespace {

constexpr wchar_t kOwnerClassName[] = L"VelmoraOwner";

// `context` carries the address of the caller's vector, and TRUE asks for the next monitor.
BOOL CALLBACK CollectMonitor(HMONITOR, HDC, LPRECT bounds, LPARAM context) {
    reinterpret_cast<std::vector<RECT>*>(context)->push_back(*bounds);
    return TRUE;
}

}  // namespace

Win32Toolkit::Win32Toolkit(HINSTANCE instance)
    : instance_(instance), handPointer_(LoadCursorW(instance, MAKEINTRESOURCEW(IDC_HAND_POINTER))) {
    Win32Form::RegisterWindowClass(instance);
    // Never shown: it only owns the forms. A plain window of its own class, so that nobody
    // looking for the program's forms or a dialog finds it.
    WNDCLASSEXW ownerClass{};
    ownerClass.cbSize = sizeof ownerClass;
    ownerClass.lpfnWndProc = DefWindowProcW;
    ownerClass.hInstance = instance;
    ownerClass.lpszClassName = kOwnerClassName;
    RegisterClassExW(&ownerClass);
    owner_ = CreateWindowExW(0, kOwnerClassName, L"Velmora", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                             instance, nullptr);
}

// After every form: destroying an owner destroys what it owns.
Win32Toolkit::~Win32Toolkit() {
    if (owner_) DestroyWindow(owner_);
}

void Win32Toolkit::EnableCommonControls() { InitCommonControls(); }

std::unique_ptr<Form> Win32Toolkit::CreateForm(const FormLayout& layout, FormEvents& events) {
    return std::make_unique<Win32Form>(*this, layout, events);
}

ScreenMetrics Win32Toolkit::Screen() const {
    const win32::WindowDc screen(nullptr);
    ScreenMetrics metrics;
    // A twip is 1/1440 inch: at 96 dots per inch a pixel is 15 twips, so a width of 1920 pixels
    // becomes 28800.
    metrics.twipsPerPixelX = TwipsPerPixel(GetDeviceCaps(screen.Get(), LOGPIXELSX));
    metrics.twipsPerPixelY = TwipsPerPixel(GetDeviceCaps(screen.Get(), LOGPIXELSY));
    metrics.width = PixelsToTwips(GetSystemMetrics(SM_CXSCREEN), metrics.twipsPerPixelX);
    metrics.height = PixelsToTwips(GetSystemMetrics(SM_CYSCREEN), metrics.twipsPerPixelY);
    return metrics;
}

DoubleClickRule Win32Toolkit::DoubleClick() const {
    const ScreenMetrics metrics = Screen();
    return {std::chrono::milliseconds(GetDoubleClickTime()),
            GetSystemMetrics(SM_CXDOUBLECLK) * metrics.twipsPerPixelX,
            GetSystemMetrics(SM_CYDOUBLECLK) * metrics.twipsPerPixelY};
}

std::vector<TwipsRect> Win32Toolkit::Monitors() const {
    std::vector<RECT> pixels;
    EnumDisplayMonitors(nullptr, nullptr, CollectMonitor, reinterpret_cast<LPARAM>(&pixels));
    // The one scale converts every monitor. A monitor left of the primary one has a negative left
    // edge, such as -1920 pixels.
    const ScreenMetrics screen = Screen();
    std::vector<TwipsRect> monitors;
    for (const RECT& rect : pixels)
        monitors.push_back({PixelsToTwips(rect.left, screen.twipsPerPixelX),
                            PixelsToTwips(rect.top, screen.twipsPerPixelY),
                            PixelsToTwips(rect.right - rect.left, screen.twipsPerPixelX),
                            PixelsToTwips(rect.bottom - rect.top, screen.twipsPerPixelY)});
    return monitors;
}

void Win32Toolkit::ShowErrorBox(const Form* owner, const std::string& caption,
                                const std::string& text) {
    // A form that is not loaded cannot own the box, which then opens without an owner.
    const HWND ownerWindow = owner && owner->IsLoaded() ? WindowHandle(*owner) : nullptr;
    MessageBoxW(ownerWindow, Utf8ToWide(text).c_str(), Utf8ToWide(caption).c_str(),
                MB_OK | MB_ICONSTOP);
}

void Win32Toolkit::ProcessPendingEvents() {
    MSG message;
    // PeekMessageW returns at once on an empty queue, so this never waits as Run does.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            // The last window went while this pass ran: the outer loop must still see it.
            PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

std::string Win32Toolkit::DefaultOpenFolder() const {
    std::wstring path(32768, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    // The length leaves out the terminator; on failure it is 0 and the path becomes empty.
    path.resize(length);
    return FolderOf(WideToUtf8(path));
}

int Win32Toolkit::Run() {
    // With no window alive, none would be left to post the WM_QUIT that ends the loop.
    if (liveWindows_ == 0) return 0;
    MSG message{};
    // GetMessageW gives 0 for WM_QUIT and -1 for an error; both end the loop.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}

void Win32Toolkit::WindowDestroyed() {
    // Relies on each WindowCreated being matched by one call here: from 2 to 1 nothing happens,
    // from 1 to 0 the loop is told to end.
    if (--liveWindows_ == 0) PostQuitMessage(0);
}

}  // namespace forms
