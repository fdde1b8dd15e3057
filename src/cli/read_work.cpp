/*
 * Does one image read or folder listing on the calling thread and judges from its source, duration
 * or sleeps how it waited, keeping no state between calls.
 */
#include "cli/read_work.h"

namespace {

using Clock = std::chrono::steady_clock;

bool TookLong(Clock::time_point started) { return Clock::now() - started >= kSlowRead; }

}  // namespace

ReadWait SystemReadWork::ReadImage(const ImagePlace& place, ImageFields& fields) {
    // Started before the open, so a slow open counts towards the time too.
    const Clock::time_point started = Clock::now();
    const ImageFile file = OpenImage(place);
    ReadImageFields(file, fields);
    switch (file.ReadsCameFrom()) {
        case ImageFile::ReadSource::Memory:
            return ReadWait::None;
        case ImageFile::ReadSource::Device:
            return ReadWait::Device;
        case ImageFile::ReadSource::Unknown:
            break;
    }
    return TookLong(started) ? ReadWait::Slow : ReadWait::None;
}

ReadWait SystemReadWork::ListFolder(const FolderPlace& place, FolderListing& listing) {
    const std::optional<long> sleepsBefore = SleepsOfThisThread();
    const Clock::time_point started = Clock::now();
    ListWalkedFolder(place, listing);
    if (!TookLong(started)) return ReadWait::None;
    const std::optional<long> sleepsAfter = SleepsOfThisThread();
    // A count missing on either side passes as a sleep, leaving the time alone to decide. After
    // 700 microseconds, counts of 12 and 12 give None, 12 and 13 Slow.
    const bool slept = !sleepsBefore || !sleepsAfter || *sleepsAfter > *sleepsBefore;
    return slept ? ReadWait::Slow : ReadWait::None;
}
