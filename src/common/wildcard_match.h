#pragma once

#include <cstddef>
#include <string_view>

#include "common/windows_case.h"

// Whether `name` matches `pattern` as Windows matches a wildcard, for velmora-info.exe's
// arguments and the Linux open dialog's filter alike: '*' stands for any run of units, '?' for
// exactly one, and every other unit for one that is the same in upper case (WindowsUpperCase).
// A unit is what the caller's names are made of: a UTF-16 unit on Windows, as the system
// matches there, and a character elsewhere. Backtracking on the last '*' only: linear in
// practice, and never worse than quadratic.
template <typename Unit>
bool MatchesWildcard(std::basic_string_view<Unit> pattern, std::basic_string_view<Unit> name) {
    const auto same = [](Unit a, Unit b) {
        return a == b || WindowsUpperCase(static_cast<char32_t>(a)) ==
                             WindowsUpperCase(static_cast<char32_t>(b));
    };
    std::size_t p = 0, n = 0;
    std::size_t starAt = std::basic_string_view<Unit>::npos, resumeAt = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == Unit{'*'}) {
            starAt = p++;
            resumeAt = n;
        } else if (p < pattern.size() && (pattern[p] == Unit{'?'} || same(pattern[p], name[n]))) {
            ++p;
            ++n;
        } else if (starAt != std::basic_string_view<Unit>::npos) {
            p = starAt + 1;
            n = ++resumeAt;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == Unit{'*'}) ++p;
    return p == pattern.size();
}
