#include <gtest/gtest.h>

#include <filesystem>

#include "common/folder_path.h"
#include "temp_folder.h"

namespace {

struct FolderCase {
    const char* path;
    const char* folder;
};

// Windows paths: drives, servers, either separator; a server's name reads as an element. The
// program's folder and the dialog's starting folder come from these.
const FolderCase kWindowsCases[] = {
    {"C:\\images\\a.Bin", "C:\\images"},
    {"C:\\images\\sub\\a.Bin", "C:\\images\\sub"},
    {"C:\\a.Bin", "C:\\"},
    {"C:\\", "C:\\"},
    {"C:", "C:"},
    {"C:a.Bin", "C:"},
    {"C:images\\a.Bin", "C:images"},
    {"C:/images/a.Bin", "C:/images"},
    {"C:\\images/sub\\a.Bin", "C:\\images/sub"},
    {"C:\\images\\", "C:\\images"},
    {"C:\\images\\\\a.Bin", "C:\\images"},
    {"C:\\\\a.Bin", "C:\\"},
    {"\\\\server\\share\\a.Bin", "\\\\server\\share"},
    {"\\\\server\\share", "\\\\server"},
    {"\\\\server", "\\"},
    {"\\images\\a.Bin", "\\images"},
    {"\\a.Bin", "\\"},
    {"Z:\\Pr\xC3\xBC"
     "fung\\Bild.Bin",
     "Z:\\Pr\xC3\xBC"
     "fung"},
};

class FolderOfWindows : public testing::TestWithParam<FolderCase> {};

TEST_P(FolderOfWindows, DropsTheLastElement) {
    EXPECT_EQ(FolderOf(GetParam().path), GetParam().folder) << GetParam().path;
}

// The standard library's reading of the same text: the program's answers stay what they were
// when std::filesystem gave them.
TEST_P(FolderOfWindows, AgreesWithTheStandardLibrary) {
    const std::string path = GetParam().path;
    EXPECT_EQ(FolderOf(path), Utf8FromPath(PathFromUtf8(path).parent_path())) << path;
}

INSTANTIATE_TEST_SUITE_P(Paths, FolderOfWindows, testing::ValuesIn(kWindowsCases));

}  // namespace
