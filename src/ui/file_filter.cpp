#include "ui/file_filter.h"

#include "common/trim_blanks.h"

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

std::vector<std::string> UnixNamePatterns(const std::string& windowsPattern) {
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
