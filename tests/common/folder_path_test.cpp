/*
 * Checks three path helpers on UTF-8 text. IsFolder is asked about real entries made in a
 * TempFolder, since its answer depends on what exists, while FolderOf and FileNameOf are run over
 * tables that pair a path with its expected part.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "common/folder_path.h"
#include "temp_folder.h"

namespace {

TEST(IsFolder, OnlyAnExistingFolderIsOne) {
    TempFolder folder;
    const auto inner = folder.Path() / "old images";
    std::filesystem::create_directory(inner);
    const auto image = folder.Write("image.Bin", {1});

    EXPECT_TRUE(IsFolder(Utf8FromPath(folder.Path())));
    EXPECT_TRUE(IsFolder(Utf8FromPath(inner)));
    // The image exists, so a mere test for existence would pass it as a folder.
    EXPECT_FALSE(IsFolder(Utf8FromPath(image)));
    EXPECT_FALSE(IsFolder(Utf8FromPath(inner / "gone")));
    EXPECT_FALSE(IsFolder(""));
}

// The expected folder loses its closing separator unless it is the root: "/images/" gives
// "/images", but "/a.Bin" gives "/".
struct FolderCase {
    const char* path;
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

TEST(FileNameOf, IsTheLastElementOfThePath) {
    struct Case {
        const char* path;
        const char* name;
    };
    // A closing separator leaves an empty last element, so "/a/folder/" gives "" and not "folder".
    // Spaces belong to the name.
    for (const Case& c : {Case{"/media/usb/STARSAT4200.Bin", "STARSAT4200.Bin"},
                          Case{"STARSAT4200.Bin", "STARSAT4200.Bin"}, Case{"/a/folder/", ""},
                          Case{"/a b/ name .Bin", " name .Bin"}, Case{"", ""}})
        EXPECT_EQ(FileNameOf(c.path), c.name) << c.path;
#ifdef _WIN32
    EXPECT_EQ(FileNameOf("C:\\Images\\STARSAT4200.Bin"), "STARSAT4200.Bin");
    EXPECT_EQ(FileNameOf("\\\\server\\share/x.Bin"), "x.Bin");
#else
    // A backslash is an ordinary character of a Unix name.
    EXPECT_EQ(FileNameOf("/tmp/a\\b.Bin"), "a\\b.Bin");
#endif
}

}  // namespace
