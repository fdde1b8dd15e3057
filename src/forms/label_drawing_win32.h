#pragma once

#include <windows.h>

#include <string>

namespace forms {

// How a label's text is drawn on Windows: black, on whatever the DC already holds, in `font`,
// one line per line break at a fixed pitch of `linePitch` pixels. A line wider than `room`
// pixels is drawn condensed, in a narrower cut of the same face, just enough to end there.
struct LabelText {
    HFONT font;
    int linePitch;
    int room;
};

// The box the text takes: its widest line (at most `room`) by its lines times the pitch.
SIZE MeasureLabelText(HDC dc, const LabelText& style, const std::wstring& text);

// Draws `text` with its first line's top at `topLeft`.
void DrawLabelText(HDC dc, const LabelText& style, POINT topLeft, const std::wstring& text);

}  // namespace forms
