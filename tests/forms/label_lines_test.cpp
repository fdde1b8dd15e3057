#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forms/label_lines.h"

namespace {

using forms::LabelLines;

struct LinesCase {
    const char* what;
    std::string text;
    std::vector<std::string> lines;
};

void PrintTo(const LinesCase& c, std::ostream* out) { *out << c.what; }

class LabelLinesCases : public testing::TestWithParam<LinesCase> {};

TEST_P(LabelLinesCases, SplitAtEveryKindOfBreak) {
    EXPECT_EQ(LabelLines(GetParam().text), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LabelLinesCases,
    testing::Values(LinesCase{"empty_is_one_empty_line", "", {""}},
                    LinesCase{"no_break", "Bootloader", {"Bootloader"}},
                    LinesCase{"lf", "a\nb", {"a", "b"}},
                    LinesCase{"cr_lf_is_one_break", "a\r\nb", {"a", "b"}},
                    LinesCase{"lone_cr", "a\rb", {"a", "b"}},
                    LinesCase{"lf_cr_is_two_breaks", "a\n\rb", {"a", "", "b"}},
                    LinesCase{"cr_cr_lf", "a\r\r\nb", {"a", "", "b"}},
                    LinesCase{"trailing_break_ends_in_an_empty_line", "a\r\n", {"a", ""}},
                    LinesCase{"leading_break", "\nb", {"", "b"}},
                    LinesCase{"cr_at_the_very_end", "a\r", {"a", ""}},
                    LinesCase{"spaces_kept", " a  \n b ", {" a  ", " b "}}),
    [](const auto& p) { return std::string(p.param.what); });

// Both backends hand it UTF-16; a character outside the BMP is two units that stay together.
TEST(LabelLines, SplitsUtf16TextByTheSameRule) {
    const std::u16string text = u"Maincode : \U0001F600\r\nUserdb\rX\n";
    EXPECT_EQ(LabelLines(text),
              (std::vector<std::u16string>{u"Maincode : \U0001F600", u"Userdb", u"X", u""}));
    const std::wstring wide = L"a\r\nb";
    EXPECT_EQ(LabelLines(wide), (std::vector<std::wstring>{L"a", L"b"}));
}

}  // namespace
