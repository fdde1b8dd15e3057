#pragma once

#include <algorithm>
#include <cstring>
#include <string_view>

// Whether a file name found in a folder search is an image's: it ends in ".bin", any case.
bool HasImageName(std::string_view name);

// Whether the entry `a` of a folder comes before its sibling `b` when whole paths are compared
// as bytes: a folder counts as its name followed by `separator`, since every path under it
// continues so. Sorting each folder's entries by this gives the order of sorting every path of
// the tree, without holding the tree.
// Inline: a walk's sort calls it several times for every file.
inline bool ComesFirstInPathOrder(std::string_view a, bool aIsFolder, std::string_view b,
                                  bool bIsFolder, char separator) {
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
