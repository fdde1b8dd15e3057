#include <windows.h>

#include <limits>

#include "common/long_path_win32.h"
#include "common/scoped_handles_win32.h"
#include "common/utf8.h"
#include "common/wide_text_win32.h"
#include "inspection/image_file.h"
#include "inspection/non_regular_file.h"

namespace {

HANDLE Win32Handle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// Why the open file is no image, or nothing when it is one, with `length` then set.
std::string Classify(HANDLE file, std::int32_t& length) {
    // Devices, pipes and consoles would block or never end.
    if (GetFileType(file) != FILE_TYPE_DISK) return kNonRegularFileText;
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file, &size))
        return SystemMessage(GetLastError(), "Reading the file's size");
    if (size.QuadPart == 0) return kEmptyFileText;
    if (size.QuadPart > std::numeric_limits<std::int32_t>::max()) return kTooLargeFileText;
    length = static_cast<std::int32_t>(size.QuadPart);
    return {};
}

}  // namespace

ImageFile::ImageFile(const std::string& path) {
    // Others may go on reading the image while it is open here; nothing is created. The path
    // may be WTF-8, for a name that holds an unpaired surrogate, and of any length.
    const std::wstring wide = SystemPath(Wtf8ToUtf16<wchar_t>(path));
    win32::FileHandle file(CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                       OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file) {
        const DWORD error = GetLastError();
        // A folder cannot be opened as a file at all: the system says only "Access denied.".
        const DWORD attributes = GetFileAttributesW(wide.c_str());
        const bool folder = error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
                            (attributes & FILE_ATTRIBUTE_DIRECTORY);
        failure_ = folder ? kFolderText : SystemMessage(error, "Opening the file");
        return;
    }
    // Kept only as an image: a file refused is closed as `file` goes.
    std::string refusal = Classify(file.Get(), length_);
    if (!refusal.empty()) {
        Refuse(std::move(refusal));
        return;
    }
    handle_ = reinterpret_cast<Handle>(file.Release());
}

ImageFile::~ImageFile() {
    if (IsOpen()) CloseHandle(Win32Handle(handle_));
}

// Before the handle is kept: the constructor's scoped handle closes it.
void ImageFile::Refuse(std::string description) { failure_ = std::move(description); }

bool ImageFile::ReadAt(std::int32_t offset, std::uint8_t* into, std::int32_t count,
                       std::string& failure) const {
    // On a handle opened for synchronous use, the OVERLAPPED record only says where to read.
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    DWORD read = 0;
    if (!ReadFile(Win32Handle(handle_), into, static_cast<DWORD>(count), &read, &at)) {
        failure = SystemMessage(GetLastError(), "Reading the file");
        return false;
    }
    // The file shrank since its length was taken.
    if (read != static_cast<DWORD>(count)) {
        failure = SystemMessage(ERROR_HANDLE_EOF, "Reading the file");
        return false;
    }
    return true;
}

std::string NotEnoughMemoryText() {
    return SystemMessage(ERROR_NOT_ENOUGH_MEMORY, "Making room for the file");
}
