/*
 * Runs the program as a child process and works it from outside through window messages, the real
 * pointer and its exit code. Window lookups go through FindTopLevel, which looks only at visible
 * windows of that process; WaitForTopLevel repeats the search until a window matches or time runs
 * out. The dialog and message box helpers take the window found this way and reach its controls by
 * identifier. File drops take another path: a native client is started through Wine, with paths
 * converted between DOS and Unix forms, and its answer is read from a temporary file.
 */
#include "velmora_process.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <stdexcept>
#include <thread>

#include "common/wide_text_win32.h"
#include "main_form_points.h"

namespace {

constexpr int kFileNameBox = 0x47C;  // cmb13: the ComboBoxEx32 that holds the name's Edit
constexpr int kFileTypes = 0x470;    // cmb1: the filter list
constexpr int kLookIn = 0x471;       // cmb2: the folder the dialog shows
constexpr int kMessageText = 0xFFFF;
constexpr int kMessageIcon = 0x0440;

// A failed call leaves the zeroed buffer, so the result is empty. Names are cut at 63 characters,
// far beyond the class names compared here.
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

// The length excludes the terminator, so the buffer is one longer and is trimmed afterwards. Index
// -1, which CB_GETCURSEL gives when nothing is selected, yields CB_ERR here and so an empty text.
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
    // Captured by value, because the predicate is called after this function has returned.
    return [=](HWND window) {
        const SIZE size = WindowSize(window);
        return ClassName(window) == L"VelmoraForm" && size.cx == width && size.cy == height;
    };
}

// A system dialog: the open-file dialog or a message box.
std::function<bool(HWND)> DialogTitled(const std::wstring& title) {
    // The open-file dialog and message boxes share the system class #32770, so only the title
    // tells them apart.
    return
        [=](HWND window) { return ClassName(window) == L"#32770" && WindowText(window) == title; };
}

}  // namespace

VelmoraProcess::VelmoraProcess(const std::filesystem::path& executable) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // CreateProcessW may write into its command line, hence a mutable string; the quotes keep a
    // path with spaces as one argument.
    std::wstring commandLine = L"\"" + executable.wstring() + L"\"";
    if (!CreateProcessW(executable.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process_))
        throw std::runtime_error("Velmora.exe did not start");
}

