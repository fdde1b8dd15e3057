/*
 * Runs InspectFirmwareImage on files of chosen lengths and on paths that cannot be read, then
 * checks the returned record, the recorded error boxes and the passes of pending events. An image
 * that ends too early keeps the fields before the first one that does not fit and gives one error.
 * A path that cannot be read gives one error, an empty record and no pass at all. After a failure
 * the file is renamed and removed, to show that it was closed.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "inspection/inspect_firmware_image.h"
#include "recording_host.h"
#include "sample_image.h"
#include "temp_folder.h"

namespace {

struct LengthCase {
    const char* what;
    std::size_t length;
    // Counted from the top of the table: with 4, rows 0 to 3 hold their sample text and row 4 is
    // empty.
    std::size_t filledRows;  // the rest stay empty
    bool fails;
};

void PrintTo(const LengthCase& c, std::ostream* out) { *out << c.what; }

class ImageLength : public testing::TestWithParam<LengthCase> {};

TEST_P(ImageLength, FillsTheRowsThatFitAndReportsTheFirstThatDoesNot) {
    const LengthCase& c = GetParam();
    TempFolder folder;
    const auto path = folder.Write("image.Bin", SampleImage(c.length));
    RecordingHost host;

    const FirmwareInfo info = InspectFirmwareImage(Utf8FromPath(path), host);

    for (std::size_t row = 0; row < FirmwareFieldTable.size(); ++row) {
        const FirmwareField& field = FirmwareFieldTable[row];
        SCOPED_TRACE(field.name);
        EXPECT_EQ(info.*field.text, row < c.filledRows ? SampleFieldText(field) : "");
    }
    // An ASSERT, because errors[0] is read next and must exist.
    ASSERT_EQ(host.errors.size(), c.fails ? 1u : 0u);
    if (c.fails) {
        EXPECT_NE(host.errors[0].find("is outside the image"), std::string::npos);
    }
    // A row outside the image does not change this: the events get their one pass whether or not
    // the inspection fails.
    EXPECT_EQ(host.pendingEventPasses, 1);
}

// Bytes past the last field are no error, as "large" shows, while a single byte is too short even
// for the first row.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImageLength,
    testing::Values(LengthCase{"exactly_fits", kWholeImageLength, 5, false},
                    LengthCase{"one_byte_short", 982970, 4, true},
                    LengthCase{"small", kShortImageLength, kShortImageFields, true},
                    LengthCase{"large", 2000000, 5, false}, LengthCase{"one_byte", 1, 0, true}),
    [](const auto& p) { return std::string(p.param.what); });

// Offsets count from 0, so 982970 bytes end at offset 982969, and the first offset outside equals
// the length.
TEST(InspectFirmwareImage, FailsOnRowFiveAtItsLastOffset) {
    TempFolder folder;
    RecordingHost host;
    InspectFirmwareImage(Utf8FromPath(folder.Write("short.Bin", SampleImage(982970))), host);
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_EQ(host.errors[0], "Offset 982970 is outside the image, which holds 982970 bytes.");
}

// Each case is a path that cannot be read; every one gives one error box with a description,
// an empty record, and leaves the file free for others at once.
class UnreadablePath : public testing::TestWithParam<const char*> {};

TEST_P(UnreadablePath, GivesOneErrorBoxAndAnEmptyRecord) {
    TempFolder folder;
    const std::string what = GetParam();
    // "missing" matches none of the branches below, so nothing is created at this path.
    std::filesystem::path path = folder.Path() / "image.Bin";
    if (what == "empty") folder.Write("image.Bin", {});
    if (what == "directory") std::filesystem::create_directory(path);
    // Past the signed 32-bit length an image may have; sparse, so it costs no disk.
    if (what == "too_large") {
        folder.Write("image.Bin", {});
        // 2147483648 bytes, one more than a signed 32-bit number can hold. The shift is done in
        // uintmax_t because the result would not fit an int.
        std::filesystem::resize_file(path, std::uintmax_t{1} << 31);
    }
    RecordingHost host;

    const FirmwareInfo info = InspectFirmwareImage(Utf8FromPath(path), host);

    EXPECT_EQ(info, FirmwareInfo{});
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_FALSE(host.errors[0].empty());
    EXPECT_EQ(host.pendingEventPasses, 0);
    if (what == "missing") {
        EXPECT_FALSE(std::filesystem::exists(path)) << "the read created the file";
    } else {
        // Nothing holds the file open any more: it can be renamed and removed at once.
        const auto moved = folder.Path() / "moved";
        // Windows refuses to rename a file that is held open without delete sharing. This overload
        // throws on failure, which fails the test.
        std::filesystem::rename(path, moved);
        EXPECT_TRUE(std::filesystem::remove(moved));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, UnreadablePath,
                         testing::Values("missing", "empty", "directory", "too_large"));

TEST(InspectFirmwareImage, ImageCanBeMovedAtOnceAfterARangeFailure) {
    TempFolder folder;
    const auto path = folder.Write("short.Bin", SampleImage(kShortImageLength));
    RecordingHost host;
    // Here the failure comes after the file was opened and some rows were read, so this covers
    // closing it on that way out.
    InspectFirmwareImage(Utf8FromPath(path), host);
    ASSERT_EQ(host.errors.size(), 1u);
    std::filesystem::rename(path, folder.Path() / "moved");
    EXPECT_TRUE(std::filesystem::remove(folder.Path() / "moved"));
}

}  // namespace
