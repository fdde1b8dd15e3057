#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "cli/image_paths.h"
#include "inspection/read_image_fields.h"

// How a read of an image or a listing of a folder went: the reason to add reader threads.
enum class ReadWait : unsigned char {
    None,    // the system said its bytes were in memory, or it was quick
    Slow,    // it took long enough to have waited on a device or a network; the system does
             // not say whether it did
    Device,  // the system said it had to wait for its device
};

// A read or listing that took this long waited on its device or network; from the page cache
// one takes a few microseconds.
inline constexpr std::chrono::microseconds kSlowRead{500};

// What the reader threads do, passed in so that the way they are shared out can be tried
// without a slow disk. Called on any thread, several at once; either may throw
// std::bad_alloc, and is then done again on fewer threads.
class ReadWork {
public:
    virtual ReadWait ReadImage(const ImagePlace& place, ImageFields& fields) = 0;
    virtual ReadWait ListFolder(const FolderPlace& place, FolderListing& listing) = 0;

protected:
    ~ReadWork() = default;
};

// The system's own: OpenImage and ReadImageFields, ListWalkedFolder. An image's read asks the
// system where its bytes came from (ImageFile::ReadsCameFrom) and is timed where it does not
// say; a listing, of which no system says, counts as slow only when it took kSlowRead and its
// thread slept meanwhile (where the system tells that), so that a machine's load alone never makes
// it slow.
class SystemReadWork final : public ReadWork {
public:
    ReadWait ReadImage(const ImagePlace& place, ImageFields& fields) override;
    ReadWait ListFolder(const FolderPlace& place, FolderListing& listing) override;
};

// Starts the reader threads and waits for them to end: the system's, or a test's.
class ThreadStarter {
public:
    // Runs `body` on a thread of its own; false, with nothing run, when no thread can be had.
    virtual bool Start(std::function<void()> body) = 0;
    // Returns once every thread started has ended.
    virtual void JoinAll() = 0;

protected:
    ~ThreadStarter() = default;
};

// The system's threads, each with a small stack of its own: a reader needs little, and a
// run of many readers then fits where memory is short. Joined at the latest when this goes.
class SystemThreads final : public ThreadStarter {
public:
    SystemThreads() = default;
    SystemThreads(const SystemThreads&) = delete;
    SystemThreads& operator=(const SystemThreads&) = delete;
    ~SystemThreads() { JoinAll(); }

    bool Start(std::function<void()> body) override;
    void JoinAll() override;

private:
    // A pthread_t or a thread's HANDLE, whichever the platform has.
    std::vector<std::uintptr_t> threads_;
};

// How much more memory the process may take before the system refuses (a `ulimit -v`, say),
// and how much a reader thread takes of it at most besides what it reads: its stack, and
// the records and listing it holds. Where memory is short the readers get half of what is
// left, so that the walk's own thread always has room to go on alone.
std::size_t MemoryToSpare();
std::size_t ReaderMemory();

// How many times the calling thread has slept of its own accord (waiting for a device, a
// network or a lock), where the system counts it; nothing where it does not.
std::optional<long> SleepsOfThisThread();
