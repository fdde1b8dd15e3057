#include <gtest/gtest.h>

#include <filesystem>

#include "common/folder_path.h"
#include "temp_folder.h"
#include "utf8_path.h"

namespace {

TEST(IsFolder, OnlyAnExistingFolderIsOne) {
    TempFolder folder;
    const auto inner = folder.Path() / "old images";
    std::filesystem::create_directory(inner);
    const auto image = folder.Write("image.Bin", {1});

    EXPECT_TRUE(IsFolder(Utf8(folder.Path())));
    EXPECT_TRUE(IsFolder(Utf8(inner)));
    EXPECT_FALSE(IsFolder(Utf8(image)));
    EXPECT_FALSE(IsFolder(Utf8(inner / "gone")));
    EXPECT_FALSE(IsFolder(""));
}

struct FolderCase {
    const char* path;
    // The root keeps its separator, so "/a.Bin" gives "/", while "images/a.Bin" gives "images"
    // without one. A bare name has no folder and gives "".
    const char* folder;
};

// Paths that read the same on every platform.
const FolderCase kPortableCases[] = {
    {"/images/a.Bin", "/images"},
    {"/images/sub/a.Bin", "/images/sub"},
    {"/images/", "/images"},
    {"/a.Bin", "/"},
    {"/", "/"},
    {"a.Bin", ""},
    {"images/a.Bin", "images"},
    {"", ""},
};

class FolderOfPortable : public testing::TestWithParam<FolderCase> {};

TEST_P(FolderOfPortable, DropsTheLastElement) {
    EXPECT_EQ(FolderOf(GetParam().path), GetParam().folder) << GetParam().path;
}

INSTANTIATE_TEST_SUITE_P(Paths, FolderOfPortable, testing::ValuesIn(kPortableCases));

}  // namespace
