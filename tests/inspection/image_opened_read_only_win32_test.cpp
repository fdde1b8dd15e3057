#include <gtest/gtest.h>
#include <windows.h>

#include "common/scoped_handles_win32.h"
#include "inspection/inspect_firmware_image.h"
#include "recording_host.h"
#include "sample_image.h"
#include "temp_folder.h"

namespace {

// Another program holds the image open and lets others read it but not write it: an open
// that asked for any write access would be refused with a sharing violation. (A read-only
// attribute would prove less: Wine running as root does not enforce it.)
TEST(ImageOpenedReadOnly, ReadsAnImageThatAnotherProgramKeepsFromWriters) {
    TempFolder folder;
    const auto path = folder.Write("image.Bin", SampleImage(kWholeImageLength));
    win32::FileHandle other(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                        OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(other);
    RecordingHost host;

    const FirmwareInfo info = InspectFirmwareImage(Utf8FromPath(path), host);
    other.Reset();

    EXPECT_TRUE(host.errors.empty()) << host.errors.front();
    EXPECT_EQ(info.Userdb, SampleFieldText(FirmwareFieldTable[4]));
}

}  // namespace
