#include <windows.h>

#include <limits>

#include "common/wide_text_win32.h"
#include "inspection/non_regular_file.h"
#include "inspection/read_firmware_image.h"

namespace {

// Closes the file on every way out of the read.
class FileHandle {
public:
    explicit FileHandle(HANDLE handle) : handle_(handle) {}
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle() {
        if (IsOpen()) CloseHandle(handle_);
    }
    bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return handle_; }

private:
    HANDLE handle_;
};

std::int32_t Fail(FirmwareImage& image, std::string& failure, std::string description) {
    image.Release();
    failure = std::move(description);
    return 0;
}

std::int32_t Fail(FirmwareImage& image, std::string& failure, DWORD errorCode) {
    return Fail(image, failure, SystemMessage(errorCode));
}

}  // namespace

std::int32_t ReadFirmwareImage(const std::string& path, FirmwareImage& image, InspectionHost& host,
                               std::string& failure) {
    // Others may go on reading the image while it is open here; nothing is created.
    const FileHandle file(CreateFileW(Utf8ToWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file.IsOpen()) return Fail(image, failure, GetLastError());

    // Devices, pipes and consoles would block or never end.
    if (GetFileType(file.Get()) != FILE_TYPE_DISK) return Fail(image, failure, kNonRegularFileText);

    LARGE_INTEGER size;
    if (!GetFileSizeEx(file.Get(), &size)) return Fail(image, failure, GetLastError());
    if (size.QuadPart == 0) return Fail(image, failure, ERROR_HANDLE_EOF);
    if (size.QuadPart > std::numeric_limits<std::int32_t>::max())
        return Fail(image, failure, ERROR_FILE_TOO_LARGE);

    const auto length = static_cast<std::int32_t>(size.QuadPart);
    if (!image.Allocate(length)) return Fail(image, failure, ERROR_NOT_ENOUGH_MEMORY);

    DWORD read = 0;
    if (!ReadFile(file.Get(), image.Data(), static_cast<DWORD>(length), &read, nullptr))
        return Fail(image, failure, GetLastError());
    // The file shrank since its length was taken.
    if (read != static_cast<DWORD>(length)) return Fail(image, failure, ERROR_HANDLE_EOF);

    host.ProcessPendingEvents();
    return length;
}
