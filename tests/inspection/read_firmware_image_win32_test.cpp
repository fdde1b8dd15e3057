/*
 * Runs the whole inspection on real files in a temporary folder to see what another open handle
 * does to it, and checks the text SystemMessage makes for an error code. A RecordingHost gathers
 * the errors the inspection reports, and its onPendingEvents callback lets a test act while the
 * image is still open. The expected errors are built with SystemMessage itself, so they do not
 * depend on the system's language.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include "common/scoped_handles_win32.h"
#include "common/wide_text_win32.h"
#include "inspection/inspect_firmware_image.h"
#include "recording_host.h"
#include "sample_image.h"
#include "temp_folder.h"

namespace {

TEST(ReadFirmwareImageWin32, FileLockedByAnotherHandleGivesTheSystemsMessage) {
    TempFolder folder;
    const auto path = folder.Write("locked.Bin", SampleImage(kWholeImageLength));
    // Another program holds the image open and lets nobody else in.
    win32::FileHandle locker(
        CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    // Without this handle the inspection would simply read the file, and no check below would mean
    // anything.
    ASSERT_TRUE(locker);

    RecordingHost host;
    const FirmwareInfo info = InspectFirmwareImage(Utf8FromPath(path), host);
    locker.Reset();

    EXPECT_EQ(info, FirmwareInfo{});
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_EQ(host.errors[0], SystemMessage(ERROR_SHARING_VIOLATION, "Opening the file"));
}

TEST(ReadFirmwareImageWin32, OthersMayReadTheImageWhileItIsRead) {
    TempFolder folder;
    const auto path = folder.Write("shared.Bin", SampleImage(kWholeImageLength));
    win32::FileHandle reader;
    RecordingHost host;
    // While the image is open here, another program opens it for reading.
    host.onPendingEvents = [&] {
        // This open succeeds only if the inspection's handle shares reading and has no write
        // access, which FILE_SHARE_READ alone would refuse.
        reader.Reset(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, 0, nullptr));
    };
    const FirmwareInfo info = InspectFirmwareImage(Utf8FromPath(path), host);
    // Fails as well if the callback did not run, since the handle then stays empty.
    EXPECT_TRUE(reader);
    reader.Reset();
    EXPECT_TRUE(host.errors.empty());
    EXPECT_EQ(info.Userdb, SampleFieldText(FirmwareFieldTable[4]));
}

TEST(ReadFirmwareImageWin32, MissingFileGivesTheSystemsMessage) {
    TempFolder folder;
    RecordingHost host;
    InspectFirmwareImage(Utf8FromPath(folder.Path() / "missing.Bin"), host);
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_EQ(host.errors[0], SystemMessage(ERROR_FILE_NOT_FOUND, "Opening the file"));
}

TEST(SystemMessage, HasNoTrailingLineBreak) {
    const std::string message = SystemMessage(ERROR_ACCESS_DENIED, "Opening the file");
    ASSERT_FALSE(message.empty());
    EXPECT_NE(message.back(), '\n');
    EXPECT_NE(message.back(), '\r');
    EXPECT_EQ(message.find("Opening"), std::string::npos) << "the system's own text";
}

TEST(SystemMessage, SaysWhatFailedWhereTheSystemHasNoText) {
    // The customer bit: a code no system describes.
    const unsigned long code = 0x20000000UL | 4711;
    // 0x20000000 | 4711 is 536875623, so the text must end in "error 536875623.".
    EXPECT_EQ(SystemMessage(code, "Listing the folder"),
              "Listing the folder failed with error " + std::to_string(code) + ".");
}

}  // namespace
