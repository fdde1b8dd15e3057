#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "common/long_path_win32.h"

namespace {

// Longer than MAX_PATH (260) by itself, so a path holding it is long whatever surrounds it.
const std::wstring kLongFolder(300, L'd');

TEST(SystemPath, LeavesAShortPathAsItIs) {
    EXPECT_EQ(SystemPath(L"C:\\images\\a.bin"), L"C:\\images\\a.bin");
    EXPECT_EQ(SystemPath(L"a/b.bin"), L"a/b.bin");
}

TEST(SystemPath, GivesALongAbsolutePathInItsExtendedForm) {
    EXPECT_EQ(SystemPath(L"C:\\" + kLongFolder + L"\\a.bin"),
              L"\\\\?\\C:\\" + kLongFolder + L"\\a.bin");
    // The extended form is taken literally, so separators and dots are resolved first.
    EXPECT_EQ(SystemPath(L"C:/" + kLongFolder + L"/./x/../a.bin"),
              L"\\\\?\\C:\\" + kLongFolder + L"\\a.bin");
    EXPECT_EQ(SystemPath(L"\\\\server\\share\\" + kLongFolder),
              L"\\\\?\\UNC\\server\\share\\" + kLongFolder);
}

TEST(SystemPath, MakesALongRelativePathAbsolute) {
    wchar_t current[MAX_PATH];
    ASSERT_GT(GetCurrentDirectoryW(MAX_PATH, current), 0u);
    std::wstring folder = current;
    // Only a drive's root, such as C:\, is reported with a closing backslash.
    if (folder.back() != L'\\') folder += L'\\';
    EXPECT_EQ(SystemPath(kLongFolder), L"\\\\?\\" + folder + kLongFolder);
}

TEST(SystemPath, LeavesTheDeviceAndExtendedFormsAsTheyAre) {
    const std::wstring extended = L"\\\\?\\C:\\" + kLongFolder + L"\\";
    EXPECT_EQ(SystemPath(extended), extended);
    const std::wstring device = L"\\\\.\\C:\\" + kLongFolder;
    EXPECT_EQ(SystemPath(device), device);
    EXPECT_TRUE(HasDevicePrefix(L"\\\\?\\C:\\dir\\"));
    EXPECT_TRUE(HasDevicePrefix(L"\\\\.\\NUL"));
    // Two leading backslashes are not enough: a ? or . and another backslash must follow.
    EXPECT_FALSE(HasDevicePrefix(L"\\\\server\\share"));
    EXPECT_FALSE(HasDevicePrefix(L"C:\\?\\"));
}

}  // namespace
