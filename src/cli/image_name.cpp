#include "cli/image_name.h"

#include <algorithm>
#include <cstring>

bool HasImageName(std::string_view name) {
    constexpr std::string_view kSuffix = ".bin";
    if (name.size() < kSuffix.size()) return false;
    const std::string_view end = name.substr(name.size() - kSuffix.size());
    return std::equal(end.begin(), end.end(), kSuffix.begin(), [](char c, char suffix) {
        return (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) == suffix;
    });
}

bool ComesFirstInPathOrder(std::string_view a, bool aIsFolder, std::string_view b, bool bIsFolder,
                           char separator) {
    const std::size_t common = std::min(a.size(), b.size());
    // memcmp compares as unsigned bytes, as paths are ordered.
    if (const int order = common == 0 ? 0 : std::memcmp(a.data(), b.data(), common); order != 0)
        return order < 0;
    // One name starts the other. A name holds no separator, so the byte after the shorter
    // one (its separator, or nothing) differs from the longer one's and decides.
    const auto next = [&](std::string_view name, bool isFolder) -> int {
        if (name.size() > common) return static_cast<unsigned char>(name[common]);
        return isFolder ? static_cast<unsigned char>(separator) : -1;
    };
    return next(a, aIsFolder) < next(b, bIsFolder);
}