VelmoraProcess::~VelmoraProcess() {
    // TerminateProcess returns before the process is gone, so up to 5 s are spent waiting for its
    // end. The handles are closed last because these calls still need them.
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
    // EnumWindows takes a plain function pointer, so the search state travels through the LPARAM;
    // it lives on this stack frame, which outlasts the synchronous enumeration.
    struct Visit {
        static BOOL CALLBACK Window(HWND window, LPARAM context) {
            auto* s = reinterpret_cast<Search*>(context);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            // The owner is checked first: a predicate may send WM_GETTEXT, and this keeps such
            // messages away from other programs' windows. TRUE continues the enumeration, FALSE
            // stops it at the first match.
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
    // The handle is kept from the last poll, so it is null when the time ran out.
    WaitFor([&] { return (found = FindTopLevel(matches)) != nullptr; });
    return found;
}

bool VelmoraProcess::HasWindowOfSize(int width, int height) const {
    return FindTopLevel(FormOfSize(width, height)) != nullptr;
}

HWND VelmoraProcess::MainWindow() const { return WaitForTopLevel(FormOfSize(439, 255)); }

HWND VelmoraProcess::AboutWindow() const { return WaitForTopLevel(FormOfSize(440, 168)); }

// One look without waiting, which lets a caller also poll for a dialog to disappear.
bool VelmoraProcess::HasDialog(const std::wstring& title) const {
    return FindTopLevel(DialogTitled(title)) != nullptr;
}

HWND VelmoraProcess::Dialog(const std::wstring& title) const {
    return WaitForTopLevel(DialogTitled(title));
}

HWND VelmoraProcess::OpenDialog(Click click) const {
    // Two waits follow each other, for the window and for the dialog, each with WaitFor's default
    // timeout.
    const HWND main = MainWindow();
    if (!main) return nullptr;
    const ClientPixel open = AreaCentrePixel(main_form::kOpenArea);
    if (click == Click::Pointer)
        PointerClickAt(main, open.x, open.y);
    else
        ClickAt(main, open.x, open.y);
    return Dialog(L"Open File");
}

// Gives up after 15 s; a program still running then yields STILL_ACTIVE (259), so a test expecting
// 0 fails instead of hanging.
DWORD VelmoraProcess::WaitForExit() const {
    WaitForSingleObject(process_.hProcess, 15000);
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(process_.hProcess, &code);
    return code;
}

bool VelmoraProcess::HasExited() const {
    // A zero timeout only asks for the state and returns at once.
    return WaitForSingleObject(process_.hProcess, 0) == WAIT_OBJECT_0;
}

// The messages carry the position themselves, so the real pointer stays put. They are handled in
// order, but the call returns before the window has done so.
void ClickAt(HWND window, int x, int y) {
    PostMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    PostMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

void PointerClickAt(HWND window, int x, int y) {
    POINT at{x, y};
    ClientToScreen(window, &at);
    SetCursorPos(at.x, at.y);
    // A move by zero adds a motion event without shifting the pointer. The button events carry no
    // position and act wherever the pointer is, so nothing else may move it during the pauses.
    mouse_event(MOUSEEVENTF_MOVE, 0, 0, 0, 0);
    Sleep(200);
    mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
    Sleep(100);
    mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
}

std::wstring WindowText(HWND window) {
    // Messages are sent because GetWindowTextW does not read controls of another process. For
    // "Open File" the length is 9, the buffer 10 with the terminator, and the result is cut back
    // to 9.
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
    // The condition is tested before the clock, so it runs at least once, and a late success still
    // counts. A condition that blocks stretches the wait beyond the timeout.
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
    // An error answer of -1 leaves the loop unentered and the list empty.
    const auto count = static_cast<int>(SendMessageW(types, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) entries.push_back(ComboItem(types, i));
    return entries;
}

// Zero-based, in the order of FilterEntries; -1 when nothing is selected.
int SelectedFilter(HWND dialog) {
    return static_cast<int>(SendMessageW(GetDlgItem(dialog, kFileTypes), CB_GETCURSEL, 0, 0));
}

std::wstring CurrentFolderName(HWND dialog) {
    const HWND lookIn = GetDlgItem(dialog, kLookIn);
    return ComboItem(lookIn, static_cast<int>(SendMessageW(lookIn, CB_GETCURSEL, 0, 0)));
}

void Choose(HWND dialog, const std::wstring& path) {
    const HWND box = GetDlgItem(dialog, kFileNameBox);
    // The Edit sits inside a ComboBox inside the ComboBoxEx32; without that inner ComboBox it is
    // looked for directly in the box.
    const HWND combo = FindWindowExW(box, nullptr, L"ComboBox", nullptr);
    const HWND edit = FindWindowExW(combo ? combo : box, nullptr, L"Edit", nullptr);
    // Sent, so the name is in place before the press is handled. The press is posted, so this
    // returns even if it brings up a modal error box.
    SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
}

void Cancel(HWND dialog) { PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0); }

}  // namespace open_dialog

namespace {

// Wine's own conversions between its DOS paths and the Unix paths behind them; each answer is
// allocated on the process heap.
using UnixNameOf = char*(CDECL*)(LPCWSTR);
using DosNameOf = WCHAR*(CDECL*)(const char*);

// Null when kernel32 does not export the name, as on Windows itself; callers test for that before
// calling.
template <typename Function>
Function WineFunction(const char* name) {
    return reinterpret_cast<Function>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), name)));
}

std::string UnixPath(const std::filesystem::path& path) {
    const auto convert = WineFunction<UnixNameOf>("wine_get_unix_file_name");
    char* unix = convert ? convert(path.c_str()) : nullptr;
    if (!unix) throw std::runtime_error("no Unix name for " + WideToUtf8(path.wstring()));
    // Copied before the buffer is freed, which must happen on the heap that allocated it.
    std::string result = unix;
    HeapFree(GetProcessHeap(), 0, unix);
    return result;
}

