#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cli/image_name.h"

namespace {

struct Named {
    std::string name;
    bool isFolder;
    std::string under;  // a path inside the folder, to stand for its contents
};

// Sorting each folder's entries gives the order of sorting the tree's whole paths: names that
// start one another, bytes on either side of the separator, and bytes past 0x7F.
TEST(ComesFirstInPathOrder, GivesTheOrderOfWholePaths) {
    for (const char separator : {'/', '\\'}) {
        std::vector<Named> entries = {
            {"a", true, "x.bin"},       {"a.bin", false, ""},        {"a-b.bin", false, ""},
            {"a.bin.d", true, "i.bin"}, {"a0.bin", false, ""},       {"a_", true, "y.bin"},
            {"A.BIN", false, ""},       {"\xC3\xA9.bin", false, ""}, {"\xFF", true, "z.bin"},
            {"b", true, "c.bin"},       {"ab", false, ""},           {"a[", false, ""},
        };
        std::vector<std::string> paths;
        for (const Named& entry : entries)
            paths.push_back(entry.isFolder ? entry.name + separator + entry.under : entry.name);
        std::sort(paths.begin(), paths.end());

        std::sort(entries.begin(), entries.end(), [&](const Named& a, const Named& b) {
            return ComesFirstInPathOrder(a.name, a.isFolder, b.name, b.isFolder, separator);
        });
        std::vector<std::string> walked;
        for (const Named& entry : entries)
            walked.push_back(entry.isFolder ? entry.name + separator + entry.under : entry.name);
        EXPECT_EQ(walked, paths) << "separator " << separator;
    }
}

TEST(HasImageName, EndsInBinInAnyCase) {
    EXPECT_TRUE(HasImageName("a.bin"));
    EXPECT_TRUE(HasImageName("B.BIN"));
    EXPECT_TRUE(HasImageName(".Bin"));
    EXPECT_FALSE(HasImageName("bin"));
    EXPECT_FALSE(HasImageName("a.bin.txt"));
    EXPECT_FALSE(HasImageName("a.bi"));
}

}  // namespace
