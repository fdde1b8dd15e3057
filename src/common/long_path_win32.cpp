#include "common/long_path_win32.h"

#include <windows.h>

bool HasDevicePrefix(const std::wstring& path) {
    return path.size() >= 4 && path[0] == L'\\' && path[1] == L'\\' &&
           (path[2] == L'?' || path[2] == L'.') && path[3] == L'\\';
}

std::wstring SystemPath(const std::wstring& path) {
    // Folders are the tighter limit: MAX_PATH less room for an 8.3 name.
    if (path.size() < MAX_PATH - 12 || HasDevicePrefix(path)) return path;
    // The `\\?\` form is taken literally: '/', "." and ".." must be resolved first, and a
    // relative path made absolute.
    const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0) return path;
    std::wstring full(size, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
    if (length == 0 || length >= size) return path;
    full.resize(length);
    if (HasDevicePrefix(full)) return full;
    if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}
