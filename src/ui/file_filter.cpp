#include "ui/file_filter.h"

#include "common/trim_blanks.h"
#include "common/utf8.h"
#include "common/wildcard_match.h"

namespace {

// The characters of `text` for the matcher: a byte that is no part of any UTF-8 character as
// a lone surrogate of its own (U+DC80 to U+DCFF), which no character decodes to, so that it
// matches only itself and '?'.
std::u32string Characters(std::string_view text) {
    std::u32string characters;
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Character c = Utf8CharacterAt(text, at);
        characters += c.valid
                          ? c.value
                          : static_cast<char32_t>(0xDC00 + static_cast<unsigned char>(text[at]));
        at += c.length;
    }
    return characters;
}

}  // namespace

std::vector<FileFilterEntry> ParseFileFilter(const std::string& filter) {
    std::vector<std::string> elements;
    std::size_t at = 0;
    // An empty element ends the list, which is how the doubled zero at the end is recognised.
    while (at < filter.size() && filter[at] != '\0') {
        const std::size_t end = filter.find('\0', at);
        elements.push_back(
            filter.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    std::vector<FileFilterEntry> entries;
    for (std::size_t i = 0; i + 1 < elements.size(); i += 2)
        entries.push_back({elements[i], elements[i + 1]});
    return entries;
}

std::vector<std::string> NamePatterns(const std::string& windowsPattern) {
    std::vector<std::string> patterns;
    std::size_t at = 0;
    // With no ';' left, end is the size and the next start lies one past it, which ends the loop.
    // "*.Bin; *.*" gives "*.Bin" and "*".
    while (at <= windowsPattern.size()) {
        std::size_t end = windowsPattern.find(';', at);
        if (end == std::string::npos) end = windowsPattern.size();
        std::string pattern(TrimBlanks(std::string_view(windowsPattern).substr(at, end - at)));
        if (pattern == "*.*") pattern = "*";
        if (!pattern.empty()) patterns.push_back(pattern);
        at = end + 1;
    }
    return patterns;
}

bool MatchesNamePatterns(std::string_view name, const std::vector<std::string>& patterns) {
    const std::u32string characters = Characters(name);
    for (const std::string& pattern : patterns)
        if (MatchesWildcard<char32_t>(Characters(pattern), characters)) return true;
    return false;
}

std::string CaseBlindGlob(std::string_view pattern) {
    std::string glob;
    for (const char c : pattern) {
        const char lower = static_cast<char>(c | 0x20);
        if (lower >= 'a' && lower <= 'z') {
            glob += '[';
            glob += lower;
            glob += static_cast<char>(lower & ~0x20);
            glob += ']';
        } else if (c == '[') {
            glob += "[[]";
        } else {
            glob += c;
        }
    }
    return glob;
}
