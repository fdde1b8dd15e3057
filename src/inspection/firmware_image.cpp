#include "inspection/firmware_image.h"

#include <new>

bool FirmwareImage::Allocate(std::int32_t length) {
    Release();
    if (length <= 0) return false;
    // new[] of a trivial type without an initialiser leaves the bytes as they are.
    bytes_.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(length)]);
    if (!bytes_) return false;
    length_ = length;
    return true;
}

void FirmwareImage::Release() {
    bytes_.reset();
    length_ = 0;
}
