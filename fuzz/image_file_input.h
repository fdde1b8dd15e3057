#pragma once

// Turns a fuzz input into an image file on disk, for targets that read images as the programs
// do. Input: the file's length as a little-endian 32-bit value (taken modulo a little more
// than the largest image the field table reaches into), then a pattern repeated to fill it.
// An input shorter than four bytes is written as it is, so empty and tiny files are covered.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "sample_image.h"

inline constexpr std::uint32_t kLongestFile = kWholeImageLength + 0x100;

inline std::vector<std::uint8_t> FileBytes(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return {data, data + size};
    const auto length = static_cast<std::uint32_t>(TakeInt32(data, size)) % (kLongestFile + 1);
    std::vector<std::uint8_t> bytes(length, 0x00);
    if (size == 0 || length == 0) return bytes;
    // Copied in doubling runs: a byte-by-byte loop over a megabyte would dominate the run.
    std::size_t filled = std::min<std::size_t>(size, length);
    std::memcpy(bytes.data(), data, filled);
    while (filled < length) {
        const std::size_t run = std::min<std::size_t>(filled, length - filled);
        std::memcpy(bytes.data() + filled, bytes.data(), run);
        filled += run;
    }
    return bytes;
}

// One file for the whole run, rewritten for every input and removed when the run ends. Never
// destroyed, so that the removal at exit still has its name.
inline const std::filesystem::path& ImagePath() {
    static const auto* const path = [] {
        const auto* chosen =
            new std::filesystem::path(std::filesystem::temp_directory_path() /
                                      ("velmora-fuzz-" + std::to_string(getpid()) + ".Bin"));
        std::atexit([] { std::filesystem::remove(ImagePath()); });
        return chosen;
    }();
    return *path;
}

inline void WriteImage(const std::vector<std::uint8_t>& bytes) {
    const int file = open(ImagePath().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    Require(file >= 0, "the image file can be written");
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t wrote = write(file, bytes.data() + written, bytes.size() - written);
        Require(wrote > 0, "the image file takes every byte");
        written += static_cast<std::size_t>(wrote);
    }
    close(file);
}
