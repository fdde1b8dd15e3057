#include "velmora_process.h"

#include <stdexcept>
#include <thread>

namespace {

constexpr int kFileNameBox = 0x47C;  // cmb13: the ComboBoxEx32 that holds the name's Edit
constexpr int kFileTypes = 0x470;    // cmb1: the filter list
constexpr int kLookIn = 0x471;       // cmb2: the folder the dialog shows
constexpr int kMessageText = 0xFFFF;
constexpr int kMessageIcon = 0x0440;

std::wstring ClassName(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

SIZE WindowSize(HWND window) {
    RECT rect;
    GetWindowRect(window, &rect);
    return {rect.right - rect.left, rect.bottom - rect.top};
}

std::wstring ComboItem(HWND combo, int index) {
    const LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length == CB_ERR) return {};
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(index),
                 reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

// One of the program's own windows: its forms are told apart by their size.
std::function<bool(HWND)> FormOfSize(int width, int height) {
    return [=](HWND window) {
        const SIZE size = WindowSize(window);
        return ClassName(window) == L"VelmoraForm" && size.cx == width && size.cy == height;
    };
}

// A system dialog: the open-file dialog or a message box.
std::function<bool(HWND)> DialogTitled(const std::wstring& title) {
    return
        [=](HWND window) { return ClassName(window) == L"#32770" && WindowText(window) == title; };
}

}  // namespace

VelmoraProcess::VelmoraProcess(const std::filesystem::path& executable) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    std::wstring commandLine = L"\"" + executable.wstring() + L"\"";
    if (!CreateProcessW(executable.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process_))
        throw std::runtime_error("Velmora.exe did not start");
}

VelmoraProcess::~VelmoraProcess() {
    if (!HasExited()) {
        TerminateProcess(process_.hProcess, 1);
        WaitForSingleObject(process_.hProcess, 5000);
    }
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
}

HWND VelmoraProcess::FindTopLevel(const std::function<bool(HWND)>& matches) const {
    struct Search {
        DWORD process;
        const std::function<bool(HWND)>* matches;
        HWND found;
    } search{process_.dwProcessId, &matches, nullptr};
    struct Visit {
        static BOOL CALLBACK Window(HWND window, LPARAM context) {
            auto* s = reinterpret_cast<Search*>(context);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner != s->process || !IsWindowVisible(window) || !(*s->matches)(window))
                return TRUE;
            s->found = window;
            return FALSE;
        }
    };
    EnumWindows(Visit::Window, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND VelmoraProcess::WaitForTopLevel(const std::function<bool(HWND)>& matches) const {
    HWND found = nullptr;
    WaitFor([&] { return (found = FindTopLevel(matches)) != nullptr; });
    return found;
}

bool VelmoraProcess::HasWindowOfSize(int width, int height) const {
    return FindTopLevel(FormOfSize(width, height)) != nullptr;
}

HWND VelmoraProcess::MainWindow() const { return WaitForTopLevel(FormOfSize(439, 255)); }

HWND VelmoraProcess::AboutWindow() const { return WaitForTopLevel(FormOfSize(440, 168)); }

bool VelmoraProcess::HasDialog(const std::wstring& title) const {
    return FindTopLevel(DialogTitled(title)) != nullptr;
}

HWND VelmoraProcess::Dialog(const std::wstring& title) const {
    return WaitForTopLevel(DialogTitled(title));
}

DWORD VelmoraProcess::WaitForExit() const {
    WaitForSingleObject(process_.hProcess, 15000);
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(process_.hProcess, &code);
    return code;
}

bool VelmoraProcess::HasExited() const {
    return WaitForSingleObject(process_.hProcess, 0) == WAIT_OBJECT_0;
}

void ClickAt(HWND window, int x, int y) {
    PostMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    PostMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

void PointerClickAt(HWND window, int x, int y) {
    POINT at{x, y};
    ClientToScreen(window, &at);
    SetCursorPos(at.x, at.y);
    mouse_event(MOUSEEVENTF_MOVE, 0, 0, 0, 0);
    Sleep(200);
    mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
    Sleep(100);
    mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
}

std::wstring WindowText(HWND window) {
    const LRESULT length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(text.size()),
                 reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

std::wstring ChildText(HWND parent, int id) { return WindowText(GetDlgItem(parent, id)); }

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

namespace open_dialog {

std::vector<std::wstring> FilterEntries(HWND dialog) {
    const HWND types = GetDlgItem(dialog, kFileTypes);
    std::vector<std::wstring> entries;
    const auto count = static_cast<int>(SendMessageW(types, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) entries.push_back(ComboItem(types, i));
    return entries;
}

int SelectedFilter(HWND dialog) {
    return static_cast<int>(SendMessageW(GetDlgItem(dialog, kFileTypes), CB_GETCURSEL, 0, 0));
}

std::wstring CurrentFolderName(HWND dialog) {
    const HWND lookIn = GetDlgItem(dialog, kLookIn);
    return ComboItem(lookIn, static_cast<int>(SendMessageW(lookIn, CB_GETCURSEL, 0, 0)));
}

void Choose(HWND dialog, const std::wstring& path) {
    const HWND box = GetDlgItem(dialog, kFileNameBox);
    const HWND combo = FindWindowExW(box, nullptr, L"ComboBox", nullptr);
    const HWND edit = FindWindowExW(combo ? combo : box, nullptr, L"Edit", nullptr);
    SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
}

void Cancel(HWND dialog) { PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0); }

}  // namespace open_dialog

namespace message_box {

std::wstring Text(HWND box) { return ChildText(box, kMessageText); }

bool ShowsIcon(HWND box) {
    const HWND icon = GetDlgItem(box, kMessageIcon);
    return icon && IsWindowVisible(icon) && SendMessageW(icon, STM_GETICON, 0, 0) != 0;
}

int ButtonCount(HWND box) {
    int buttons = 0;
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (ClassName(child) == L"Button" && IsWindowVisible(child)) ++buttons;
    return buttons;
}

void PressOk(HWND box) { PostMessageW(box, WM_COMMAND, IDOK, 0); }

}  // namespace message_box
