/*
 * Verifies that inspecting an image leaves the file as it was: same bytes, same size, same
 * modification time. Each case writes a sample image, backdates it, takes a copy of its bytes,
 * runs the inspection and compares. One case starts a second inspection of the same file from
 * within the first.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "inspection/inspect_firmware_image.h"
#include "recording_host.h"
#include "sample_image.h"
#include "temp_folder.h"

namespace {

// Binary mode matters on Windows, where text mode would translate line endings and hide a change
// to them.
std::vector<char> BytesOf(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct UntouchedCase {
    const char* what;
    std::size_t length;
    bool nested;  // another Open of the same image runs inside the read's pending events
};

void PrintTo(const UntouchedCase& c, std::ostream* out) { *out << c.what; }

class ImageUntouched : public testing::TestWithParam<UntouchedCase> {};

TEST_P(ImageUntouched, KeepsItsBytesAndModificationTime) {
    const UntouchedCase& c = GetParam();
    TempFolder folder;
    const auto path = folder.Write("image.Bin", SampleImage(c.length));
    // A day back, so that a write, which stamps the present time, cannot go unseen.
    const auto stamped = std::filesystem::last_write_time(path) - std::chrono::hours(24);
    // Derived from the file's own time, so the comparison after the read can ask for exact
    // equality.
    std::filesystem::last_write_time(path, stamped);
    const std::vector<char> before = BytesOf(path);
    RecordingHost host;
    // A separate host with no hook set: passing `host` to the inner inspection would set off the
    // same hook again.
    RecordingHost nestedHost;
    if (c.nested)
        host.onPendingEvents = [&] { InspectFirmwareImage(Utf8FromPath(path), nestedHost); };

    InspectFirmwareImage(Utf8FromPath(path), host);

    EXPECT_EQ(std::filesystem::last_write_time(path), stamped);
    EXPECT_EQ(std::filesystem::file_size(path), c.length);
    // Compared inside EXPECT_TRUE to keep the image's bytes out of the failure message.
    EXPECT_TRUE(BytesOf(path) == before) << "the image's bytes changed";
}

INSTANTIATE_TEST_SUITE_P(Cases, ImageUntouched,
                         testing::Values(UntouchedCase{"whole", kWholeImageLength, false},
                                         UntouchedCase{"short", kShortImageLength, false},
                                         UntouchedCase{"one_byte", 1, false},
                                         UntouchedCase{"read_twice_at_once", kWholeImageLength,
                                                       true}),
                         [](const auto& p) { return std::string(p.param.what); });

}  // namespace
