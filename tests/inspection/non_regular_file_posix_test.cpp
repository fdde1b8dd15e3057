#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "inspection/inspect_firmware_image.h"
#include "inspection/non_regular_file.h"
#include "recording_host.h"
#include "temp_folder.h"

namespace {

// What a case leaves in place while the image is read: its folder and any descriptor that
// keeps the thing alive (a FIFO's writer, a listening socket).
struct Scene {
    Scene() = default;
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene() {
        for (const int fd : held) close(fd);
    }
    TempFolder folder;
    std::vector<int> held;
};

// Makes the thing to read; an empty path when this machine has none.
using Maker = std::filesystem::path (*)(Scene&);

struct SpecialCase {
    const char* what;
    Maker make;
    std::string description;  // what the error box says; empty where it varies by machine
};

void PrintTo(const SpecialCase& c, std::ostream* out) { *out << c.what; }

std::filesystem::path Existing(const char* path) {
    return std::filesystem::exists(path) ? path : "";
}

std::filesystem::path Fifo(Scene& scene) {
    const auto path = scene.folder.Path() / "image.Bin";
    if (mkfifo(path.c_str(), 0600) != 0) return "";
    return path;
}

const SpecialCase kCases[] = {
    {"directory",
     [](Scene& scene) {
         const auto path = scene.folder.Path() / "image.Bin";
         std::filesystem::create_directory(path);
         return path;
     },
     kFolderText},
    {"dev_zero", [](Scene&) { return Existing("/dev/zero"); }, kNonRegularFileText},
    {"dev_null", [](Scene&) { return Existing("/dev/null"); }, kNonRegularFileText},
    {"dev_urandom", [](Scene&) { return Existing("/dev/urandom"); }, kNonRegularFileText},
    // Refused as special where it can be opened, by its permissions where it cannot.
    {"block_device", [](Scene&) { return Existing("/dev/loop0"); }, ""},
    {"symlink_to_device",
     [](Scene& scene) {
         const auto path = scene.folder.Path() / "image.Bin";
         std::filesystem::create_symlink("/dev/zero", path);
         return path;
     },
     kNonRegularFileText},
    // Opening a FIFO without a writer would wait for one; reading it would wait for data.
    {"fifo_without_writer", Fifo, kNonRegularFileText},
    {"fifo_with_silent_writer",
     [](Scene& scene) {
         const auto path = Fifo(scene);
         if (!path.empty()) scene.held.push_back(open(path.c_str(), O_RDWR | O_NONBLOCK));
         return path;
     },
     kNonRegularFileText},
    {"unix_socket",
     [](Scene& scene) -> std::filesystem::path {
         const auto path = scene.folder.Path() / "image.Bin";
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         if (path.native().size() >= sizeof address.sun_path) return "";
         std::strcpy(address.sun_path, path.c_str());
         const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
         scene.held.push_back(listener);
         if (bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
             listen(listener, 1) != 0)
             return "";
         return path;
     },
     std::strerror(ENXIO)},
    // Kernel files whose stated size is not what a read gives: procfs says 0 bytes...
    {"proc_file", [](Scene&) { return Existing("/proc/self/maps"); }, kEmptyFileText},
    // ...and sysfs a page, of which the read ends early, as if the file had shrunk.
    {"sysfs_file", [](Scene&) { return Existing("/sys/kernel/mm/transparent_hugepage/enabled"); },
     std::strerror(ENODATA)},
};

class SpecialFile : public testing::TestWithParam<SpecialCase> {};

// A hang here is caught by the test's time limit in CMake.
TEST_P(SpecialFile, GivesOneErrorBoxAndAnEmptyRecordWithoutWaiting) {
    const SpecialCase& c = GetParam();
    Scene scene;
    const std::filesystem::path path = c.make(scene);
    if (path.empty()) GTEST_SKIP() << "this machine has no " << c.what;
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
