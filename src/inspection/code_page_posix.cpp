/*
 * Turns each byte into one code point and appends it as UTF-8. Only 0x80 to 0x9F go through the
 * table: 0x80 becomes U+20AC, while 0xE9 stays U+00E9.
 */
#include <array>
#include <cstdint>

#include "common/utf8.h"
#include "inspection/code_page.h"

namespace {

// Windows-1252 for 0x80 to 0x9F; the five codes it leaves unassigned keep their C1 meaning.
constexpr std::array<char16_t, 32> kWindows1252High{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

std::string DecodeCodePageText(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        // Plain char may be signed; without the cast a byte from 0x80 up could turn negative and
        // miss the table's range.
        const auto byte = static_cast<std::uint8_t>(c);
        const char16_t code =
            (byte >= 0x80 && byte < 0xA0) ? kWindows1252High[byte - 0x80] : char16_t{byte};
        AppendUtf8(text, code);
    }
    return text;
}
