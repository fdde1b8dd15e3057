#include <filesystem>
#include <system_error>

#include "common/folder_path.h"

namespace {

// The text is handed to the file system byte for byte, as POSIX file names are bytes.
std::filesystem::path PathOf(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

}  // namespace

bool IsFolder(const std::string& path) {
    std::error_code error;
    return !path.empty() && std::filesystem::is_directory(PathOf(path), error);
}

std::string FolderOf(const std::string& path) {
    const std::u8string folder = PathOf(path).parent_path().u8string();
    return std::string(folder.begin(), folder.end());
}

std::string FileNameOf(const std::string& path) {
    const auto last = path.find_last_of('/');
    return last == std::string::npos ? path : path.substr(last + 1);
}
