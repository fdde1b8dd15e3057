/*
 * Compares a name's last four bytes with ".bin", lowering only A to Z so no locale matters; ".BIN"
 * alone matches too.
 */
#include "cli/image_name.h"

#include <algorithm>

bool HasImageName(std::string_view name) {
    constexpr std::string_view kSuffix = ".bin";
    if (name.size() < kSuffix.size()) return false;
    const std::string_view end = name.substr(name.size() - kSuffix.size());
    return std::equal(end.begin(), end.end(), kSuffix.begin(), [](char c, char suffix) {
        return (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) == suffix;
    });
}
