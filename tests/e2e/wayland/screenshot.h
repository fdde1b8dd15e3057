#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The screen's pixels, as grim or ImageMagick took them.
struct Screenshot {
    struct Rgb {
        int red = 0;
        int green = 0;
        int blue = 0;
        bool operator==(const Rgb&) const = default;
    };
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // rows of red, green and blue bytes, top row first
    Rgb At(int x, int y) const;
};

// A picture in the binary PPM form (P6, one byte a channel); nothing for anything else.
std::optional<Screenshot> ParsePpm(const std::string& bytes);

// The picture a shell command printed in that form (ImageMagick's import, grim); nothing when
// it failed.
std::optional<Screenshot> ScreenshotFrom(const std::string& command);

// A colour written 0xRRGGBB.
Screenshot::Rgb RgbOf(std::uint32_t rgb);

// Takes screenshots with `take` until the pixel at (x, y) shows `wanted`, for 10 s at the most:
// a desktop's new colour reaches the screen a frame or more after it was asked for.
bool WaitUntilShown(const std::function<std::optional<Screenshot>()>& take, int x, int y,
                    Screenshot::Rgb wanted);
