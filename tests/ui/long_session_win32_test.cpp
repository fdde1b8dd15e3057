#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "error_recording_toolkit.h"
#include "forms/form_win32.h"
#include "forms/toolkit_win32.h"
#include "main_form_points.h"
#include "memory_forms.h"
#include "process_resources_win32.h"
#include "sample_image.h"
#include "settings/registry_settings_store_win32.h"
#include "temp_folder.h"
#include "ui/application.h"
#include "ui/main_form.h"
#include "window/window_api_win32.h"

namespace {

void Print(const char* when, const ProcessResources& figures) {
    std::printf("%s: %lu handles, %lu GDI objects, %lu %s, %lu committed bytes, %lu heap bytes\n",
                when, figures.handles, figures.gdiObjects, figures.userObjects,
                figures.counted ? "windows" : "USER objects",
                static_cast<unsigned long>(figures.committedBytes),
                static_cast<unsigned long>(figures.heapBytes));
}

constexpr int kWarmUpOpens = 50;
constexpr int kMeasuredOpens = 1000;

// The real program, Win32 backend and registry included, in a session of many Opens, taking
// turns at a whole image, a short one and a missing file.
class LongSession : public testing::Test {
protected:
    LongSession() {
        const auto folder = Utf8FromPath(images_.Path());
        choices_[0] = {Utf8FromPath(images_.Write("whole.Bin", SampleImage(kWholeImageLength))),
                       "whole.Bin"};
        choices_[1] = {Utf8FromPath(images_.Write("short.Bin", SampleImage(kShortImageLength))),
                       "short.Bin"};
        choices_[2] = {folder + "\\missing.Bin", "missing.Bin"};
    }

    // One click on the Open area, as the system delivers it, then the repaint that follows.
    void Open(int index) {
        picker_.answers.push_back(choices_[index % 3]);
        picker_.requests.clear();  // the script's own record must not grow through the session
        const HWND window = forms::WindowHandle(*toolkit_.forms.at(0));
        const ClientPixel open = AreaCentrePixel(main_form::kOpenArea);
        const LPARAM at = MAKELPARAM(open.x, open.y);
        SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageW(window, WM_LBUTTONUP, 0, at);
        toolkit_.ProcessPendingEvents();
        ++opens_;
        if (index % 3 != 0) ++expectedErrorBoxes_;
    }

    TempFolder images_;
    OpenFileChoice choices_[3];
    forms::Win32Toolkit win32_{GetModuleHandleW(nullptr)};
    ErrorRecordingToolkit toolkit_{win32_};
    Win32WindowApi windowApi_;
    RegistrySettingsStore settings_;
    ScriptedFilePicker picker_;
    int opens_ = 0;
    int expectedErrorBoxes_ = 0;
};

TEST_F(LongSession, AThousandOpensLeaveHandlesGdiUserObjectsAndMemoryFlat) {
    ProcessResources before;
    ProcessResources after;
    std::wstring lastName;
    toolkit_.session = [&] {
        for (int open = 0; open < kWarmUpOpens; ++open) Open(open);
        before = MeasureProcessResources();
        for (int open = 0; open < kMeasuredOpens; ++open) Open(open);
        after = MeasureProcessResources();
        const HWND window = forms::WindowHandle(*toolkit_.forms.at(0));
        wchar_t text[64] = {};
        GetWindowTextW(GetDlgItem(window, main_form::kLabel1), text, 64);
        lastName = text;
        SendMessageW(window, WM_CLOSE, 0, 0);
    };
    Application application(toolkit_, windowApi_, settings_, picker_);

    EXPECT_EQ(application.Run(), 0);

    if (before.counted)
        std::printf(
            "GetProcessHandleCount and GetGuiResources answer 0 here: handles and GDI "
            "objects are counted from their tables, and windows stand for USER objects\n");
    Print("after the warm-up", before);
    Print("after the session", after);
    // Every Open ran in the real window: each took its answer from the dialog, the short and
    // the missing file each showed one error box, and the last name is on the screen.
    ASSERT_EQ(opens_, kWarmUpOpens + kMeasuredOpens) << "the session did not run";
    EXPECT_TRUE(picker_.answers.empty()) << "an Open click went nowhere";
    EXPECT_EQ(toolkit_.errorBoxes, expectedErrorBoxes_);
    EXPECT_EQ(lastName, L"whole.Bin");

    // Flat within a small allowance for what the system keeps on its own account; a leak of
    // one object, or of a few bytes, per Open would show a thousandfold.
    EXPECT_LE(after.handles, before.handles + 2);
    EXPECT_LE(after.gdiObjects, before.gdiObjects + 2);
    EXPECT_LE(after.userObjects, before.userObjects + 2);
    EXPECT_LE(after.committedBytes, before.committedBytes + 256 * 1024);
    EXPECT_LE(after.heapBytes, before.heapBytes + 16 * 1024);
}

// The window icon is handed over after the first paint; once the events waiting after the
// start have run, the main window carries both sizes of the program's icon.
TEST_F(LongSession, TheMainWindowCarriesTheApplicationIconOnceShown) {
    HICON big = nullptr;
    HICON small = nullptr;
    toolkit_.session = [&] {
        toolkit_.ProcessPendingEvents();
        const HWND window = forms::WindowHandle(*toolkit_.forms.at(0));
        big = reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, ICON_BIG, 0));
        small = reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, ICON_SMALL, 0));
        SendMessageW(window, WM_CLOSE, 0, 0);
    };
    Application application(toolkit_, windowApi_, settings_, picker_);

    EXPECT_EQ(application.Run(), 0);
    EXPECT_NE(big, nullptr);
    EXPECT_NE(small, nullptr);
}

}  // namespace
