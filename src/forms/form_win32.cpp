#include "forms/form_win32.h"

#include <windowsx.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/wide_text_win32.h"
#include "forms/dropped_files_win32.h"
#include "forms/label_drawing_win32.h"
#include "forms/packed_picture.h"
#include "forms/screen_units.h"
#include "forms/toolkit_win32.h"
#include "resource_ids.h"

namespace forms {

namespace {

constexpr wchar_t kClassName[] = L"VelmoraForm";

// Rows of the 8-bit picture drawn at once: the system turns what it draws into the screen's
// 32 bits through a copy of it, which should stay small.
constexpr LONG kPictureBand = 16;

int PictureResource(Picture picture) {
    switch (picture) {
        case Picture::MainBackground:
            return IDB_MAIN_BACKGROUND;
        case Picture::AboutBackground:
            return IDB_ABOUT_BACKGROUND;
    }
    return 0;
}

std::wstring WindowText(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// A bitmap resource as the executable holds it: its header and colour table, then its bits.
// Valid as long as the module is loaded.
const BITMAPINFO* PackedBitmap(HINSTANCE instance, int id) {
    const HRSRC found = FindResourceW(instance, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(2));
    const HGLOBAL loaded = found ? LoadResource(instance, found) : nullptr;
    return loaded ? static_cast<const BITMAPINFO*>(LockResource(loaded)) : nullptr;
}

// The picture `id` as an 8-bit bitmap with its own colours. The executable holds the pictures
// run-length compressed; LoadImage would expand one into a bitmap of the screen's 32 bits, and
// the system's own decoding of the runs builds a region of every run besides: together half a
// MiB of the window's memory at its peak, for a picture that takes 110 KB decoded here.
HBITMAP LoadPicture(HINSTANCE instance, int id) {
    const BITMAPINFO* packed = PackedBitmap(instance, id);
    if (!packed) return nullptr;
    const BITMAPINFOHEADER& header = packed->bmiHeader;
    if (header.biBitCount != 8 || header.biHeight <= 0 ||
        (header.biCompression != BI_RLE8 && header.biCompression != BI_RGB))
        return nullptr;
    const DWORD colours = header.biClrUsed != 0 ? header.biClrUsed : 256;
    const std::size_t infoSize = header.biSize + colours * sizeof(RGBQUAD);
    std::vector<BYTE> info(infoSize);
    std::memcpy(info.data(), packed, infoSize);
    auto& plain = *reinterpret_cast<BITMAPINFO*>(info.data());
    plain.bmiHeader.biCompression = BI_RGB;
    plain.bmiHeader.biSizeImage = 0;
    void* bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(nullptr, &plain, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap) return nullptr;
    const auto* source = reinterpret_cast<const std::uint8_t*>(packed) + infoSize;
    const std::size_t stride = (static_cast<std::size_t>(header.biWidth) + 3) & ~std::size_t{3};
    const std::size_t size = stride * static_cast<std::size_t>(header.biHeight);
    if (header.biCompression == BI_RGB) {
        std::memcpy(bits, source, size);
    } else {
        DecodeRunLength8({source, header.biSizeImage}, header.biWidth, header.biHeight,
                         static_cast<std::uint8_t*>(bits), stride);
    }
    return bitmap;
}

// A rectangle of `window`'s client area in its parent's client coordinates.
RECT RectInParent(HWND window) {
    RECT rect;
    GetWindowRect(window, &rect);
    MapWindowPoints(HWND_DESKTOP, GetParent(window), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

}  // namespace

void Win32Form::RegisterWindowClass(HINSTANCE instance) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kClassName;
    RegisterClassExW(&windowClass);
}

Win32Form::Win32Form(Win32Toolkit& toolkit, const FormLayout& layout, FormEvents& events)
    : toolkit_(toolkit), events_(events), screen_(toolkit.Screen()), accessible_(layout) {
    const HINSTANCE instance = toolkit.Instance();

    // The pictures are stored run-length compressed.
    background_.Reset(LoadPicture(instance, PictureResource(layout.background)));
    if (background_) {
        BITMAP bitmap{};
        GetObjectW(background_.Get(), sizeof bitmap, &bitmap);
        backgroundSize_ = {bitmap.bmWidth, bitmap.bmHeight};
        // Where the window reaches past its picture it continues the picture's bottom edge.
        const win32::WindowDc screen(nullptr);
        const win32::MemoryDc memory(CreateCompatibleDC(screen.Get()));
        const win32::Selection picture(memory.Get(), background_.Get());
        fill_ = GetPixel(memory.Get(), 0, bitmap.bmHeight - 1);
    }

    // The font's size is its em in pixels, and lines follow each other at that pitch, the
    // line height of Lucida Console; a substitute font with more leading then still puts
    // every line where the picture expects it. Points are taken at the picture's scale.
    linePitch_ = PointsToPixels(layout.labelFont.points, kPictureDotsPerInch);
    font_.Reset(CreateFontW(-linePitch_, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                            OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                            FIXED_PITCH | FF_MODERN, Utf8ToWide(layout.labelFont.face).c_str()));

    // WS_POPUP: no frame, title bar or system menu. Owned by the hidden window: no taskbar
    // button, yet in Alt+Tab (a tool window would be in neither).
    CreateWindowExW(0, kClassName, Utf8ToWide(layout.caption).c_str(), WS_POPUP | WS_CLIPCHILDREN,
                    CW_USEDEFAULT, CW_USEDEFAULT, ToLayoutPixels(layout.clientWidth),
                    ToLayoutPixels(layout.clientHeight), toolkit.Owner(), nullptr, instance, this);
    if (!window_) return;
    toolkit_.WindowCreated();
    accessibleClient_ =
        std::make_unique<AccessibleClient>(window_, static_cast<AccessibleClientHost&>(*this));

    showsApplicationIcon_ = layout.applicationIcon;

    for (const ImageArea& area : layout.areas)
        areas_.push_back({area.id, ToLayoutPixels(area.bounds), area.pointer});
    // A drop on a label reaches the form: the system hands it to the nearest window that
    // accepts files. The style is what DragAcceptFiles sets; set here, it costs the program
    // no shell library at start.
    if (layout.acceptsDroppedFiles)
        SetWindowLongW(window_, GWL_EXSTYLE,
                       GetWindowLongW(window_, GWL_EXSTYLE) | WS_EX_ACCEPTFILES);

    clientWidth_ = ToLayoutPixels(layout.clientWidth);
    for (const Label& label : layout.labels) {
        const RECT bounds = ToLayoutPixels(label.bounds);
        const HWND labelWindow = CreateWindowExW(
            0, L"STATIC", Utf8ToWide(label.text).c_str(), WS_CHILD | WS_VISIBLE | SS_OWNERDRAW,
            bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top,
            window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(label.id)), instance, nullptr);
        // The label carries the font it is drawn in, so that whoever asks it learns the face.
        SendMessageW(labelWindow, WM_SETFONT, reinterpret_cast<WPARAM>(font_.Get()), FALSE);
        labels_.push_back({label.id, label.fit, labelWindow,
                           label.lineEnd > 0 ? ToLayoutPixels(label.lineEnd) : clientWidth_});
    }
}

Win32Form::~Win32Form() {
    if (window_) {
        // Gone without its unload: no handler may run on a half-destroyed form.
        const HWND window = window_;
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        window_ = nullptr;
        DestroyWindow(window);
        toolkit_.WindowDestroyed();
    }
    // The font, the picture and the icons go after the window that used them.
}

void Win32Form::Load() {
    if (!window_ || loaded_) return;
    loaded_ = true;
    events_.OnLoad();
}

void Win32Form::Show() {
    if (!window_) return;
    shownAt_ = GetTickCount();
    ShowWindow(window_, SW_SHOWNORMAL);
    UpdateWindow(window_);
    // The icon is handed over once the picture is on the screen: turning ten images into the
    // window's icon costs the start a tenth of its time under Wine, and a window without a
    // title bar or taskbar button shows its icon nowhere before then.
    if (showsApplicationIcon_) PostMessageW(window_, kSetApplicationIcon, 0, 0);
}

void Win32Form::OnSetApplicationIcon() {
    if (bigIcon_) return;
    const HINSTANCE instance = toolkit_.Instance();
    bigIcon_.Reset(static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_APPLICATION_ICON),
                                                 IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                                                 GetSystemMetrics(SM_CYICON), 0)));
    smallIcon_.Reset(static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_APPLICATION_ICON),
                                                   IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                   GetSystemMetrics(SM_CYSMICON), 0)));
    SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon_.Get()));
    SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_.Get()));
}

