#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include "common/wide_text_win32.h"
#include "forms/toolkit_win32.h"
#include "temp_folder.h"
#include "ui/dialog.h"
#include "ui/file_picker_win32.h"

namespace {

TEST(OpenFileRecord, IsFilledForTheClassicDialog) {
    OpenFileRequest request;
    request.filter = DefaultFileFilter();
    request.initialFolder = "C:\\Firmware";
    request.title = "Open File";
    const HWND owner = reinterpret_cast<HWND>(0x1234);
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    OpenFileBuffers buffers;

    const OPENFILENAMEW record = MakeOpenFileRecord(request, owner, instance, buffers);

    EXPECT_EQ(record.lStructSize, 76u);
    EXPECT_EQ(record.hwndOwner, owner);
    EXPECT_EQ(record.hInstance, instance);
    EXPECT_EQ(std::wstring(record.lpstrFilter, 44),
              std::wstring(L"Firmware (*.Bin)\0*.Bin\0All Files (*.*)\0*.*\0\0", 44));
    EXPECT_EQ(record.lpstrCustomFilter, nullptr);
    EXPECT_EQ(record.nMaxCustFilter, 0u);
    EXPECT_EQ(record.nFilterIndex, 0u);
    for (const auto& [buffer, capacity] :
         {std::pair{record.lpstrFile, record.nMaxFile},
          std::pair{record.lpstrFileTitle, record.nMaxFileTitle}}) {
        // Room for the longest path the dialog returns, and nothing in the name box at start.
        EXPECT_GE(capacity, static_cast<DWORD>(MAX_PATH));
        EXPECT_GE(capacity, 255u);
        EXPECT_EQ(std::wstring(buffer), L"");
        // The whole capacity is there to be written.
        buffer[capacity - 1] = L'\0';
    }
    EXPECT_STREQ(record.lpstrInitialDir, L"C:\\Firmware");
    EXPECT_STREQ(record.lpstrTitle, L"Open File");
    EXPECT_EQ(record.Flags, 0u);
    EXPECT_EQ(record.lpstrDefExt, nullptr);
    EXPECT_EQ(record.lCustData, 0);
    EXPECT_EQ(record.lpfnHook, nullptr);
    EXPECT_EQ(record.lpTemplateName, nullptr);
}

// --- The real dialog, driven from a second thread as a person would use it ---------------

std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

std::wstring TextOf(HWND window) {
    wchar_t text[512] = {};
    GetWindowTextW(window, text, 512);
    return text;
}

struct DialogSearch {
    const std::wstring* title;
    HWND found;
};

BOOL CALLBACK VisitWindow(HWND window, LPARAM context) {
    auto* search = reinterpret_cast<DialogSearch*>(context);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != GetCurrentProcessId() || !IsWindowVisible(window) ||
        ClassOf(window) != L"#32770" || TextOf(window) != *search->title)
        return TRUE;
    search->found = window;
    return FALSE;
}

// A visible dialog of this process titled `title`, waited for up to `tries` x 50 ms.
HWND WaitForDialog(const std::wstring& title, int tries = 200) {
    for (; tries > 0; --tries) {
        DialogSearch search{&title, nullptr};
        EnumWindows(VisitWindow, reinterpret_cast<LPARAM>(&search));
        if (search.found) return search.found;
        Sleep(50);
    }
    return nullptr;
}

// Types `path` into the dialog's name box and presses Open.
void Choose(HWND dialog, const std::wstring& path) {
    const HWND box = GetDlgItem(dialog, 0x47C);
    const HWND combo = FindWindowExW(box, nullptr, L"ComboBox", nullptr);
    const HWND edit = FindWindowExW(combo ? combo : box, nullptr, L"Edit", nullptr);
    SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
}

class RealOpenFileDialog : public testing::Test {
protected:
    OpenFileRequest Request() const {
        OpenFileRequest request;
        request.filter = DefaultFileFilter();
        request.initialFolder = WideToUtf8(folder.Path().wstring());
        request.title = "Open File";
        return request;
    }

    // Runs the picker while `user` works the dialog and whatever follows it.
    std::optional<OpenFileChoice> PickWhile(Win32FilePicker& picker,
                                            const std::function<void()>& user) {
        std::thread person(user);
        const std::optional<OpenFileChoice> choice = picker.Pick(Request());
        person.join();
        return choice;
    }

    TempFolder folder;
    forms::Win32Toolkit toolkit{GetModuleHandleW(nullptr)};
};

TEST_F(RealOpenFileDialog, ReturnsAPathOfMoreThan254Characters) {
    // 255 characters and more used to overflow the dialog's buffer, which looked like a
    // cancel; Windows' own limit for such a path is 259.
    const std::wstring base = folder.Path().wstring() + L"\\";
    const std::wstring name = std::wstring(258 - base.size() - 4, L'n') + L".Bin";
    const std::wstring path = base + name;
    ASSERT_EQ(path.size(), 258u);
    Win32FilePicker picker(GetModuleHandleW(nullptr), toolkit);

    std::atomic<bool> chose = false;
    const auto choice = PickWhile(picker, [&] {
        const HWND dialog = WaitForDialog(L"Open File");
        if (!dialog) return;
        Choose(dialog, path);
        chose = true;
    });

    ASSERT_TRUE(chose);
    ASSERT_TRUE(choice.has_value());
    EXPECT_EQ(Utf8ToWide(choice->path), path);
    EXPECT_EQ(Utf8ToWide(choice->fileTitle), name);
}

TEST_F(RealOpenFileDialog, APathLongerThanTheBufferShowsAnErrorBoxNotACancel) {
    // Buffers of 32 characters, and a path of 64: the dialog reports its buffer too small.
    Win32FilePicker picker(GetModuleHandleW(nullptr), toolkit, 32);
    const std::wstring path = L"C:\\" + std::wstring(57, L'p') + L".Bin";

    std::wstring boxText;
    bool dialogClosed = false;
    const auto choice = PickWhile(picker, [&] {
        const HWND dialog = WaitForDialog(L"Open File");
        if (!dialog) return;
        Choose(dialog, path);
        const HWND box = WaitForDialog(L"Velmora");
        if (!box) return;
        dialogClosed = !IsWindow(dialog) || !IsWindowVisible(dialog);
        boxText = TextOf(GetDlgItem(box, 0xFFFF));
        PostMessageW(box, WM_COMMAND, IDOK, 0);
    });

    EXPECT_FALSE(choice.has_value());
    EXPECT_TRUE(dialogClosed);
    EXPECT_EQ(boxText, Utf8ToWide(kPathTooLongText));
}

TEST_F(RealOpenFileDialog, ACancelShowsNoErrorBox) {
    Win32FilePicker picker(GetModuleHandleW(nullptr), toolkit);
    bool errorBox = true;
    const auto choice = PickWhile(picker, [&] {
        const HWND dialog = WaitForDialog(L"Open File");
        if (!dialog) return;
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        // Long enough for an error box to have come up after the dialog went; one that did
        // is dismissed, or the picker would wait for it for ever.
        const HWND box = WaitForDialog(L"Velmora", 40);
        errorBox = box != nullptr;
        if (box) PostMessageW(box, WM_COMMAND, IDOK, 0);
    });
    EXPECT_FALSE(choice.has_value());
    EXPECT_FALSE(errorBox);
}

}  // namespace
