// The label font as the Win32 backend makes it (the face the windows name, 19 pixels to the
// em, a fixed pitch), asked what it can draw.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "common/wide_text_win32.h"
#include "inspection/field_display.h"
#include "ui/label_font.h"

namespace {

// Keeps the font selected in a memory device context for the length of a test, so that widths and
// glyph lookups are answered for this font.
class LabelFontWin32 : public testing::Test {
protected:
    void SetUp() override {
        // A negative height asks for an em of 19 pixels; a positive one would mean the whole cell,
        // internal leading included.
        font = CreateFontW(-19, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                           FIXED_PITCH | FF_MODERN, Utf8ToWide(LabelFont().face).c_str());
        ASSERT_NE(font, nullptr);
        dc = CreateCompatibleDC(nullptr);
        previous = SelectObject(dc, font);
    }
    void TearDown() override {
        // A font must not be deleted while a context has it selected, so the old one goes back
        // first.
        SelectObject(dc, previous);
        DeleteDC(dc);
        DeleteObject(font);
    }

    LONG Width(const std::wstring& text) {
        SIZE size{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
        return size.cx;
    }

    HFONT font = nullptr;
    HDC dc = nullptr;
    HGDIOBJ previous = nullptr;
};

TEST_F(LabelFontWin32, DrawsTheControlBytePlaceholderAtOneCharactersWidth) {
    const std::wstring placeholder = Utf8ToWide(std::string(kControlBytePlaceholder));
    ASSERT_EQ(placeholder.size(), 1u);
    WORD glyph = 0;
    // The flag makes a missing glyph come back as 0xFFFF instead of the font's default glyph.
    ASSERT_EQ(GetGlyphIndicesW(dc, placeholder.c_str(), 1, &glyph, GGI_MARK_NONEXISTING_GLYPHS),
              1u);
    EXPECT_NE(glyph, 0xFFFF) << "the label font has no glyph for the placeholder";
    EXPECT_EQ(Width(placeholder), Width(L"A"));
    // Seven characters on each side, so equal widths show that the placeholder keeps the columns
    // aligned in running text.
    EXPECT_EQ(Width(L"MAIN" + placeholder + placeholder + L"B"), Width(L"MAIN__B"));
}

}  // namespace
