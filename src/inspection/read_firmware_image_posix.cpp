#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>

#include "inspection/non_regular_file.h"
#include "inspection/read_firmware_image.h"

namespace {

// Closes the file on every way out of the read.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (IsOpen()) close(fd_);
    }
    bool IsOpen() const { return fd_ >= 0; }
    int Get() const { return fd_; }

private:
    int fd_;
};

std::int32_t Fail(FirmwareImage& image, std::string& failure, std::string description) {
    image.Release();
    failure = std::move(description);
    return 0;
}

std::int32_t Fail(FirmwareImage& image, std::string& failure, int errorNumber) {
    return Fail(image, failure, std::strerror(errorNumber));
}

}  // namespace

std::int32_t ReadFirmwareImage(const std::string& path, FirmwareImage& image, InspectionHost& host,
                               std::string& failure) {
    // O_NONBLOCK so that a FIFO without a writer cannot hang the open; it is refused below.
    const FileDescriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.IsOpen()) return Fail(image, failure, errno);

    struct stat status {};
    if (fstat(file.Get(), &status) != 0) return Fail(image, failure, errno);
    if (S_ISDIR(status.st_mode)) return Fail(image, failure, EISDIR);
    if (!S_ISREG(status.st_mode)) return Fail(image, failure, kNonRegularFileText);
    if (status.st_size == 0) return Fail(image, failure, ENODATA);
    if (status.st_size > std::numeric_limits<std::int32_t>::max())
        return Fail(image, failure, EFBIG);

    const auto length = static_cast<std::int32_t>(status.st_size);
    if (!image.Allocate(length)) return Fail(image, failure, ENOMEM);

    // One read fills a regular file's buffer unless a signal cuts it short; keep asking
    // until the file ends.
    std::int32_t filled = 0;
    while (filled < length) {
        const ssize_t got =
            read(file.Get(), image.Data() + filled, static_cast<std::size_t>(length - filled));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return Fail(image, failure, errno);
        if (got == 0) return Fail(image, failure, ENODATA);  // the file shrank
        filled += static_cast<std::int32_t>(got);
    }

    host.ProcessPendingEvents();
    return length;
}
