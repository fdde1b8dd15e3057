#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// UTF-8 read one character at a time, and the bridge between UTF-16 and WTF-8: names on
// Windows are UTF-16 that need not be valid (an unpaired surrogate is a legal name), and WTF-8
// carries such a name through the program's 8-bit text and back unchanged.

// One character of UTF-8 text, or one byte that is not part of any.
struct Utf8Character {
    char32_t value;      // the character; meaningless when !valid
    std::size_t length;  // bytes it takes: 1 to 4; 1 for an invalid byte
    bool valid;
};

// The character that starts at `text[at]` (at < text.size()). Overlong forms, surrogates
// (U+D800 to U+DFFF) and anything past U+10FFFF are not valid: each of their bytes is taken
// alone, as invalid.
inline Utf8Character Utf8CharacterAt(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[at + i]); };
    const std::uint8_t lead = byte(0);
    if (lead < 0x80) return {lead, 1, true};
    std::size_t length = 0;
    char32_t value = 0;
    char32_t least = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, value = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, value = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, value = lead & 0x07, least = 0x10000;
    } else {
        return {0, 1, false};
    }
    if (text.size() - at < length) return {0, 1, false};
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return {0, 1, false};
        value = (value << 6) | (byte(i) & 0x3F);
    }
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return {0, 1, false};
    return {value, length, true};
}

// Eight bytes at a time, for the scans below that every name and text of a walk goes through.
namespace word {
inline constexpr std::uint64_t kOnes = 0x0101010101010101u;
inline constexpr std::uint64_t kHighs = 0x8080808080808080u;
inline std::uint64_t Load(const char* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}
// Whether any byte of `word` is below `limit` (at most 0x80).
constexpr bool AnyBelow(std::uint64_t word, std::uint8_t limit) {
    return ((word - kOnes * limit) & ~word & kHighs) != 0;
}
// Whether any byte of `word` is 0x7F or above.
constexpr bool AnyFrom7F(std::uint64_t word) { return ((word | (word + kOnes)) & kHighs) != 0; }
// Whether any byte of `word` is `byte`.
constexpr bool Any(std::uint64_t word, std::uint8_t byte) {
    return AnyBelow(word ^ (kOnes * byte), 1);
}
}  // namespace word

// How many bytes from the start of `text` are printable ASCII (0x20 to 0x7E): text that is
// the same in UTF-8 and every code page, and safe on any terminal.
inline std::size_t PrintableAsciiRun(std::string_view text) {
    std::size_t at = 0;
    for (; at + 8 <= text.size(); at += 8) {
        const std::uint64_t bytes = word::Load(text.data() + at);
        if (word::AnyBelow(bytes, 0x20) || word::AnyFrom7F(bytes)) break;
    }
    while (at < text.size() && text[at] >= 0x20 && text[at] < 0x7F) ++at;
    return at;
}

inline bool IsValidUtf8(std::string_view text) {
    for (std::size_t at = PrintableAsciiRun(text); at < text.size();) {
        const Utf8Character character = Utf8CharacterAt(text, at);
        if (!character.valid) return false;
        at += character.length;
    }
    return true;
}

inline void AppendUtf8(std::string& out, char32_t value) {
    if (value < 0x80) {
        out += static_cast<char>(value);
    } else if (value < 0x800) {
        out += static_cast<char>(0xC0 | (value >> 6));
        out += static_cast<char>(0x80 | (value & 0x3F));
    } else if (value < 0x10000) {
        out += static_cast<char>(0xE0 | (value >> 12));
        out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (value & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (value >> 18));
        out += static_cast<char>(0x80 | ((value >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (value & 0x3F));
    }
}

// UTF-16 (char16_t, or wchar_t on Windows) as WTF-8: valid pairs as UTF-8 does, an unpaired
// surrogate as the three bytes UTF-8 would give its code if it were a character.
template <typename Unit>
std::string Utf16ToWtf8(std::basic_string_view<Unit> text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char32_t unit = static_cast<std::uint16_t>(text[at]);
        if (unit >= 0xD800 && unit <= 0xDBFF && at + 1 < text.size()) {
            const char32_t low = static_cast<std::uint16_t>(text[at + 1]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                ++at;
                continue;
            }
        }
        AppendUtf8(out, unit);
    }
    return out;
}

// WTF-8 (and so any UTF-8) back to UTF-16; a surrogate's three bytes give that surrogate, and
// a byte that is neither gives U+FFFD.
template <typename Unit>
std::basic_string<Unit> Wtf8ToUtf16(std::string_view text) {
    std::basic_string<Unit> out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        Utf8Character character = Utf8CharacterAt(text, at);
        const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[at + i]); };
        if (!character.valid && byte(0) == 0xED && text.size() - at >= 3 && byte(1) >= 0xA0 &&
            byte(1) <= 0xBF && (byte(2) & 0xC0) == 0x80) {
            character = {0xD000u | ((byte(1) & 0x3Fu) << 6) | (byte(2) & 0x3Fu), 3, true};
        }
        if (!character.valid) {
            out += static_cast<Unit>(0xFFFD);
        } else if (character.value >= 0x10000) {
            out += static_cast<Unit>(0xD800 + ((character.value - 0x10000) >> 10));
            out += static_cast<Unit>(0xDC00 + ((character.value - 0x10000) & 0x3FF));
        } else {
            out += static_cast<Unit>(character.value);
        }
        at += character.length;
    }
    return out;
}
