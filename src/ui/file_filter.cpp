#include "ui/file_filter.h"

#include "common/trim_blanks.h"
#include "common/utf8.h"

namespace {

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The bytes of the one character at `at`: a UTF-8 sequence, or a single byte that is none.
std::size_t CharacterLength(std::string_view text, std::size_t at) {
    return Utf8CharacterAt(text, at).length;
}

// Backtracking on the last '*' only: linear in practice, and never worse than quadratic.
bool Matches(std::string_view name, std::string_view pattern) {
    std::size_t n = 0, p = 0;
    std::size_t starAt = std::string_view::npos, resumeAt = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starAt = p++;
            resumeAt = n;
        } else if (p < pattern.size() && pattern[p] == '?') {
            ++p;
            n += CharacterLength(name, n);
        } else if (p < pattern.size() && AsciiLower(pattern[p]) == AsciiLower(name[n])) {
            ++p;
            ++n;
        } else if (starAt != std::string_view::npos) {
            p = starAt + 1;
            resumeAt += CharacterLength(name, resumeAt);
            n = resumeAt;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

}  // namespace

std::vector<FileFilterEntry> ParseFileFilter(const std::string& filter) {
    std::vector<std::string> elements;
    std::size_t at = 0;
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
    for (const std::string& pattern : patterns)
        if (Matches(name, pattern)) return true;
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
