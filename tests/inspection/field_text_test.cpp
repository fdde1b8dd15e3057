/*
 * Checks how a window of image bytes becomes field text and how five such texts become the report.
 * A window is given by its first and last offsets, both inclusive, and yields one character per
 * byte, with 0x00 and 0xFF turned into spaces. The tests go through ExtractFieldText for windows
 * and their bounds, through FormatFirmwareInfo for the joined lines, and lastly straight to
 * FieldText for the byte rule itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "inspection/field_text.h"
#include "inspection/firmware_report.h"

namespace {

// The image gets its own copy of the bytes, so callers may pass a temporary vector.
FirmwareImage ImageOf(const std::vector<std::uint8_t>& bytes) {
    FirmwareImage image;
    EXPECT_TRUE(image.Allocate(static_cast<std::int32_t>(bytes.size())));
    std::memcpy(image.Data(), bytes.data(), bytes.size());
    return image;
}

// `expected` is as long as `window`, since no byte is dropped or trimmed.
struct WindowCase {
    const char* what;
    std::vector<std::uint8_t> window;
    std::string expected;
};

void PrintTo(const WindowCase& c, std::ostream* out) { *out << c.what; }

class FieldWindow : public testing::TestWithParam<WindowCase> {};

TEST_P(FieldWindow, TurnsEveryByteIntoOneCharacter) {
    const WindowCase& c = GetParam();
    // The window sits at 0x20, as the first row's does, behind bytes that must not show.
    std::vector<std::uint8_t> bytes(0x20 + c.window.size() + 1, 'x');
    // An 'x' is left after the window as well, so reading one byte too many would show.
    std::copy(c.window.begin(), c.window.end(), bytes.begin() + 0x20);
    // Inclusive, hence the -1: a window of 26 bytes runs from 0x20 to 0x39.
    const auto last = static_cast<std::int32_t>(0x20 + c.window.size() - 1);

    EXPECT_EQ(ExtractFieldText(ImageOf(bytes), 0x20, last), c.expected);
}

std::vector<std::uint8_t> Repeat(std::uint8_t byte, std::size_t count) {
    return std::vector<std::uint8_t>(count, byte);
}

// A reader that treated zero as a terminator would return just "ABC"; the row expects 23 spaces
// after it.
std::vector<std::uint8_t> AbcThenZeros() {
    std::vector<std::uint8_t> window(26, 0x00);
    window[0] = 'A';
    window[1] = 'B';
    window[2] = 'C';
    return window;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FieldWindow,
    testing::Values(WindowCase{"erased", Repeat(0xFF, 26), std::string(26, ' ')},
                    WindowCase{"erased27", Repeat(0xFF, 27), std::string(27, ' ')},
                    WindowCase{"zeros_do_not_end_text", AbcThenZeros(),
                               "ABC" + std::string(23, ' ')},
                    WindowCase{"mixed",
                               {'V', 0x00, '1', 0xFF, '.', 0x00, 0x00, '2', 0xFF, 0x01, 0x7F, 0xFE},
                               std::string{"V 1 .  2 \x01\x7F\xFE"}},
                    WindowCase{"blanks_kept", {' ', 'a', ' '}, " a "}),
    [](const auto& p) { return std::string(p.param.what); });

// Both offsets lie inside the image, so this is an empty window and not a range error.
TEST(ExtractFieldText, FirstAfterLastGivesEmptyText) {
    EXPECT_EQ(ExtractFieldText(ImageOf({1, 2, 3}), 2, 1), "");
}

TEST(ExtractFieldText, WindowOutsideTheImageFailsWholly) {
    // Four bytes make 0 to 3 the valid offsets. A window from 2 to 4 must throw instead of
    // returning the "cd" it could reach, and the one ending at 0x7FFFFFFF checks the largest
    // offset an int32 can hold, where adding one would overflow. The full window, 0 to 3, still
    // succeeds.
    const FirmwareImage image = ImageOf({'a', 'b', 'c', 'd'});
    EXPECT_THROW(ExtractFieldText(image, 2, 4), FieldOutOfRange);
    EXPECT_THROW(ExtractFieldText(image, -1, 1), FieldOutOfRange);
    EXPECT_THROW(ExtractFieldText(image, 0x7FFFFFF0, 0x7FFFFFFF), FieldOutOfRange);
    EXPECT_EQ(ExtractFieldText(image, 0, 3), "abcd");
}

TEST(ExtractFieldText, OutOfRangeNamesOffsetAndLength) {
    try {
        ExtractFieldText(ImageOf(std::vector<std::uint8_t>(100, 'a')), 90, 120);
        FAIL() << "no failure";
    } catch (const FieldOutOfRange& failure) {
        // The offset named is the first one outside the image, 100, not the window's start at 90
        // or its end at 120.
        EXPECT_STREQ(failure.what(), "Offset 100 is outside the image, which holds 100 bytes.");
    }
    EXPECT_EQ(OutOfRangeText(32, 1), "Offset 32 is outside the image, which holds 1 byte.");
}

TEST(FormatFirmwareInfo, JoinsFiveLinesWithCrLf) {
    const FirmwareInfo full{"boot", "main", "cas", "default", "user"};
    EXPECT_EQ(FormatFirmwareInfo(full), "boot\r\nmain\r\ncas\r\ndefault\r\nuser");

    const FirmwareInfo firstTwo{"boot", "main", "", "", ""};
    // Empty fields keep their separators, so a line's position always tells which field it is.
    EXPECT_EQ(FormatFirmwareInfo(firstTwo), "boot\r\nmain\r\n\r\n\r\n");

    EXPECT_EQ(FormatFirmwareInfo(FirmwareInfo{}), "\r\n\r\n\r\n\r\n");
}

}  // namespace

namespace {

// The rule a byte at a time, against the whole-window form the field reads use: every value, at
// every place in a window longer than one step of eight.
TEST(FieldText, GivesASpaceForExactlyEachZeroAnd0xFFByte) {
    // Every other byte stands as it is, in every place of a window.
    for (int value = 0x01; value <= 0xFE; ++value) {
        // 27 bytes are three groups of eight and three more, so each value stands both in full
        // groups and in the remainder.
        const std::vector<std::uint8_t> bytes(27, static_cast<std::uint8_t>(value));
        ASSERT_EQ(FieldText(bytes.data(), bytes.size()), std::string(27, static_cast<char>(value)))
            << value;
    }
    // Zero and 0xFF, alone, in runs, beside their neighbours and at both ends.
    const std::vector<std::uint8_t> mixed{0x00, 'a', 0xFF, 0x01, 0x00, 0x00, 0xFE, 0xFF};
    // Eight bytes, exactly one group; the four-byte window below is shorter than a group.
    EXPECT_EQ(FieldText(mixed.data(), mixed.size()), std::string(" a \x01  \xFE ", 8));
    const std::vector<std::uint8_t> all{0x00, 0xFF, 0xFF, 0x00};
    EXPECT_EQ(FieldText(all.data(), all.size()), "    ");
}

}  // namespace
