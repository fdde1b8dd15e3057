#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

#include "settings/coordinate_text.h"

namespace {

struct ParseCase {
    std::string text;
    double expected;
};

void PrintTo(const ParseCase& c, std::ostream* out) { *out << '"' << c.text << '"'; }

class LenientParse : public testing::TestWithParam<ParseCase> {};

TEST_P(LenientParse, ReadsTheLeadingNumber) {
    EXPECT_EQ(ParseLenientNumber(GetParam().text), GetParam().expected) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LenientParse,
    testing::Values(ParseCase{"7680", 7680}, ParseCase{"-1500", -1500}, ParseCase{"+15", 15},
                    ParseCase{"abc", 0}, ParseCase{"12abc", 12}, ParseCase{"  \t 900", 900},
                    ParseCase{"12.5", 12.5}, ParseCase{"-.5", -0.5}, ParseCase{"7.", 7},
                    ParseCase{"12,5", 12}, ParseCase{"1e999", 1}, ParseCase{"1 000", 1},
                    ParseCase{"", 0}, ParseCase{"-", 0}, ParseCase{".", 0}, ParseCase{"   ", 0},
                    ParseCase{"--5", 0}, ParseCase{"0x10", 0}, ParseCase{"1.2.3", 1.2}));

TEST(ParseLenientNumber, PointIsTheSeparatorWhateverTheLocale) {
    // A locale with a decimal comma (scripts/setup provides this one) must not change the
    // reading.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "no de_DE.UTF-8 locale here";
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    EXPECT_EQ(ParseLenientNumber("12.5"), 12.5);
    EXPECT_EQ(ParseLenientNumber("12,5"), 12);
    std::setlocale(LC_NUMERIC, previous.c_str());
}

TEST(ParseLenientNumber, EndlessDigitsGiveInfinityNotUndefinedBehaviour) {
    const std::string huge(5000, '9');
    EXPECT_EQ(ParseLenientNumber(huge), INFINITY);
    EXPECT_EQ(ParseLenientNumber("-" + huge), -INFINITY);
    EXPECT_EQ(ParseLenientNumber("0." + std::string(5000, '0') + "1"), 0.0);
    EXPECT_EQ(ParseLenientNumber(std::string(5000, '0') + "42"), 42.0);
}

TEST(CoordinateText, IsPlainDecimalDigits) {
    EXPECT_EQ(CoordinateText(7680), "7680");
    EXPECT_EQ(CoordinateText(-1500), "-1500");
    EXPECT_EQ(CoordinateText(0), "0");
    EXPECT_EQ(CoordinateText(1234567), "1234567");
    EXPECT_EQ(ParseLenientNumber(CoordinateText(-2147483647)), -2147483647.0);
}

}  // namespace
