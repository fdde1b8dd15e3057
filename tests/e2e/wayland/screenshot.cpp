/*
 * Turns a screenshot command's output into pixels that can be compared. ScreenshotFrom collects
 * the output and ParsePpm checks it before copying; WaitUntilShown repeats a capture until one
 * pixel matches. A failed capture is an empty optional throughout.
 */
#include "screenshot.h"

#include <chrono>
#include <cstdio>
#include <sstream>
#include <thread>

Screenshot::Rgb Screenshot::At(int x, int y) const {
    // With width 100, the point (2, 1) starts at (1 * 100 + 2) * 3 = 306. The point must lie
    // inside the picture.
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
    // A 2 x 2 picture needs 12 bytes after the header; fewer are refused, extra ones ignored.
    if (bytes.size() < start + size) return std::nullopt;
    Screenshot shot{width, height, {}};
    shot.pixels.assign(bytes.begin() + static_cast<std::ptrdiff_t>(start),
                       bytes.begin() + static_cast<std::ptrdiff_t>(start + size));
    return shot;
}

std::optional<Screenshot> ScreenshotFrom(const std::string& command) {
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return std::nullopt;
    std::string bytes;
    char buffer[65536];
    for (size_t read; (read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        bytes.append(buffer, read);
    // pclose waits for the command; a non-zero status discards even complete output.
    if (pclose(pipe) != 0) return std::nullopt;
    return ParsePpm(bytes);
}

Screenshot::Rgb RgbOf(std::uint32_t rgb) {
    // 0x336699 gives 51, 102, 153. Red is not masked, so the top byte must be 0.
    return {static_cast<int>(rgb >> 16), static_cast<int>((rgb >> 8) & 0xff),
            static_cast<int>(rgb & 0xff)};
}

bool WaitUntilShown(const std::function<std::optional<Screenshot>()>& take, int x, int y,
                    Screenshot::Rgb wanted) {
    using namespace std::chrono_literals;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
        const std::optional<Screenshot> shot = take();
        // A failed capture counts as not yet shown and is retried.
        if (shot && shot->At(x, y) == wanted) return true;
        std::this_thread::sleep_for(100ms);
    }
    return false;
}
