/*
 * Tests the POSIX folder listing and the path rules that go with it. The listing tests build real
 * files, folders and links in a temporary folder, then check what ListFolder returns and in which
 * order ListFolderApart hands entries to its callback. The remaining tests work on text alone:
 * hidden names, names typed into a dialog, and the joining of a folder with an entry.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

#include "temp_folder.h"
#include "ui/folder_listing.h"

namespace {

// Returns a pointer into `entries`, valid only while that vector lives unchanged, or null when no
// entry has the name; hence the ASSERT_TRUE before a result is dereferenced.
const FolderEntry* Find(const std::vector<FolderEntry>& entries, const std::string& name) {
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [&](const FolderEntry& entry) { return entry.name == name; });
    return found == entries.end() ? nullptr : &*found;
}

TEST(ListFolder, GivesEachEntryByItsBytesWithWhatItIs) {
    TempFolder folder;
    folder.Write("caf\xe9.Bin", {1, 2, 3});
    folder.Write("new\nline.Bin", {});
    folder.Write(".hidden", {});
    std::filesystem::create_directory(folder.Path() / "d\xff");
    std::filesystem::create_symlink(folder.Path() / "d\xff", folder.Path() / "to folder");
    // The target is never created, so following the link fails; the entry must still be listed, as
    // something other than a folder.
    std::filesystem::create_symlink(folder.Path() / "gone", folder.Path() / "dangling");

    const std::vector<FolderEntry> entries = ListFolder(folder.Path().string());
    EXPECT_EQ(entries.size(), 6u) << "everything but . and ..";
    const FolderEntry* image = Find(entries, "caf\xe9.Bin");
    ASSERT_TRUE(image);
    EXPECT_FALSE(image->isFolder);
    EXPECT_EQ(image->size, 3u);
    EXPECT_GT(image->modified, 0);
    ASSERT_TRUE(Find(entries, "new\nline.Bin"));
    ASSERT_TRUE(Find(entries, ".hidden"));
    ASSERT_TRUE(Find(entries, "d\xff"));
    EXPECT_TRUE(Find(entries, "d\xff")->isFolder);
    ASSERT_TRUE(Find(entries, "to folder"));
    EXPECT_TRUE(Find(entries, "to folder")->isFolder) << "a link is what it points to";
    ASSERT_TRUE(Find(entries, "dangling"));
    EXPECT_FALSE(Find(entries, "dangling")->isFolder);
}

// A link may lead into storage that never answers: whatever the folder itself describes is
// handed on before any link is followed, and a caller that has had enough stops the listing.
TEST(ListFolder, HandsOnTheFolderOwnEntriesBeforeAnyLinkAndStopsWhenAsked) {
    TempFolder folder;
    std::filesystem::create_symlink(folder.Path() / "gone", folder.Path() / "a link");
    folder.Write("b.Bin", {1});
    std::filesystem::create_directory(folder.Path() / "c");
    std::filesystem::create_symlink(folder.Path() / "c", folder.Path() / "d link");
    std::vector<std::string> order;
    ListFolderApart(folder.Path().string(), [&](FolderEntry entry) {
        order.push_back(entry.name);
        return true;
    });
    // Stops the test here on a wrong count, since the iterators below reach two past the start.
    // The halves are compared as sets because a directory is read in no promised order; only files
    // and folders before links is required.
    ASSERT_EQ(order.size(), 4u);
    EXPECT_EQ(std::set<std::string>(order.begin(), order.begin() + 2),
              (std::set<std::string>{"b.Bin", "c"}));
    EXPECT_EQ(std::set<std::string>(order.begin() + 2, order.end()),
              (std::set<std::string>{"a link", "d link"}));

    int handed = 0;
    // Returns true for the first entry (1 < 2) and false for the second (2 < 2), so two of the
    // four entries are handed on.
    ListFolderApart(folder.Path().string(), [&](FolderEntry) { return ++handed < 2; });
    EXPECT_EQ(handed, 2);
}

TEST(ListFolder, AFolderThatCannotBeReadListsNothing) {
    TempFolder folder;
    EXPECT_TRUE(ListFolder((folder.Path() / "gone").string()).empty());
    EXPECT_TRUE(ListFolder(folder.Write("file", {1}).string()).empty());
    // Root reads a folder whatever its mode bits say, so the locked case would fail there.
    if (geteuid() != 0) {
        const std::filesystem::path locked = folder.Path() / "locked";
        std::filesystem::create_directory(locked);
        folder.Write("locked/inside", {1});
        chmod(locked.c_str(), 0);
        EXPECT_TRUE(ListFolder(locked.string()).empty());
        // Access is given back so that TempFolder can empty and remove the folder; its destructor
        // ignores errors and would leave it behind silently.
        chmod(locked.c_str(), 0700);
    }
}

TEST(IsHiddenName, IsADotFile) {
    EXPECT_TRUE(IsHiddenName(".config"));
    EXPECT_FALSE(IsHiddenName("image.Bin"));
    EXPECT_FALSE(IsHiddenName(""));
}

struct TypedName {
    const char* typed;
    const char* path;
};

class TypedNameCase : public testing::TestWithParam<TypedName> {};

// PathOfTypedName places the name under the folder or the home folder, and NormalPath then
// resolves the dots and doubled slashes; the expected path is the result of both.
TEST_P(TypedNameCase, StandsForThePathADialogWouldOpen) {
    EXPECT_EQ(NormalPath(PathOfTypedName("/media/usb", GetParam().typed, "/home/me")),
              GetParam().path);
}

// "../../.." climbs from /media/usb to /media, then to /, and the third step stays there. An empty
// name stands for the folder itself.
INSTANTIATE_TEST_SUITE_P(
    Cases, TypedNameCase,
    testing::Values(TypedName{"image.Bin", "/media/usb/image.Bin"},
                    TypedName{"/etc/x.Bin", "/etc/x.Bin"}, TypedName{"~", "/home/me"},
                    TypedName{"~/x.Bin", "/home/me/x.Bin"},
                    // A name that only starts with the tilde is a name.
                    TypedName{"~x.Bin", "/media/usb/~x.Bin"}, TypedName{"..", "/media"},
                    TypedName{"../../..", "/"}, TypedName{"sub//./x.Bin", "/media/usb/sub/x.Bin"},
                    TypedName{"sub/", "/media/usb/sub"}, TypedName{"", "/media/usb"}));

// The root already ends in a slash, so none is added to it.
TEST(JoinedPath, PutsOneSlashBetween) {
    EXPECT_EQ(JoinedPath("/", "x"), "/x");
    EXPECT_EQ(JoinedPath("/media", "~"), "/media/~") << "an entry's name is never expanded";
}

}  // namespace
