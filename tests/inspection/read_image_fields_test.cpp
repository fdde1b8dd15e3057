#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "inspection/field_text.h"
#include "inspection/inspect_firmware_image.h"
#include "inspection/non_regular_file.h"
#include "inspection/read_firmware_image.h"
#include "inspection/read_image_fields.h"
#include "recording_host.h"
#include "sample_image.h"
#include "temp_folder.h"

namespace {

// An image whose first window holds every byte the text rule treats specially.
std::vector<std::uint8_t> AwkwardBytesImage() {
    std::vector<std::uint8_t> image = SampleImage(kWholeImageLength);
    const std::vector<std::uint8_t> awkward{'"',  '\\', 0x01, 0x1F, 0x7F, 0x80, 0x81, 0x9F,
                                            0xA0, 0xE9, 0xFE, 0x00, 0xFF, '\n', '\r', '\t'};
    std::copy(awkward.begin(), awkward.end(), image.begin() + FirmwareFieldTable[0].first);
    return image;
}

struct FileCase {
    const char* what;
    // Makes the thing to read in `folder` and returns its path.
    std::filesystem::path (*make)(TempFolder& folder);
    std::size_t reached;
    bool hasLength;           // the file was opened as an image, so its length is known
    const char* failure;      // the exact text where it does not depend on the platform
    int pendingEventPasses;   // of the whole-file inspection: once, after a whole read
    bool sampleTexts = true;  // the rows reached hold the sample image's texts
};

void PrintTo(const FileCase& c, std::ostream* out) { *out << c.what; }

std::filesystem::path Sample(TempFolder& folder, std::size_t length) {
    return folder.Write("image.Bin", SampleImage(length));
}

// The out-of-range failures, in the program's own words (pinned in field_text_test.cpp): which
// offset each case reports and of what length is what these cases check.
const std::int32_t kOneByteShort = std::int32_t{kWholeImageLength} - 1;
const std::string kOneByteShortFailure = OutOfRangeText(kOneByteShort, kOneByteShort);
const std::string kShortFailure = ShortImageFailure();
const std::string kInsideTheFirstWindowFailure = OutOfRangeText(40, 40);
const std::string kOneByteFailure = OutOfRangeText(FirmwareFieldTable[0].first, 1);

const FileCase kCases[] = {
    {"full", [](TempFolder& f) { return Sample(f, kWholeImageLength); }, 5, true, "", 1},
    // Fails on row five, at its last offset.
    {"one_byte_short", [](TempFolder& f) { return Sample(f, kOneByteShort); }, 4, true,
     kOneByteShortFailure.c_str(), 1},
    {"small", [](TempFolder& f) { return Sample(f, kShortImageLength); }, kShortImageFields, true,
     kShortFailure.c_str(), 1},
    {"inside_the_first_window", [](TempFolder& f) { return Sample(f, 40); }, 0, true,
     kInsideTheFirstWindowFailure.c_str(), 1},
    {"one_byte", [](TempFolder& f) { return Sample(f, 1); }, 0, true, kOneByteFailure.c_str(), 1},
    {"large", [](TempFolder& f) { return Sample(f, 2000000); }, 5, true, "", 1},
    {"awkward_bytes", [](TempFolder& f) { return f.Write("image.Bin", AwkwardBytesImage()); }, 5,
     true, "", 1, false},
    {"empty", [](TempFolder& f) { return f.Write("image.Bin", {}); }, 0, false, kEmptyFileText, 0},
    {"missing", [](TempFolder& f) { return f.Path() / "image.Bin"; }, 0, false, nullptr, 0},
    {"directory",
     [](TempFolder& f) {
         std::filesystem::create_directory(f.Path() / "image.Bin");
         return f.Path() / "image.Bin";
     },
     0, false, kFolderText, 0},
    // Past the signed 32-bit length an image may have; sparse, so it costs no disk.
    {"too_large",
     [](TempFolder& f) {
         const auto path = f.Write("image.Bin", {});
         std::filesystem::resize_file(path, std::uintmax_t{1} << 31);
         return path;
     },
     0, false, kTooLargeFileText, 0},
};

class ReadImageFieldsCase : public testing::TestWithParam<FileCase> {};

// The window's whole-file inspection fills the rows that fit and reports the first that does
// not; the read of the windows alone gives the same.
TEST_P(ReadImageFieldsCase, MatchesTheWholeFileInspection) {
    const FileCase& c = GetParam();
    TempFolder folder;
    const std::filesystem::path path = c.make(folder);
    RecordingHost host;
    const FirmwareInfo whole = InspectFirmwareImage(Utf8FromPath(path), host);

    const ImageFields fields = ReadImageFields(Utf8FromPath(path));

    for (std::size_t row = 0; row < c.reached && c.sampleTexts; ++row)
        EXPECT_EQ(whole.*FirmwareFieldTable[row].text, SampleFieldText(FirmwareFieldTable[row]))
            << "row " << row;
    EXPECT_EQ(host.pendingEventPasses, c.pendingEventPasses);
    EXPECT_EQ(fields.info, whole);
    EXPECT_EQ(fields.filled, c.reached);
    for (std::size_t row = 0; row < FirmwareFieldTable.size(); ++row)
        EXPECT_EQ((fields.info.*FirmwareFieldTable[row].text).empty(), row >= c.reached)
            << "row " << row;
    ASSERT_EQ(host.errors.size(), c.reached == 5 ? 0u : 1u);
    if (c.reached == 5) {
        EXPECT_EQ(fields.failure, "");
    } else {
        EXPECT_EQ(fields.failure, host.errors[0]);
        EXPECT_FALSE(fields.failure.empty());
        if (c.failure != nullptr) {
            EXPECT_EQ(fields.failure, c.failure);
        }
    }
    if (c.hasLength) {
        EXPECT_EQ(static_cast<std::uintmax_t>(fields.length), std::filesystem::file_size(path));
    } else {
        EXPECT_EQ(fields.length, 0);
    }
    // The whole-file read alone: its length, or the failure the inspection showed.
    FirmwareImage image;
    RecordingHost readHost;
    const FirmwareImageRead read = ReadFirmwareImage(Utf8FromPath(path), image, readHost);
    EXPECT_EQ(read.Succeeded(), c.hasLength);
    EXPECT_EQ(read.length, fields.length);
    EXPECT_EQ(image.Length(), fields.length);
    if (!c.hasLength) {
        ASSERT_TRUE(read.failure);
        EXPECT_EQ(*read.failure, fields.failure);
    }
    if (std::string(c.what) == "missing") {
        EXPECT_FALSE(std::filesystem::exists(path)) << "the read created the file";
    } else {
        // Closed again: the file can be renamed and removed at once.
        std::filesystem::rename(path, folder.Path() / "moved");
        EXPECT_TRUE(std::filesystem::remove(folder.Path() / "moved"));
    }
}

INSTANTIATE_TEST_SUITE_P(Files, ReadImageFieldsCase, testing::ValuesIn(kCases),
                         [](const auto& p) { return std::string(p.param.what); });

TEST(ReadImageFields, KeepsTheAwkwardBytesAsTheImageHoldsThem) {
    TempFolder folder;
    const ImageFields fields =
        ReadImageFields(Utf8FromPath(folder.Write("image.Bin", AwkwardBytesImage())));
    EXPECT_EQ(
        fields.info.Bootloader,
        std::string("\"\\\x01\x1F\x7F\x80\x81\x9F\xA0\xE9\xFE  \n\r\t") + std::string(10, ' '));
}

}  // namespace
