// Windows' case rule and its wildcards, one table of cases run in both trees: by the system's
// own table in the Windows tree (under Wine), by ICU in the Linux one. The two programs match
// names by the same rule only while both give the same answers here.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "common/wildcard_match.h"
#include "common/windows_case.h"

namespace {

struct CaseRow {
    const char* what;
    char32_t letter;
    char32_t upper;
};

class WindowsUpperCaseCase : public testing::TestWithParam<CaseRow> {};

TEST_P(WindowsUpperCaseCase, FoldsAsWindowsDoes) {
    const CaseRow& row = GetParam();
    EXPECT_EQ(static_cast<std::uint32_t>(WindowsUpperCase(row.letter)),
              static_cast<std::uint32_t>(row.upper))
        << std::hex << "U+" << static_cast<std::uint32_t>(row.letter);
}

INSTANTIATE_TEST_SUITE_P(
    Letters, WindowsUpperCaseCase,
    testing::Values(CaseRow{"ascii_small", U'a', U'A'}, CaseRow{"ascii_capital", U'Z', U'Z'},
                    CaseRow{"digit", U'7', U'7'}, CaseRow{"e_acute", U'\u00E9', U'\u00C9'},
                    CaseRow{"y_diaeresis", U'\u00FF', U'\u0178'},
                    CaseRow{"sharp_s_stays", U'\u00DF', U'\u00DF'},
                    CaseRow{"capital_sharp_s_stays", U'\u1E9E', U'\u1E9E'},
                    CaseRow{"dotted_i_as_anywhere", U'i', U'I'},
                    CaseRow{"dotless_i_stays", U'\u0131', U'\u0131'},
                    CaseRow{"capital_dotted_i_stays", U'\u0130', U'\u0130'},
                    CaseRow{"long_s_stays", U'\u017F', U'\u017F'},
                    CaseRow{"micro_sign_stays", U'\u00B5', U'\u00B5'},
                    CaseRow{"final_sigma_stays", U'\u03C2', U'\u03C2'},
                    CaseRow{"sigma", U'\u03C3', U'\u03A3'},
                    CaseRow{"title_case_dz_stays", U'\u01C5', U'\u01C5'},
                    CaseRow{"small_dz", U'\u01C6', U'\u01C4'},
                    CaseRow{"greek_pi_symbol_stays", U'\u03D6', U'\u03D6'},
                    CaseRow{"cyrillic_ya", U'\u044F', U'\u042F'},
                    CaseRow{"armenian_ayb", U'\u0561', U'\u0531'},
                    CaseRow{"fullwidth_a", U'\uFF41', U'\uFF21'},
                    CaseRow{"small_roman_one", U'\u2170', U'\u2160'},
                    CaseRow{"circled_a", U'\u24D0', U'\u24B6'},
                    CaseRow{"lone_surrogate_stays", char32_t{0xD801}, char32_t{0xD801}},
                    CaseRow{"beyond_the_units_stays", U'\U00010428', U'\U00010428'}),
    [](const auto& p) { return std::string(p.param.what); });

// The whole table at once: a digest (64-bit FNV-1a over each unit's capital, low byte first)
// of what every one of the 65,536 units folds to, as Wine's CharUpperBuffW gives it. A system
// or an ICU that folds one unit otherwise than the other tree fails here.
TEST(WindowsUpperCase, EveryUnitFoldsAsInTheOtherTree) {
    std::uint64_t digest = 0xcbf29ce484222325;
    for (char32_t unit = 0; unit <= 0xFFFF; ++unit) {
        const auto upper = static_cast<std::uint32_t>(WindowsUpperCase(unit));
        for (const std::uint32_t byte : {upper & 0xFF, upper >> 8}) {
            digest ^= byte;
            digest *= 0x100000001b3;
        }
    }
    EXPECT_EQ(digest, 0xbe6a33e075111552u);
}

struct WildcardRow {
    const char* what;
    std::u16string_view pattern;
    std::u16string_view name;
    bool matches;
};

class MatchesWildcardCase : public testing::TestWithParam<WildcardRow> {};

// In UTF-16 units, as Windows names are: one '?' per unit, so a character beyond U+FFFF takes
// two.
TEST_P(MatchesWildcardCase, MatchesAsWindowsDoes) {
    const WildcardRow& row = GetParam();
    EXPECT_EQ(MatchesWildcard(row.pattern, row.name), row.matches) << row.what;
}

INSTANTIATE_TEST_SUITE_P(
    Names, MatchesWildcardCase,
    testing::Values(WildcardRow{"extension_in_either_case", u"*.BIN", u"image.bin", true},
                    WildcardRow{"accented_in_either_case", u"CAF\u00C9.*", u"caf\u00E9.Bin", true},
                    WildcardRow{"greek_in_either_case", u"\u0391\u0392\u0393*",
                                u"\u03B1\u03B2\u03B3-1.bin", true},
                    WildcardRow{"sharp_s_is_no_ss", u"STRASSE", u"stra\u00DFe", false},
                    WildcardRow{"sharp_s_is_itself", u"STRA\u00DFE", u"stra\u00DFe", true},
                    WildcardRow{"dotless_i_is_no_i", u"I*", u"\u0131s\u0131k", false},
                    WildcardRow{"dotted_capital_is_no_i", u"\u0130*", u"image", false},
                    WildcardRow{"final_sigma_is_no_sigma", u"*\u03A3",
                                u"\u03BB\u03CC\u03B3\u03BF\u03C2", false},
                    WildcardRow{"one_mark_per_unit", u"?.bin", u"\U0001F600.bin", false},
                    WildcardRow{"two_marks_for_two_units", u"??.bin", u"\U0001F600.bin", true},
                    WildcardRow{"star_backtracks", u"*abd", u"abcabd", true},
                    WildcardRow{"stars_in_between", u"a*b*c", u"aXbYc", true},
                    WildcardRow{"nothing_left_for_a_mark", u"a?", u"a", false},
                    WildcardRow{"star_matches_nothing", u"*", u"", true},
                    WildcardRow{"mark_needs_a_unit", u"?", u"", false},
                    WildcardRow{"empty_matches_empty", u"", u"", true},
                    WildcardRow{"longer_name", u"a.bin", u"a.bin.bak", false}),
    [](const auto& p) { return std::string(p.param.what); });

}  // namespace
