/*
 * Checks the UTF-8 validator at the edges of what the encoding allows, then the conversion between
 * UTF-16 and WTF-8 in both directions. WTF-8 also encodes a lone surrogate, which strict UTF-8
 * refuses.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/utf8.h"

namespace {

TEST(Utf8, ValidTextIsTold) {
    EXPECT_TRUE(IsValidUtf8(""));
    // The last one-byte character, then both ends of the two-, three- and four-byte ranges.
    EXPECT_TRUE(IsValidUtf8("a\x7F\u0080\u07FF\u0800\uFFFF\U00010000\U0010FFFF"));
    EXPECT_FALSE(IsValidUtf8("\x80"));
    EXPECT_FALSE(IsValidUtf8("\xC1\xBF"));          // overlong
    // Decodes to U+07FF, which fits in two bytes.
    EXPECT_FALSE(IsValidUtf8("\xE0\x9F\xBF"));      // overlong
    EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));      // a surrogate
    EXPECT_FALSE(IsValidUtf8("\xF4\x90\x80\x80"));  // past U+10FFFF
    EXPECT_FALSE(IsValidUtf8("\xE2\x82"));          // cut short
}

struct Wtf8Case {
    const char* what;
    std::u16string utf16;
    std::string wtf8;
};

// GoogleTest finds this by the argument's namespace and prints the name in place of the strings.
void PrintTo(const Wtf8Case& c, std::ostream* out) { *out << c.what; }

class Wtf8Cases : public testing::TestWithParam<Wtf8Case> {};

TEST_P(Wtf8Cases, GoesThereAndBackUnchanged) {
    EXPECT_EQ(Utf16ToWtf8(std::u16string_view(GetParam().utf16)), GetParam().wtf8);
    EXPECT_EQ(Wtf8ToUtf16<char16_t>(GetParam().wtf8), GetParam().utf16);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Wtf8Cases,
    testing::Values(Wtf8Case{"ascii", u"a.bin", "a.bin"},
                    Wtf8Case{"letters_and_a_pair", u"\u043f\U0001F600", "\u043f\U0001F600"},
                    Wtf8Case{"lone_high_surrogate", u"a\xD800.bin", "a\xED\xA0\x80.bin"},
                    Wtf8Case{"lone_low_surrogate_at_the_end", u"a\xDFFF", "a\xED\xBF\xBF"},
                    Wtf8Case{"low_before_high_is_no_pair", u"\xDC00\xD800",
                             "\xED\xB0\x80\xED\xA0\x80"}),
    [](const auto& p) { return std::string(p.param.what); });

// 0xFF can begin no character and the final 0xC3 lacks its second byte, so each becomes one
// U+FFFD. The literal is split because b would be read as another hex digit.
TEST(Wtf8ToUtf16, ABytePartOfNoCharacterBecomesTheReplacement) {
    EXPECT_EQ(Wtf8ToUtf16<char16_t>("a\xFF"
                                    "b\xC3"),
              u"a\uFFFDb\uFFFD");
}

}  // namespace
