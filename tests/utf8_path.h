#pragma once

#include <filesystem>
#include <string>

// Paths cross the program as UTF-8 text; the tests build them with std::filesystem, which
// takes them in its own form (UTF-16 on Windows).
inline std::filesystem::path PathFromUtf8(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

inline std::string Utf8FromPath(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}
