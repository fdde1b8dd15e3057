#include <windows.h>

#include "common/folder_path.h"
#include "common/wide_text_win32.h"

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The root of a path: a drive ("C:") and the separator that makes the path absolute.
// Separators that repeat that one belong to no element. A server name ("\\server") is read
// as a first element below the root, as the standard library reads it.
struct Root {
    std::size_t driveLength = 0;  // "C:" or nothing
    bool absolute = false;        // a separator follows the drive
    std::size_t length = 0;       // drive and every separator after it
};

Root RootOf(const std::string& path) {
    Root root;
    if (path.size() >= 2 && path[1] == ':' && IsDriveLetter(path[0])) root.driveLength = 2;
    root.length = root.driveLength;
    while (root.length < path.size() && IsSeparator(path[root.length])) ++root.length;
    root.absolute = root.length > root.driveLength;
    return root;
}

}  // namespace

bool IsFolder(const std::string& path) {
    if (path.empty()) return false;
    const DWORD attributes = GetFileAttributesW(Utf8ToWide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::string FolderOf(const std::string& path) {
    const Root root = RootOf(path);
    if (root.length == path.size()) return path;
    std::size_t end = path.size();
    while (end > root.length && !IsSeparator(path[end - 1])) --end;
    while (end > root.length && IsSeparator(path[end - 1])) --end;
    // A single element below the root: its folder is the root, written with one separator.
    if (end == root.length) return path.substr(0, root.driveLength + (root.absolute ? 1 : 0));
    return path.substr(0, end);
}

std::string FileNameOf(const std::string& path) {
    std::size_t start = path.size();
    while (start > 0 && !IsSeparator(path[start - 1])) --start;
    return path.substr(start);
}
