#pragma once

#include <cstdint>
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
