#pragma once

#include <windows.h>
// After windows.h, whose types it uses.
#include <shellapi.h>

#include <memory>
#include <optional>
#include <vector>

#include "common/scoped_handles_win32.h"
#include "forms/accessible_form.h"
#include "forms/form.h"
#include "forms/form_accessible_win32.h"
#include "forms/toolkit.h"

namespace forms {

class Win32Toolkit;

// A form as a WS_POPUP window without frame or taskbar button, owned by the toolkit's hidden
// window: an owned window has no taskbar button, and one whose owner is hidden is still in
// Alt+Tab, where a keyboard user finds it again. The areas are hit-tested by the form itself; the
// labels are owner-drawn STATIC children, so their text stays readable to assistive technology and
// test drivers while the form paints them over its picture.
class Win32Form final : public Form, private AccessibleClientHost {
public:
    Win32Form(Win32Toolkit& toolkit, const FormLayout& layout, FormEvents& events);
    Win32Form(const Win32Form&) = delete;
    Win32Form& operator=(const Win32Form&) = delete;
    ~Win32Form() override;

    void Load() override;
    void Show() override;
    void Unload() override;
    bool IsLoaded() const override;
    void SetLabelText(int label, const std::string& text) override;
    void AnnounceTexts() override {}
    std::optional<Press> ClickPress() const override;
    TwipsRect Bounds() const override;
    void MoveTo(TwipsPoint topLeft) override;
    // Windows puts a window where it is asked, and moves it only at its user's or program's
    // word.
    std::optional<TwipsPoint> PlacedAt() const override { return std::nullopt; }

    HWND Handle() const { return window_; }

    // Registers the window class; once per program, before the first form.
    static void RegisterWindowClass(HINSTANCE instance);

private:
    // Posted to itself once shown: the window takes its icon after the first paint.
    static constexpr UINT kSetApplicationIcon = WM_APP + 1;
    // Posted to itself by a screen reader's press of a button; wParam: the area.
    static constexpr UINT kPressArea = WM_APP + 2;

    struct PixelArea {
        int id;
        RECT bounds;
        Pointer pointer;
    };
    struct LabelWindow {
        int id;
        LabelFit fit;
        HWND window;
        int lineEnd;  // form pixels: where each line must have ended
    };

    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

    void OnPaint();
    void OnSetApplicationIcon();
    bool OnSetCursor();
    void OnButtonDown(POINT at, MouseButton button);
    void OnLeftButtonUp(POINT at);
    void OnDropFiles(HDROP drop);
    void OnDrawItem(const DRAWITEMSTRUCT& item);
    void OnDestroy();

    // What the accessible client asks of the form.
    const AccessibleForm& Accessible() const override { return accessible_; }
    RECT AccessiblePixels(const TwipsRect& rect) const override { return ToLayoutPixels(rect); }
    std::optional<std::size_t> AccessibleChildAt(POINT inClient) const override;
    void PressArea(int area) override;
    void OnPressArea(int area);

    const PixelArea* AreaAt(POINT at) const;
    // A left press on the screen, in pixels, at `time` (the system's input clock).
    void NotePress(POINT onScreen, DWORD time, bool byScreenReader);
    const LabelWindow* FindLabel(int id) const;
    void PaintBackground(HDC dc, const RECT& area, POINT origin) const;
    SIZE MeasureText(const LabelWindow& label, const std::wstring& text) const;
    int LineRoom(const LabelWindow& label) const;
    // The skin's size, areas and labels: at the picture's scale.
    static int ToLayoutPixels(int twips);
    static RECT ToLayoutPixels(const TwipsRect& rect);

    Win32Toolkit& toolkit_;
    FormEvents& events_;
    ScreenMetrics screen_;
    HWND window_ = nullptr;
    win32::Bitmap background_;  // see LoadPicture
    SIZE backgroundSize_{};
    COLORREF fill_ = RGB(0, 0, 0);  // where the client reaches past the picture
    win32::Font font_;
    int linePitch_ = 0;    // pixels from one label line to the next
    int clientWidth_ = 0;  // pixels
    bool showsApplicationIcon_ = false;
    win32::Icon bigIcon_;
    win32::Icon smallIcon_;
    std::vector<PixelArea> areas_;
    std::vector<LabelWindow> labels_;
    std::optional<int> pressedArea_;   // the area a left press began on, until release
    std::optional<POINT> pressPoint_;  // the last left press on an area, on the screen
    DWORD pressTime_ = 0;
    bool pressByScreenReader_ = false;
    DWORD shownAt_ = 0;  // when the form was shown, on the same clock
    bool loaded_ = false;
    bool unloading_ = false;
    AccessibleForm accessible_;  // what a screen reader is told of the window
    std::unique_ptr<AccessibleClient> accessibleClient_;
};

// The window behind a form of this backend.
HWND WindowHandle(const Form& form);

}  // namespace forms
