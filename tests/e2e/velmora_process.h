#pragma once

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Velmora.exe started for a test and used from outside, the way a person uses it: windows
// found on the screen, clicks at their places, text read back from what the windows show.
class VelmoraProcess {
public:
    explicit VelmoraProcess(const std::filesystem::path& executable);
    VelmoraProcess(const VelmoraProcess&) = delete;
    VelmoraProcess& operator=(const VelmoraProcess&) = delete;
    // Ends the program if a test left it running.
    ~VelmoraProcess();

    // The visible main window (439 x 255) or About window (440 x 168); waits for it.
    HWND MainWindow() const;
    HWND AboutWindow() const;
    bool HasWindowOfSize(int width, int height) const;

    // A top-level dialog of this process with `title` (the open-file dialog, an error box).
    HWND Dialog(const std::wstring& title) const;
    bool HasDialog(const std::wstring& title) const;

    // Clicks the main window's drawn Open, as a person does, and waits for the open-file
    // dialog it brings: the start of every test of the dialog. Null when the main window or
    // the dialog did not come. A posted click, or one of the real pointer.
    enum class Click { Posted, Pointer };
    HWND OpenDialog(Click click = Click::Posted) const;

    // Waits until the program has ended; returns its exit code.
    DWORD WaitForExit() const;
    bool HasExited() const;

    DWORD Id() const { return process_.dwProcessId; }

private:
    HWND FindTopLevel(const std::function<bool(HWND)>& matches) const;
    HWND WaitForTopLevel(const std::function<bool(HWND)>& matches) const;

    PROCESS_INFORMATION process_{};
};

// A left click at client coordinates, posted as a person's press and release would arrive.
void ClickAt(HWND window, int x, int y);
// A left click with the real pointer: it moves there, then the button goes down and up.
void PointerClickAt(HWND window, int x, int y);

std::wstring WindowText(HWND window);
std::wstring ChildText(HWND parent, int id);

// Waits up to a few seconds for `condition`; false when it never held.
bool WaitFor(const std::function<bool()>& condition,
             std::chrono::milliseconds timeout = std::chrono::seconds(10));

// The open-file dialog, seen from outside.
namespace open_dialog {
std::vector<std::wstring> FilterEntries(HWND dialog);
int SelectedFilter(HWND dialog);
std::wstring CurrentFolderName(HWND dialog);
// Types `path` into the file-name box and presses Open.
void Choose(HWND dialog, const std::wstring& path);
void Cancel(HWND dialog);
}  // namespace open_dialog

// A file manager's drag, through the X drag-and-drop protocol: the native X client drags
// `uris` (as text/uri-list) to the screen point `at` and drops them when the window there
// accepts them. True: dropped; false: refused (the drag showed the no-drop pointer);
// nothing: the client gave no answer.
// With `asText` the items are offered as plain text instead.
std::optional<bool> DropThroughX(POINT at, const std::vector<std::string>& uris,
                                 bool asText = false);

// The file:// URI under which a Unix file manager offers `path`, a file of this Wine machine.
std::string FileUri(const std::filesystem::path& path);

// A message box, seen from outside.
namespace message_box {
std::wstring Text(HWND box);
// Whether the box shows an icon; which one is for the eye (screenshots), since another
// process cannot compare icon handles.
bool ShowsIcon(HWND box);
int ButtonCount(HWND box);
void PressOk(HWND box);
}  // namespace message_box
