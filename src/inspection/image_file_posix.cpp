#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>

#include "inspection/image_file.h"
#include "inspection/non_regular_file.h"

namespace {

int Descriptor(std::intptr_t handle) { return static_cast<int>(handle); }

// Why the open file is no image, or nothing when it is one, with `length` then set.
std::string Classify(int fd, std::int32_t& length) {
    struct stat status {};
    if (fstat(fd, &status) != 0) return std::strerror(errno);
    if (S_ISDIR(status.st_mode)) return kFolderText;
    if (!S_ISREG(status.st_mode)) return kNonRegularFileText;
    if (status.st_size == 0) return kEmptyFileText;
    if (status.st_size > std::numeric_limits<std::int32_t>::max()) return kTooLargeFileText;
    length = static_cast<std::int32_t>(status.st_size);
    return {};
}

}  // namespace

ImageFile::ImageFile(const std::string& path) { Open(AT_FDCWD, path.c_str()); }

ImageFile::ImageFile(int folder, const char* name) { Open(folder, name); }

void ImageFile::Open(int folder, const char* name) {
    // O_NONBLOCK so that a FIFO without a writer cannot hang the open; it is refused below.
    const int fd = openat(folder, name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        failure_ = std::strerror(errno);
        return;
    }
    handle_ = fd;
    std::string refusal = Classify(fd, length_);
    if (!refusal.empty()) Refuse(std::move(refusal));
}

ImageFile::~ImageFile() {
    if (IsOpen()) close(Descriptor(handle_));
}

void ImageFile::Refuse(std::string description) {
    close(Descriptor(handle_));
    handle_ = kClosed;
    failure_ = std::move(description);
}

bool ImageFile::ReadAt(std::int32_t offset, std::uint8_t* into, std::int32_t count,
                       std::string& failure) const {
    // One read fills a regular file's buffer unless a signal cuts it short; keep asking
    // until the window is full or the file ends.
    std::int32_t filled = 0;
    while (filled < count) {
        const std::size_t wanted = static_cast<std::size_t>(count - filled);
        if (askCache_) {
            // RWF_NOWAIT takes only what the page cache holds, and fails with EAGAIN where the
            // device would have to be read: the kernel's own word on whether a read waits,
            // for the price of the read itself. A file system that cannot say refuses the
            // flag (EOPNOTSUPP), and then the plain read below is all there is. Asked of the
            // first read alone: preadv2 costs a fifth more than pread from the cache, and
            // where a file's first bytes are cached the rest nearly always are.
            askCache_ = false;
            iovec window{into + filled, wanted};
            const ssize_t got =
                preadv2(Descriptor(handle_), &window, 1, offset + filled, RWF_NOWAIT);
            if (got == static_cast<ssize_t>(wanted)) {
                source_ = ReadSource::Memory;
                filled += static_cast<std::int32_t>(got);
                continue;
            }
            // Partly cached, or not at all: the device is read for the rest. An error or the
            // file's end the read below meets again.
            if (got > 0 || (got < 0 && errno == EAGAIN)) source_ = ReadSource::Device;
            if (got > 0) {
                filled += static_cast<std::int32_t>(got);
                continue;
            }
        }
        const ssize_t got = pread(Descriptor(handle_), into + filled, wanted, offset + filled);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            failure = std::strerror(errno);
            return false;
        }
        if (got == 0) {  // the file shrank
            failure = std::strerror(ENODATA);
            return false;
        }
        filled += static_cast<std::int32_t>(got);
    }
    return true;
}

std::string NotEnoughMemoryText() { return std::strerror(ENOMEM); }
