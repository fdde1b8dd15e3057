#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, whose types they use. DROPFILES, the record a drop hands over.
#include <shellapi.h>
#include <shlobj.h>

#include <cstring>
#include <string>
#include <vector>

#include "forms/dropped_files_win32.h"

namespace {

// A drop as the shell hands one over: a DROPFILES header, then the wide names, each with its
// terminator, and one more at the end. The receiver owns it once it is handed over.
HDROP MakeDrop(const std::vector<std::wstring>& names) {
    std::wstring list;
    for (const std::wstring& name : names) list += name + L'\0';
    list += L'\0';
    const std::size_t bytes = sizeof(DROPFILES) + list.size() * sizeof(wchar_t);
    const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
    auto* header = static_cast<DROPFILES*>(GlobalLock(memory));
    header->pFiles = sizeof(DROPFILES);
    header->fWide = TRUE;
    std::memcpy(reinterpret_cast<char*>(header) + sizeof(DROPFILES), list.data(),
                list.size() * sizeof(wchar_t));
    GlobalUnlock(memory);
    return static_cast<HDROP>(memory);
}

TEST(TakeDroppedFiles, FullPathsInTheirOrderAsUtf8) {
    const std::wstring longName = L"C:\\" + std::wstring(300, L'x') + L".Bin";
    const std::vector<std::string> paths = forms::TakeDroppedFiles(MakeDrop({
        L"C:\\Images\\STARSAT 4200.Bin",
        L"d:/images/\x03A9mega \x00DF.Bin",  // beyond any 8-bit code page
        L"\\\\server\\share\\image.Bin",
        longName,  // longer than MAX_PATH
    }));
    const std::vector<std::string> expected{
        "C:\\Images\\STARSAT 4200.Bin",
        "d:/images/\xCE\xA9mega \xC3\x9F.Bin",
        "\\\\server\\share\\image.Bin",
        std::string(longName.begin(), longName.end()),
    };
    EXPECT_EQ(paths, expected);
}

TEST(TakeDroppedFiles, NamesThatAreNoFullPathsAreLeftOut) {
    // What Wine makes of a drag of remote addresses, and other names no file manager sends.
    const std::vector<std::string> paths = forms::TakeDroppedFiles(MakeDrop({
        L"rt\x41D8\xA1"
        L"d.dll",
        L"image.Bin",
        L"C:image.Bin",
        L"\\image.Bin",
        L"https://example.com/image.Bin",
        L"E:\\kept.Bin",
    }));
    EXPECT_EQ(paths, std::vector<std::string>{"E:\\kept.Bin"});
    EXPECT_TRUE(forms::TakeDroppedFiles(MakeDrop({L"rt\x41D8.dll"})).empty());
}

}  // namespace
