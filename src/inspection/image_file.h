#pragma once

#include <cstdint>
#include <string>

// An image file opened for reading only, shared with other readers, and accepted as an image:
// a regular file of 1 byte up to 2 GiB - 1. Both readers of an image (the whole-file read and
// the read of the field windows alone) open it here, so they fail alike for the same file.
// The file is closed when this object goes.
class ImageFile {
public:
    // Opens and classifies `path` (UTF-8). Nothing is created and nothing can block: devices,
    // pipes, sockets and consoles are refused. When IsOpen() is false, Failure() holds the
    // platform's description of why.
    explicit ImageFile(const std::string& path);
#ifndef _WIN32
    // Opens `name` inside the folder open as the descriptor `folder`, as above: a folder's walk
    // reads its images without resolving the folder's whole path again for each.
    ImageFile(int folder, const char* name);
#endif
    ImageFile(const ImageFile&) = delete;
    ImageFile& operator=(const ImageFile&) = delete;
    ~ImageFile();

    bool IsOpen() const { return handle_ != kClosed; }
    const std::string& Failure() const { return failure_; }
    // The file's length when it was opened; > 0 once open.
    std::int32_t Length() const { return length_; }

    // Reads exactly `count` bytes from `offset` into `into`. A file that has shrunk below
    // offset + count, like any read error, gives false with the description in `failure`.
    bool ReadAt(std::int32_t offset, std::uint8_t* into, std::int32_t count,
                std::string& failure) const;

    // Where the system says the bytes of the first read came from.
    enum class ReadSource : unsigned char {
        Unknown,  // it does not say: Windows, and the Linux file systems that refuse to
                  // (FUSE, tmpfs), or nothing read yet
        Memory,   // the page cache held them
        Device,   // the read had to wait for the device
    };
    ReadSource ReadsCameFrom() const { return source_; }

private:
    // A POSIX descriptor or a Win32 HANDLE, whichever the platform has.
    using Handle = std::intptr_t;
    static constexpr Handle kClosed = -1;

    void Refuse(std::string description);
#ifndef _WIN32
    void Open(int folder, const char* name);
#endif

    Handle handle_ = kClosed;
    std::int32_t length_ = 0;
    std::string failure_;
    // What the first read learnt of the page cache, and whether it is still to be asked.
    mutable ReadSource source_ = ReadSource::Unknown;
    mutable bool askCache_ = true;
};

// The platform's description of a failed allocation, as a reader reports it.
std::string NotEnoughMemoryText();
