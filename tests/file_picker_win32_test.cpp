#include <gtest/gtest.h>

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
        EXPECT_EQ(capacity, 255u);
        EXPECT_EQ(std::wstring(buffer), std::wstring(254, L' '));
    }
    EXPECT_STREQ(record.lpstrInitialDir, L"C:\\Firmware");
    EXPECT_STREQ(record.lpstrTitle, L"Open File");
    EXPECT_EQ(record.Flags, 0u);
    EXPECT_EQ(record.lpstrDefExt, nullptr);
    EXPECT_EQ(record.lCustData, 0);
    EXPECT_EQ(record.lpfnHook, nullptr);
    EXPECT_EQ(record.lpTemplateName, nullptr);
}

}  // namespace