void Win32Form::Unload() {
    if (!IsLoaded() || unloading_) return;
    unloading_ = true;
    events_.OnUnload();
    loaded_ = false;
    if (window_) DestroyWindow(window_);
}

bool Win32Form::IsLoaded() const { return window_ && loaded_; }

void Win32Form::SetLabelText(int label, const std::string& text) {
    const LabelWindow* found = window_ ? FindLabel(label) : nullptr;
    if (!found) return;
    const std::wstring wide = Utf8ToWide(text);
    SetWindowTextW(found->window, wide.c_str());
    if (found->fit == LabelFit::AutoSize) {
        const RECT before = RectInParent(found->window);
        const SIZE size = MeasureText(*found, wide);
        SetWindowPos(found->window, nullptr, 0, 0, size.cx, size.cy,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        // The picture shows again where a shrinking label was.
        InvalidateRect(window_, &before, FALSE);
    }
    InvalidateRect(found->window, nullptr, FALSE);
    for (std::size_t child : accessible_.SetLabelText(label, text))
        accessibleClient_->NameChanged(child);
}

// Positions on the screen keep the screen's twips per pixel, so that a stored position means
// the same place as it did before.
TwipsRect Win32Form::Bounds() const {
    if (!window_) return {};
    RECT rect;
    GetWindowRect(window_, &rect);
    return {PixelsToTwips(rect.left, screen_.twipsPerPixelX),
            PixelsToTwips(rect.top, screen_.twipsPerPixelY),
            PixelsToTwips(rect.right - rect.left, screen_.twipsPerPixelX),
            PixelsToTwips(rect.bottom - rect.top, screen_.twipsPerPixelY)};
}

void Win32Form::MoveTo(TwipsPoint topLeft) {
    if (!window_) return;
    SetWindowPos(window_, nullptr, TwipsToPixels(topLeft.x, screen_.twipsPerPixelX),
                 TwipsToPixels(topLeft.y, screen_.twipsPerPixelY), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT CALLBACK Win32Form::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* form =
            static_cast<Win32Form*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        form->window_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    }
    auto* form = reinterpret_cast<Win32Form*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!form) return DefWindowProcW(window, message, wParam, lParam);
    return form->HandleMessage(message, wParam, lParam);
}

