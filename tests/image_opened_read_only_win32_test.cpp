#include <gtest/gtest.h>
#include <windows.h>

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
    const HANDLE other = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                     OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    RecordingHost host;

    const FirmwareInfo info = InspectFirmwareImage(Utf8FromPath(path), host);
    CloseHandle(other);

    EXPECT_TRUE(host.errors.empty()) << host.errors.front();
    EXPECT_EQ(info.Userdb, SampleFieldText(FirmwareFieldTable[4]));
}

}  // namespace
