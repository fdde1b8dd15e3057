/*
 * Checks the two appending helpers for JSON output, AppendJsonString and AppendBase64, against
 * exact expected bytes.
 */
#include <gtest/gtest.h>

#include <string>

#include "cli/json_text.h"

namespace {

struct JsonCase {
    const char* what;
    std::string text;
    // Includes the surrounding quotes, which AppendJsonString writes itself.
    std::string json;
};

void PrintTo(const JsonCase& c, std::ostream* out) { *out << c.what; }

class JsonStringCases : public testing::TestWithParam<JsonCase> {};

TEST_P(JsonStringCases, EscapesEveryControl) {
    // Starts non-empty to show that the function appends and does not overwrite what is there.
    std::string out = "x";
    AppendJsonString(out, GetParam().text);
    EXPECT_EQ(out, "x" + GetParam().json);
}

// The c0_controls text is built with an explicit length of 4, since a plain literal would end at
// its leading NUL. Escaping stops at U+009F: U+00A0 stays as it is. Each stray byte gets its own
// replacement, so E9 FF gives two U+FFFD.
INSTANTIATE_TEST_SUITE_P(
    Cases, JsonStringCases,
    testing::Values(
        JsonCase{"plain", "SR4200 V1.12", "\"SR4200 V1.12\""},
        JsonCase{"quote_and_backslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
        JsonCase{"c0_controls", std::string("\0\n\x1B\x1F", 4), "\"\\u0000\\u000a\\u001b\\u001f\""},
        JsonCase{"del_and_c1_controls", "\x7F\u0080\u009B\u009F",
                 "\"\\u007f\\u0080\\u009b\\u009f\""},
        JsonCase{"other_characters_as_they_stand", " ~\u00A0\u20AC\U0001F600",
                 "\" ~\u00A0\u20AC\U0001F600\""},
        JsonCase{"bytes_that_are_not_utf8", "u/\xE9\xFF.bin", "\"u/\uFFFD\uFFFD.bin\""}),
    [](const auto& p) { return std::string(p.param.what); });

TEST(AppendBase64, WritesTheStandardAlphabetWithPadding) {
    // Lengths 0 to 4 go through both paddings and none. FF FE FD splits into the six-bit values
    // 63, 63, 59 and 61, which gives "//79" and tells this alphabet from the URL one, where 63 is
    // an underscore.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"u/\xE9.bin", "dS/pLmJpbg=="},
        {"\xFF\xFE\xFD", "//79"},
    };
    for (const auto& [bytes, expected] : cases) {
        std::string out;
        AppendBase64(out, bytes);
        EXPECT_EQ(out, expected) << bytes;
    }
}

}  // namespace
