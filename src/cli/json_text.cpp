/*
 * Appends the string and base64 pieces of a JSON record to a caller's buffer. JsonPlainRun
 * measures the bytes that need no change; AppendJsonString copies that run whole, deals with the
 * one character that stopped it, and measures again from there. AppendBase64 stands apart and
 * takes bytes of any value.
 */
#include "cli/json_text.h"

#include <array>
#include <cstdint>

#include "common/utf8.h"
#include "inspection/field_display.h"

namespace {

// The bytes written as they stand without a look at what follows: printable ASCII but the
// two that must be escaped.
constexpr auto kPlain = [] {
    std::array<bool, 256> plain{};
    for (int byte = 0x20; byte < 0x7F; ++byte) plain[static_cast<std::size_t>(byte)] = true;
    plain['"'] = plain['\\'] = false;
    return plain;
}();

void AppendEscaped(std::string& out, char32_t control) {
    constexpr char kHex[] = "0123456789abcdef";
    out += "\\u00";
    out += kHex[control >> 4];
    out += kHex[control & 0xF];
}

}  // namespace

std::size_t JsonPlainRun(std::string_view text) {
    std::size_t plain = 0;
    // Eight bytes at a time; a block holding any byte that is not plain is left uncounted, and the
    // byte loop below finds the exact stop, as it does for a tail under eight.
    for (; plain + 8 <= text.size(); plain += 8) {
        const std::uint64_t bytes = word::Load(text.data() + plain);
        if (word::AnyBelow(bytes, 0x20) || word::AnyFrom7F(bytes) || word::Any(bytes, '"') ||
            word::Any(bytes, '\\'))
            break;
    }
    while (plain < text.size() && kPlain[static_cast<std::uint8_t>(text[plain])]) ++plain;
    return plain;
}

void AppendJsonString(std::string& out, std::string_view text) {
    out += '"';
    for (std::size_t at = 0; at < text.size();) {
        // Printable ASCII but the two escaped, nearly all a record holds, goes in runs.
        const std::size_t plain = at + JsonPlainRun(text.substr(at));
        out.append(text.data() + at, plain - at);
        at = plain;
        if (at == text.size()) break;
        const Utf8Character character = Utf8CharacterAt(text, at);
        if (!character.valid) {
            out += "\uFFFD";
        } else if (IsControlCharacter(character.value)) {
            AppendEscaped(out, character.value);
        } else if (character.value == '"' || character.value == '\\') {
            out += '\\';
            out += static_cast<char>(character.value);
        } else {
            out.append(text, at, character.length);
        }
        at += character.length;
    }
    out += '"';
}

void AppendBase64(std::string& out, std::string_view bytes) {
    constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // Through uint8_t first, since a signed char of 0x80 or more would extend its sign over the
    // neighbouring bytes of the group.
    const auto byte = [&](std::size_t at) {
        return static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at]));
    };
    std::size_t at = 0;
    for (; at + 3 <= bytes.size(); at += 3) {
        // "Man" is 0x4D616E, cut from the top into 19, 22, 5 and 46: "TWFu".
        const std::uint32_t group = byte(at) << 16 | byte(at + 1) << 8 | byte(at + 2);
        for (int shift = 18; shift >= 0; shift -= 6) out += kDigits[(group >> shift) & 0x3F];
    }
    const std::size_t left = bytes.size() - at;
    if (left == 0) return;
    // Missing bytes count as zero bits: "M" ends as "TQ==", "Ma" as "TWE=".
    const std::uint32_t group = byte(at) << 16 | (left == 2 ? byte(at + 1) << 8 : 0);
    out += kDigits[group >> 18];
    out += kDigits[(group >> 12) & 0x3F];
    out += left == 2 ? kDigits[(group >> 6) & 0x3F] : '=';
    out += '=';
}
