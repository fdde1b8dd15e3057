#include "screenshot.h"

#include <sstream>

Screenshot::Rgb Screenshot::At(int x, int y) const {
    const size_t at =
        (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
    return {pixels[at], pixels[at + 1], pixels[at + 2]};
}

std::optional<Screenshot> ParsePpm(const std::string& bytes) {
    // A header of magic, width, height and maximum, then red, green and blue per pixel.
    std::istringstream in(bytes);
    std::string magic;
    int width = 0, height = 0, maximum = 0;
    in >> magic >> width >> height >> maximum;
    if (magic != "P6" || width <= 0 || height <= 0 || maximum != 255) return std::nullopt;
    in.get();  // the one white-space byte before the pixels
    const auto start = static_cast<size_t>(in.tellg());
    const size_t size = static_cast<size_t>(width) * static_cast<size_t>(height) * 3;
    if (bytes.size() < start + size) return std::nullopt;
    Screenshot shot{width, height, {}};
    shot.pixels.assign(bytes.begin() + static_cast<std::ptrdiff_t>(start),
                       bytes.begin() + static_cast<std::ptrdiff_t>(start + size));
    return shot;
}
