#include <gtest/gtest.h>

#include "inspection/code_page.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

TEST(DecodeCodePageText, AsciiPassesThrough) {
    EXPECT_EQ(DecodeCodePageText("Maincode V1.2\r\n\x01"), "Maincode V1.2\r\n\x01");
}

TEST(DecodeCodePageText, HighBytesDecodeThroughTheWesternCodePage) {
#ifdef _WIN32
    // On Windows the system's ANSI code page decides; the test machines run a Western one.
    ASSERT_EQ(GetACP(), 1252u);
#endif
    EXPECT_EQ(DecodeCodePageText("\x80"), "\u20AC");
    EXPECT_EQ(DecodeCodePageText("caf\xE9"), "caf\u00E9");
    EXPECT_EQ(DecodeCodePageText("\x9F\xFE"), "\u0178\u00FE");
    EXPECT_EQ(DecodeCodePageText("\xA0"), "\u00A0");
}

#ifndef _WIN32
TEST(DecodeCodePageText, UnassignedCodesKeepTheirControlMeaning) {
    EXPECT_EQ(DecodeCodePageText("\x81\x8D\x8F\x90\x9D"), "\u0081\u008D\u008F\u0090\u009D");
}
#endif

}  // namespace
