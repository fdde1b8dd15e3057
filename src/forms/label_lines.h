#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace forms {

// The lines a label shows: a break is CR LF, a lone CR or a lone LF, each one break; text
// with no break is one line, and an empty text is one empty line. For any character type, so
// that each backend splits its own strings (UTF-16 on both) by the same rule.
template <typename Char>
std::vector<std::basic_string<Char>> LabelLines(std::basic_string_view<Char> text) {
    std::vector<std::basic_string<Char>> lines(1);
    for (std::size_t at = 0; at < text.size(); ++at) {
        const Char c = text[at];
        if (c == Char('\r') || c == Char('\n')) {
            if (c == Char('\r') && at + 1 < text.size() && text[at + 1] == Char('\n')) ++at;
            lines.emplace_back();
        } else {
            lines.back() += c;
        }
    }
    return lines;
}

template <typename Char>
std::vector<std::basic_string<Char>> LabelLines(const std::basic_string<Char>& text) {
    return LabelLines(std::basic_string_view<Char>(text));
}

}  // namespace forms