std::wstring DosPath(const std::string& unixPath) {
    const auto convert = WineFunction<DosNameOf>("wine_get_dos_file_name");
    WCHAR* dos = convert ? convert(unixPath.c_str()) : nullptr;
    if (!dos) throw std::runtime_error("no DOS name for " + unixPath);
    std::wstring result = dos;
    HeapFree(GetProcessHeap(), 0, dos);
    return result;
}

}  // namespace

std::string FileUri(const std::filesystem::path& path) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (const char c : UnixPath(path)) {
        // Unsigned, so that bytes from 0x80 up give a valid index into kHex after the shift.
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
            (byte >= '0' && byte <= '9') || std::strchr("/-._~", byte)) {
            uri += c;
        } else {
            uri += '%';
            // High half first: a space, 0x20, becomes %20, and the two UTF-8 bytes C3 A9 become
            // %C3%A9.
            uri += kHex[byte >> 4];
            uri += kHex[byte & 15];
        }
    }
    return uri;
}

std::optional<bool> DropThroughX(POINT at, const std::vector<std::string>& uris, bool asText) {
    wchar_t client[1024] = {};
    if (!GetEnvironmentVariableW(L"VELMORA_XDND_DROP", client, 1024))
        throw std::runtime_error("VELMORA_XDND_DROP names no X drag-and-drop client");

    // Wine starts a Unix program but hands back no handle to wait on: the client leaves its
    // answer in a file.
    std::random_device seed;
    // A random name keeps this drop from reading the answer of another one.
    const std::filesystem::path result = std::filesystem::temp_directory_path() /
                                         ("velmora-drop-" + std::to_string(seed()) + ".txt");
    // The two paths are converted in opposite directions: CreateProcessW needs the client's DOS
    // name, while the native client needs the Unix name of the result file.
    std::wstring commandLine = L"\"" + DosPath(WideToUtf8(client)) + L"\" --result \"" +
                               Utf8ToWide(UnixPath(result)) + L"\" " + (asText ? L"--text " : L"") +
                               std::to_wstring(at.x) + L" " + std::to_wstring(at.y);
    // A quote inside a URI would end its argument early; FileUri writes it as %22.
    for (const std::string& uri : uris) commandLine += L" \"" + Utf8ToWide(uri) + L"\"";
    const std::wstring program = DosPath(WideToUtf8(client));

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process))
        throw std::runtime_error("the X drag-and-drop client did not start");
    if (process.hProcess) CloseHandle(process.hProcess);
    if (process.hThread) CloseHandle(process.hThread);

    std::string answer;
    WaitFor(
        [&] {
            // Opened anew at each poll, since the file may not exist yet or may still be empty.
            std::ifstream in(result);
            return in && std::getline(in, answer) && !answer.empty();
        },
        std::chrono::seconds(20));
    std::error_code ignored;
    // The error code overload does not throw, so a file that never appeared is no problem.
    std::filesystem::remove(result, ignored);
    if (answer == "accepted") return true;
    if (answer == "refused") return false;
    return std::nullopt;
}

namespace message_box {

std::wstring Text(HWND box) { return ChildText(box, kMessageText); }

bool ShowsIcon(HWND box) {
    const HWND icon = GetDlgItem(box, kMessageIcon);
    // A static control that holds no icon answers 0, so an empty placeholder does not count.
    return icon && IsWindowVisible(icon) && SendMessageW(icon, STM_GETICON, 0, 0) != 0;
}

int ButtonCount(HWND box) {
    int buttons = 0;
    // Walks direct children only; hidden buttons are left out.
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (ClassName(child) == L"Button" && IsWindowVisible(child)) ++buttons;
    return buttons;
}

// Posted, so the box may still be open when this returns.
void PressOk(HWND box) { PostMessageW(box, WM_COMMAND, IDOK, 0); }

}  // namespace message_box
