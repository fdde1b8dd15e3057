/*
 * Pins down how untrusted bytes are made fit to show on screen, at three levels: one image field,
 * any UTF-8 text or file name, and the whole five-line report. Two tables drive the first two
 * levels, each row giving an input and the exact text it must become. The expected texts are built
 * from the placeholder constant instead of a spelled-out character, so the tables hold whichever
 * placeholder is chosen. The last tests check what a table row can't: that a field keeps its
 * width, and that the report keeps its line count while the record keeps its raw bytes.
 */
#include <gtest/gtest.h>

#include <optional>

#include "inspection/field_display.h"
#include "inspection/field_text.h"
#include "inspection/firmware_report.h"

namespace {

// A std::string, so that + can join it to the literals in the expected texts.
const std::string kMark(kControlBytePlaceholder);

std::string Marks(std::size_t count) {
    std::string marks;
    for (std::size_t at = 0; at < count; ++at) marks += kMark;
    return marks;
}

// `what` becomes part of the test's name, so it must be unique in its table and hold only letters,
// digits and underscores.
struct DisplayCase {
    const char* what;
    std::string field;
    std::string shown;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in messages instead
// of its raw control bytes.
void PrintTo(const DisplayCase& c, std::ostream* out) { *out << c.what; }

class DisplayFieldTextCases : public testing::TestWithParam<DisplayCase> {};

TEST_P(DisplayFieldTextCases, ShowsEachControlByteAsOnePlaceholder) {
    EXPECT_EQ(DisplayFieldText(GetParam().field), GetParam().shown);
}

// Replacement goes byte by byte: CR LF gives two marks, not one. The bounds are tested from both
// sides, with 0x1F and 0x7F replaced but 0x20 and 0x7E kept. Bytes such as 0x81 decode to C1
// control characters, so they are marked too, while 0x80 beside them becomes the euro sign.
INSTANTIATE_TEST_SUITE_P(
    Cases, DisplayFieldTextCases,
    testing::Values(DisplayCase{"printable_text_unchanged", "Maincode V1.2  ~", "Maincode V1.2  ~"},
                    DisplayCase{"cr_lf_inside", "MAIN\r\nB", "MAIN" + kMark + kMark + "B"},
                    DisplayCase{"lone_cr_and_lone_lf", "\rA\n", kMark + "A" + kMark},
                    DisplayCase{"ends_of_the_control_range", std::string("\x01\x1F\x7F"),
                                kMark + kMark + kMark},
                    DisplayCase{"neighbours_of_the_range_kept", std::string(" \x20\x7E"), "  ~"},
                    DisplayCase{"tab_and_escape", "a\tb\x1B", "a" + kMark + "b" + kMark},
                    DisplayCase{"high_bytes_still_decoded", "caf\xE9\r\x80",
                                "caf\u00E9" + kMark + "\u20AC"},
                    DisplayCase{"codes_the_code_page_leaves_unassigned", "\x81\x8D\x8F\x90\x9D",
                                kMark + kMark + kMark + kMark + kMark},
                    DisplayCase{"assigned_neighbours_of_those_decoded", "\x80\x82\x9C\x9E\x9F",
                                "\u20AC\u201A\u0153\u017E\u0178"},
                    DisplayCase{"empty", "", ""}),
    [](const auto& p) { return std::string(p.param.what); });

struct TextCase {
    const char* what;
    std::string utf8;
    std::string shown;
    // Left out, it means that both functions must give `shown`; only the rows with bidirectional
    // controls set it.
    std::optional<std::string> shownAsName = std::nullopt;  // when a name shows otherwise
};

void PrintTo(const TextCase& c, std::ostream* out) { *out << c.what; }

class DisplayTextCases : public testing::TestWithParam<TextCase> {};

TEST_P(DisplayTextCases, ShowsControlsAsThePlaceholderAndBrokenBytesAsReplacement) {
    EXPECT_EQ(DisplayText(GetParam().utf8), GetParam().shown);
    EXPECT_EQ(DisplayNameText(GetParam().utf8), GetParam().shownAsName.value_or(GetParam().shown));
}

const std::string kReplacement = "\uFFFD";

// Each byte that is not part of valid UTF-8 gives its own replacement character, so the two bytes
// of a cut-off sequence give two. A lone 0x9B is such a byte, whereas U+009B properly encoded is a
// control and gets the mark. The row with a NUL states its length, 13, because a string built from
// the bare literal would end at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Cases, DisplayTextCases,
    testing::Values(
        TextCase{"text_in_any_script_unchanged", "firmware/\u043f\u03b1 \U0001F600.Bin",
                 "firmware/\u043f\u03b1 \U0001F600.Bin"},
        TextCase{"terminal_title_sequence", "\x1B]0;title\x07.bin",
                 kMark + "]0;title" + kMark + ".bin"},
        TextCase{"line_break_and_nul", std::string("one\nfake\0.bin", 13),
                 "one" + kMark + "fake" + kMark + ".bin"},
        TextCase{"del_and_c1_controls", "\x7F\u0080\u009B[31m\u009F",
                 kMark + kMark + kMark + "[31m" + kMark},
        TextCase{"first_characters_past_the_controls_kept", "\u00A0~", "\u00A0~"},
        TextCase{"bytes_that_are_not_utf8", "\xE9\xFF\xC3",
                 kReplacement + kReplacement + kReplacement},
        TextCase{"a_lone_c1_byte_is_no_control_but_no_utf8_either", "\x9B", kReplacement},
        TextCase{"overlong_and_surrogate_forms", "\xC0\xAF\xED\xA0\x80",
                 kReplacement + kReplacement + kReplacement + kReplacement + kReplacement},
        TextCase{"cut_short_at_the_end", "ab\xE2\x96", "ab" + kReplacement + kReplacement},
        TextCase{"right_to_left_override_in_a_name", "rtl\u202Enib.exe", "rtl\u202Enib.exe",
                 "rtl" + kMark + "nib.exe"},
        TextCase{"every_bidirectional_control",
                 "\u061C\u200E\u200F\u202A\u202B\u202C\u202D\u202E\u2066\u2067\u2068\u2069",
                 "\u061C\u200E\u200F\u202A\u202B\u202C\u202D\u202E\u2066\u2067\u2068\u2069",
                 Marks(12)},
        TextCase{"neighbours_of_the_bidirectional_controls_kept",
                 "\u061B\u061D\u200D\u2010\u2029\u202F\u2065\u206A",
                 "\u061B\u061D\u200D\u2010\u2029\u202F\u2065\u206A"}),
    [](const auto& p) { return std::string(p.param.what); });

// Characters, not bytes: what a monospaced line is as wide as.
std::size_t CodePoints(const std::string& utf8) {
    std::size_t count = 0;
    // Continuation bytes have the form 10xxxxxx and are skipped, so the euro sign, E2 82 AC,
    // counts once.
    for (const char c : utf8) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

TEST(DisplayFieldText, AFieldOfControlBytesKeepsItsWidth) {
    // Every byte from 0x01 to 0x7F, as a random image may hold them.
    std::string field;
    for (int byte = 0x01; byte <= 0x7F; ++byte) field += static_cast<char>(byte);
    const std::string shown = DisplayFieldText(field);
    // The field is pure ASCII, so its size is its character count: 95 printable characters and 32
    // controls, 127 in all. Counting code points in the result keeps the check valid even if the
    // placeholder takes several bytes.
    EXPECT_EQ(CodePoints(shown), field.size());
    EXPECT_EQ(shown.find_first_of("\r\n"), std::string::npos);
}

TEST(DisplayReportText, KeepsFiveLinesWhateverTheFieldsHold) {
    const FirmwareInfo info{"BOOT\r\nA", "MAIN\nB", "CAS\rC", "", "USER\x01"};
    const std::string shown = DisplayReportText(info);
    // The only CR LF pairs left are the four that separate the lines; the breaks inside the fields
    // have become marks. The empty fourth field still takes up a line.
    EXPECT_EQ(shown, "BOOT" + kMark + kMark + "A\r\nMAIN" + kMark + "B\r\nCAS" + kMark +
                         "C\r\n\r\nUSER" + kMark);
    // The record and the report keep the bytes as the image holds them.
    EXPECT_EQ(info.Bootloader, "BOOT\r\nA");
    EXPECT_EQ(FormatFirmwareInfo(info), "BOOT\r\nA\r\nMAIN\nB\r\nCAS\rC\r\n\r\nUSER\x01");
}

TEST(DisplayReportText, OfAnEmptyRecordIsFourLineBreaks) {
    EXPECT_EQ(DisplayReportText(FirmwareInfo{}), "\r\n\r\n\r\n\r\n");
}

}  // namespace
