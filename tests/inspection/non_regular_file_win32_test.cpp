#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "common/scoped_handles_win32.h"
#include "common/wide_text_win32.h"
#include "inspection/inspect_firmware_image.h"
#include "inspection/non_regular_file.h"
#include "recording_host.h"
#include "temp_folder.h"

namespace {

// What a case leaves in place while the image is read: its folder and any handle that keeps
// the thing alive (a pipe's server end and its clients).
struct Scene {
    TempFolder folder;
    std::vector<win32::FileHandle> held;
};

using Maker = std::filesystem::path (*)(Scene&);

struct SpecialCase {
    const char* what;
    Maker make;
    std::string description;  // what the error box says; empty where it varies by system
};

void PrintTo(const SpecialCase& c, std::ostream* out) { *out << c.what; }

// A pipe of one instance whose server never writes: reading its client end would wait forever.
std::filesystem::path SilentPipe(Scene& scene) {
    const std::wstring name =
        L"\\\\.\\pipe\\velmora-test-" + std::to_wstring(std::random_device{}());
    win32::FileHandle server(CreateNamedPipeW(name.c_str(), PIPE_ACCESS_OUTBOUND,
                                              PIPE_TYPE_BYTE | PIPE_WAIT, 1, 0, 0, 0, nullptr));
    if (!server) return {};
    scene.held.push_back(std::move(server));
    return name;
}

const SpecialCase kCases[] = {
    // The console may be missing (as under Wine without one) or refused as a device.
    {"console", [](Scene&) { return std::filesystem::path(L"CON"); }, ""},
    {"nul", [](Scene&) { return std::filesystem::path(L"NUL"); }, kNonRegularFileText},
    {"nul_in_a_folder", [](Scene& scene) { return scene.folder.Path() / L"NUL"; },
     kNonRegularFileText},
    {"device_namespace_nul", [](Scene&) { return std::filesystem::path(L"\\\\.\\NUL"); },
     kNonRegularFileText},
    // A serial port, where there is one; refused as a device or not found.
    {"com1", [](Scene&) { return std::filesystem::path(L"COM1"); }, ""},
    {"volume", [](Scene&) { return std::filesystem::path(L"\\\\.\\C:"); }, ""},
    {"physical_drive", [](Scene&) { return std::filesystem::path(L"\\\\.\\PhysicalDrive0"); }, ""},
    {"silent_pipe", SilentPipe, kNonRegularFileText},
    {"busy_pipe",
     [](Scene& scene) {
         const auto name = SilentPipe(scene);
         // Its one instance already has a client.
         scene.held.emplace_back(
             CreateFileW(name.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
         return name;
     },
     SystemMessage(ERROR_PIPE_BUSY, "Opening the file")},
    {"folder", [](Scene& scene) { return scene.folder.Path(); }, kFolderText},
};

class SpecialFile : public testing::TestWithParam<SpecialCase> {};

// A hang here is caught by the suite's time limit in CMake.
TEST_P(SpecialFile, GivesOneErrorBoxAndAnEmptyRecordWithoutWaiting) {
    const SpecialCase& c = GetParam();
    Scene scene;
    const std::filesystem::path path = c.make(scene);
    ASSERT_FALSE(path.empty()) << "the test could not make its " << c.what;
    RecordingHost host;

    const FirmwareInfo info = InspectFirmwareImage(Utf8FromPath(path), host);

    EXPECT_EQ(info, FirmwareInfo{});
    ASSERT_EQ(host.errors.size(), 1u);
    if (c.description.empty()) {
        EXPECT_FALSE(host.errors[0].empty());
    } else {
        EXPECT_EQ(host.errors[0], c.description);
    }
    EXPECT_EQ(host.pendingEventPasses, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, SpecialFile, testing::ValuesIn(kCases),
                         [](const auto& p) { return std::string(p.param.what); });

}  // namespace
