#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

#include "inspection/inspect_firmware_image.h"
#include "recording_host.h"
#include "sample_image.h"
#include "temp_folder.h"

namespace {

// Every event the kernel reported on a watched file since the watch began.
std::vector<std::uint32_t> EventsSince(int watcher) {
    std::vector<std::uint32_t> events;
    alignas(inotify_event) char buffer[4096];
    ssize_t got;
    while ((got = read(watcher, buffer, sizeof buffer)) > 0) {
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            events.push_back(event->mask);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    return events;
}

// Root may write to any file whatever its permissions, so a write-protected image proves
// nothing here; the kernel's own account of how the file was opened and closed does.
TEST(ImageOpenedReadOnly, TheKernelSeesOneOpenAndOneCloseWithoutWrite) {
    TempFolder folder;
    const auto path = folder.Write("image.Bin", SampleImage(kWholeImageLength));
    const int watcher = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watcher, 0);
    ASSERT_GE(
        inotify_add_watch(watcher, path.c_str(),
                          IN_OPEN | IN_CLOSE_WRITE | IN_CLOSE_NOWRITE | IN_MODIFY | IN_ATTRIB),
        0);
    RecordingHost host;

    InspectFirmwareImage(Utf8FromPath(path), host);
    const std::vector<std::uint32_t> events = EventsSince(watcher);
    close(watcher);

    EXPECT_TRUE(host.errors.empty());
    EXPECT_EQ(events, (std::vector<std::uint32_t>{IN_OPEN, IN_CLOSE_NOWRITE}));
}

}  // namespace
