#include "settings/coordinate_text.h"

#include <charconv>
#include <limits>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string CoordinateText(int twips) { return std::to_string(twips); }

double ParseLenientNumber(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && IsBlank(text[at])) ++at;

    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';

    // The whole part and the fraction that fit; from_chars converts them without a locale.
    std::string number = "0";
    std::size_t wholeDigits = 0;
    while (at < text.size() && IsDigit(text[at])) {
        number += text[at++];
        ++wholeDigits;
    }
    if (at < text.size() && text[at] == '.') {
        number += text[at++];
        while (at < text.size() && IsDigit(text[at])) number += text[at++];
    }

    double value = 0.0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        // Too large or too small for a double: a whole part other than zero means too large.
        const std::string_view whole(number.data(), wholeDigits + 1);
        value = whole.find_first_not_of('0') == std::string_view::npos
                    ? 0.0
                    : std::numeric_limits<double>::infinity();
    }
    return negative ? -value : value;
}
