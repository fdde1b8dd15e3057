#include "forms/label_drawing_win32.h"

#include <algorithm>
#include <vector>

#include "common/scoped_handles_win32.h"
#include "forms/label_lines.h"

namespace forms {

namespace {

// Draws `line` with its baseline's left end at `at`, in the DC's font (`font`), condensed as
// little as it takes to end within `room` pixels: the widest narrower cut that fits.
void DrawLine(HDC dc, HFONT font, POINT at, const std::wstring& line, int room) {
    const int length = static_cast<int>(line.size());
    SIZE extent{};
    GetTextExtentPoint32W(dc, line.c_str(), length, &extent);
    if (extent.cx <= room) {
        TextOutW(dc, at.x, at.y, line.c_str(), length);
        return;
    }
    LOGFONTW face{};
    GetObjectW(font, sizeof face, &face);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    // Character widths scale with the font's average width: start from the proportion
    // that would fit and narrow on until the measured line does.
    face.lfWidth = std::max(1L, metrics.tmAveCharWidth * room / extent.cx);
    for (;;) {
        const win32::Font condensed(CreateFontIndirectW(&face));
        const win32::Selection selected(dc, condensed.Get());
        GetTextExtentPoint32W(dc, line.c_str(), length, &extent);
        if (extent.cx <= room || face.lfWidth <= 1) {
            TextOutW(dc, at.x, at.y, line.c_str(), length);
            return;
        }
        --face.lfWidth;
    }
}

}  // namespace

SIZE MeasureLabelText(HDC dc, const LabelText& style, const std::wstring& text) {
    const win32::Selection selected(dc, style.font);
    const std::vector<std::wstring> lines = LabelLines(text);
    LONG width = 0;
    for (const std::wstring& line : lines) {
        SIZE size{};
        GetTextExtentPoint32W(dc, line.c_str(), static_cast<int>(line.size()), &size);
        // A longer line is drawn condensed to the room there is.
        width = std::max(width, std::min<LONG>(size.cx, style.room));
    }
    return {width, static_cast<LONG>(lines.size()) * style.linePitch};
}

void DrawLabelText(HDC dc, const LabelText& style, POINT topLeft, const std::wstring& text) {
    const win32::Selection selected(dc, style.font);
    const int previousMode = SetBkMode(dc, TRANSPARENT);
    const COLORREF previousColour = SetTextColor(dc, RGB(0, 0, 0));
    const UINT previousAlign = SetTextAlign(dc, TA_LEFT | TA_BASELINE);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    // The baseline splits the pitch as the font splits its cell between ascent and descent,
    // so that no descender falls off the bottom of a one-line label.
    int baseline = topLeft.y + MulDiv(style.linePitch, metrics.tmAscent,
                                      std::max(1L, metrics.tmAscent + metrics.tmDescent));
    for (const std::wstring& line : LabelLines(text)) {
        DrawLine(dc, style.font, {topLeft.x, baseline}, line, style.room);
        baseline += style.linePitch;
    }
    SetTextAlign(dc, previousAlign);
    SetTextColor(dc, previousColour);
    SetBkMode(dc, previousMode);
}

}  // namespace forms