LRESULT Win32Form::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (message) {
        case WM_PAINT:
            OnPaint();
            return 0;
        case WM_ERASEBKGND:
            return 1;  // WM_PAINT covers every pixel
        case WM_SETCURSOR:
            if (LOWORD(lParam) == HTCLIENT && OnSetCursor()) return TRUE;
            break;
        case WM_LBUTTONDOWN:
            OnButtonDown(at, MouseButton::Left);
            return 0;
        case WM_RBUTTONDOWN:
            OnButtonDown(at, MouseButton::Right);
            return 0;
        case WM_MBUTTONDOWN:
            OnButtonDown(at, MouseButton::Middle);
            return 0;
        case WM_LBUTTONUP:
            OnLeftButtonUp(at);
            return 0;
        case WM_CAPTURECHANGED:
            pressedArea_.reset();
            return 0;
        case kSetApplicationIcon:
            OnSetApplicationIcon();
            return 0;
        case WM_GETOBJECT:
            // A reader may ask while the window is still being created: the system answers.
            if (!accessibleClient_) break;
            if (const LRESULT object = accessibleClient_->OnGetObject(wParam, lParam))
                return object;
            break;
        case kPressArea:
            OnPressArea(static_cast<int>(wParam));
            return 0;
        case WM_DROPFILES:
            OnDropFiles(reinterpret_cast<HDROP>(wParam));
            return 0;
        case WM_DRAWITEM:
            OnDrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
            return TRUE;
        case WM_CLOSE:
            Unload();
            return 0;
        case WM_QUERYENDSESSION:
            return TRUE;
        case WM_ENDSESSION:
            if (wParam) Unload();
            return 0;
        case WM_DESTROY:
            OnDestroy();
            return 0;
        case WM_NCDESTROY: {
            const HWND window = window_;
            SetWindowLongPtrW(window, GWLP_USERDATA, 0);
            window_ = nullptr;
            return DefWindowProcW(window, message, wParam, lParam);
        }
        default:
            break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

void Win32Form::OnPaint() {
    const win32::PaintDc paint(window_);
    PaintBackground(paint.Get(), paint.Area(), {0, 0});
}

bool Win32Form::OnSetCursor() {
    POINT at;
    GetCursorPos(&at);
    ScreenToClient(window_, &at);
    const PixelArea* area = AreaAt(at);
    if (!area || area->pointer != Pointer::Hand || !toolkit_.HandPointer()) return false;
    SetCursor(toolkit_.HandPointer());
    return true;
}

void Win32Form::OnButtonDown(POINT at, MouseButton button) {
    const PixelArea* area = AreaAt(at);
    if (!area) return;
    const int id = area->id;
    if (button == MouseButton::Left) {
        pressedArea_ = id;
        POINT onScreen = at;
        ClientToScreen(window_, &onScreen);
        NotePress(onScreen, static_cast<DWORD>(GetMessageTime()), false);
        SetCapture(window_);
    }
    events_.OnMouseDown(id, button);
}

void Win32Form::OnLeftButtonUp(POINT at) {
    if (!pressedArea_) return;
    const int pressed = *pressedArea_;
    ReleaseCapture();
    pressedArea_.reset();
    const PixelArea* area = AreaAt(at);
    // A click is a press and a release on the same area.
    if (area && area->id == pressed) events_.OnClick(pressed);
}

void Win32Form::OnDropFiles(HDROP drop) {
    // The drop is released before the handler runs: it may wait in an error box for as long
    // as the user likes.
    const std::vector<std::string> paths = TakeDroppedFiles(drop);
    // A form disabled under a modal dialog or error box takes no drop, as it takes no click.
    if (!paths.empty() && IsLoaded() && IsWindowEnabled(window_)) events_.OnFilesDropped(paths);
}

void Win32Form::OnDrawItem(const DRAWITEMSTRUCT& item) {
    const RECT inParent = RectInParent(item.hwndItem);
    PaintBackground(item.hDC, item.rcItem, {inParent.left, inParent.top});
    const LabelWindow* label = FindLabel(static_cast<int>(item.CtlID));
    const int room = label ? LineRoom(*label) : item.rcItem.right - item.rcItem.left;
    DrawLabelText(item.hDC, {font_.Get(), linePitch_, room}, {item.rcItem.left, item.rcItem.top},
                  WindowText(item.hwndItem));
}

void Win32Form::OnDestroy() {
    loaded_ = false;
    if (accessibleClient_) accessibleClient_->Disconnect();
    toolkit_.WindowDestroyed();
}

std::optional<std::size_t> Win32Form::AccessibleChildAt(POINT inClient) const {
    return accessible_.ChildAt(
        {inClient.x * kPictureTwipsPerPixel, inClient.y * kPictureTwipsPerPixel});
}

void Win32Form::PressArea(int area) {
    // Later, not inside the screen reader's call: the command may run a modal dialog, and the
    // reader must have its answer first.
    if (window_) PostMessageW(window_, kPressArea, static_cast<WPARAM>(area), 0);
}

void Win32Form::OnPressArea(int area) {
    // A form disabled under a modal dialog or error box takes no press, as it takes no click.
    if (!IsLoaded() || !IsWindowEnabled(window_)) return;
    // Where a click on the button would have landed, in its middle.
    for (const PixelArea& pressed : areas_) {
        if (pressed.id != area) continue;
        POINT middle{(pressed.bounds.left + pressed.bounds.right) / 2,
                     (pressed.bounds.top + pressed.bounds.bottom) / 2};
        ClientToScreen(window_, &middle);
        NotePress(middle, GetTickCount(), true);
    }
    events_.OnClick(area);
}

void Win32Form::NotePress(POINT onScreen, DWORD time, bool byScreenReader) {
    pressPoint_ = onScreen;
    pressTime_ = time;
    pressByScreenReader_ = byScreenReader;
}

std::optional<Press> Win32Form::ClickPress() const {
    if (!pressPoint_) return std::nullopt;
    // The clock wraps after 49 days: the difference, as a signed span, does not. A press that
    // waited in the queue from before the form was shown counts as at once.
    const auto since = static_cast<LONG>(pressTime_ - shownAt_);
    return Press{{PixelsToTwips(pressPoint_->x, screen_.twipsPerPixelX),
                  PixelsToTwips(pressPoint_->y, screen_.twipsPerPixelY)},
                 std::chrono::milliseconds(since > 0 ? since : 0),
                 pressByScreenReader_};
}

const Win32Form::PixelArea* Win32Form::AreaAt(POINT at) const {
    for (const PixelArea& area : areas_)
        if (PtInRect(&area.bounds, at)) return &area;
    return nullptr;
}

const Win32Form::LabelWindow* Win32Form::FindLabel(int id) const {
    for (const LabelWindow& label : labels_)
        if (label.id == id) return &label;
    return nullptr;
}

void Win32Form::PaintBackground(HDC dc, const RECT& area, POINT origin) const {
    // The picture in the DC's coordinates; the DC's (0, 0) lies at `origin` of the form.
    const RECT picture{-origin.x, -origin.y, backgroundSize_.cx - origin.x,
                       backgroundSize_.cy - origin.y};
    RECT shown;
    if (background_ && IntersectRect(&shown, &area, &picture)) {
        const win32::MemoryDc memory(CreateCompatibleDC(dc));
        const win32::Selection selected(memory.Get(), background_.Get());
        for (LONG top = shown.top; top < shown.bottom; top += kPictureBand)
            BitBlt(dc, shown.left, top, shown.right - shown.left,
                   std::min(kPictureBand, shown.bottom - top), memory.Get(), shown.left + origin.x,
                   top + origin.y, SRCCOPY);
    }
    // What lies right of and below the picture.
    const win32::Brush brush(CreateSolidBrush(fill_));
    const RECT right{std::max(area.left, picture.right), area.top, area.right, area.bottom};
    const RECT below{area.left, std::max(area.top, picture.bottom),
                     std::min(area.right, picture.right), area.bottom};
    for (const RECT& strip : {right, below})
        if (strip.left < strip.right && strip.top < strip.bottom) FillRect(dc, &strip, brush.Get());
}

SIZE Win32Form::MeasureText(const LabelWindow& label, const std::wstring& text) const {
    const win32::WindowDc dc(window_);
    return MeasureLabelText(dc.Get(), {font_.Get(), linePitch_, LineRoom(label)}, text);
}

// Pixels from the label's left edge to where its lines must have ended.
int Win32Form::LineRoom(const LabelWindow& label) const {
    return std::max(1, label.lineEnd - static_cast<int>(RectInParent(label.window).left));
}

int Win32Form::ToLayoutPixels(int twips) { return TwipsToPixels(twips, kPictureTwipsPerPixel); }

RECT Win32Form::ToLayoutPixels(const TwipsRect& rect) {
    const int left = ToLayoutPixels(rect.left);
    const int top = ToLayoutPixels(rect.top);
    return {left, top, left + ToLayoutPixels(rect.width), top + ToLayoutPixels(rect.height)};
}

HWND WindowHandle(const Form& form) { return dynamic_cast<const Win32Form&>(form).Handle(); }

}  // namespace forms
