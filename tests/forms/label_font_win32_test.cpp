// The label font as the Win32 backend makes it for the main window's labels: asked of the real
// form's report label, compared with what the layout asks for, and asked what it can draw.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <optional>
#include <string>

#include "common/scoped_handles_win32.h"
#include "common/wide_text_win32.h"
#include "forms/form_win32.h"
#include "forms/screen_units.h"
#include "forms/toolkit_win32.h"
#include "inspection/field_display.h"
#include "ui/main_form.h"

namespace {

struct NoEvents final : forms::FormEvents {
    void OnLoad() override {}
    void OnUnload() override {}
    void OnClick(int) override {}
    void OnMouseDown(int, forms::MouseButton) override {}
};

class LabelFontWin32 : public testing::Test {
protected:
    void SetUp() override {
        form = toolkit.CreateForm(layout, events);
        ASSERT_TRUE(form);
        const HWND report = GetDlgItem(forms::WindowHandle(*form), main_form::kInfo);
        ASSERT_NE(report, nullptr);
        font = reinterpret_cast<HFONT>(SendMessageW(report, WM_GETFONT, 0, 0));
        ASSERT_NE(font, nullptr) << "the report label carries no font";
        ASSERT_EQ(GetObjectW(font, sizeof logFont, &logFont), static_cast<int>(sizeof logFont));
        dc.Reset(CreateCompatibleDC(nullptr));
        selected.emplace(dc.Get(), font);
    }

    LONG Width(const std::wstring& text) {
        SIZE size{};
        GetTextExtentPoint32W(dc.Get(), text.c_str(), static_cast<int>(text.size()), &size);
        return size.cx;
    }

    const forms::FormLayout layout = main_form::Layout();
    forms::Win32Toolkit toolkit{GetModuleHandleW(nullptr)};
    NoEvents events;
    std::unique_ptr<forms::Form> form;
    HFONT font = nullptr;  // the form's own, freed with it
    LOGFONTW logFont{};
    win32::MemoryDc dc;
    std::optional<win32::Selection> selected;  // goes before the DC it is made in
};

// What is asked for, whatever face the system then substitutes: the layout's face, its size
// as an em at the picture's scale (a negative height is the em, a positive one the cell),
// upright and regular.
TEST_F(LabelFontWin32, IsTheFaceAndSizeTheLayoutNamesUprightAndRegular) {
    EXPECT_EQ(WideToUtf8(logFont.lfFaceName), layout.labelFont.face);
    ASSERT_LT(logFont.lfHeight, 0) << "a cell height, not an em";
    EXPECT_DOUBLE_EQ(
        -logFont.lfHeight * static_cast<double>(forms::kPointsPerInch) / forms::kPictureDotsPerInch,
        layout.labelFont.points);
    EXPECT_EQ(logFont.lfWeight, FW_NORMAL);
    EXPECT_FALSE(logFont.lfItalic);
    EXPECT_FALSE(logFont.lfUnderline);
    EXPECT_FALSE(logFont.lfStrikeOut);
}

TEST_F(LabelFontWin32, DrawsTheControlBytePlaceholderAtOneCharactersWidth) {
    const std::wstring placeholder = Utf8ToWide(std::string(kControlBytePlaceholder));
    ASSERT_EQ(placeholder.size(), 1u);
    WORD glyph = 0;
    ASSERT_EQ(
        GetGlyphIndicesW(dc.Get(), placeholder.c_str(), 1, &glyph, GGI_MARK_NONEXISTING_GLYPHS),
        1u);
    EXPECT_NE(glyph, 0xFFFF) << "the label font has no glyph for the placeholder";
    EXPECT_EQ(Width(placeholder), Width(L"A"));
    EXPECT_EQ(Width(L"MAIN" + placeholder + placeholder + L"B"), Width(L"MAIN__B"));
}

}  // namespace
