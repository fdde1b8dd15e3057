#pragma once

#include <cstdint>
#include <memory>

// The whole image file in memory; the index of a byte is its offset in the file.
// It belongs to one inspection and is released when that inspection ends.
class FirmwareImage {
public:
    // Sizes the image to `length` bytes, leaving them uninitialised: the read that follows
    // fills every one, and zero-filling a large image first would touch its memory twice.
    // Returns false, leaving the image empty, when the memory cannot be had.
    bool Allocate(std::int32_t length);
    void Release();

    std::int32_t Length() const { return length_; }
    std::uint8_t* Data() { return bytes_.get(); }
    const std::uint8_t* Data() const { return bytes_.get(); }

private:
    std::unique_ptr<std::uint8_t[]> bytes_;
    std::int32_t length_ = 0;
};
