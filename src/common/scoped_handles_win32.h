#pragma once

#include <windows.h>

#include <utility>

// What the Windows code makes and must give back (a kernel handle, a search, a registry key, a
// loaded library, memory the system allocated, a GDI object, a DC, a font selected into a DC)
// is held by one of these from the call that makes it, so that every way out of the scope,
// an early return too, gives it back, once. Each is moved, never copied. Get() lends the raw
// value; Receive() is for a call that makes the value through a pointer; Release() hands the
// value over to an owner that gives it back itself.
namespace win32 {

// The one shape of them all: `Kind` says what the raw value is, which value holds nothing,
// and how a value is given back.
template <typename Kind>
class Scoped {
public:
    using Value = typename Kind::Value;

    Scoped() = default;
    explicit Scoped(Value value) : value_(value) {}
    Scoped(Scoped&& other) noexcept : value_(other.Release()) {}
    Scoped& operator=(Scoped&& other) noexcept {
        Reset(other.Release());
        return *this;
    }
    Scoped(const Scoped&) = delete;
    Scoped& operator=(const Scoped&) = delete;
    ~Scoped() { Reset(); }

    explicit operator bool() const { return value_ != Kind::None(); }
    Value Get() const { return value_; }
    // Where a call puts the value it makes; whatever was held before is given back first.
    Value* Receive() {
        Reset();
        return &value_;
    }
    [[nodiscard]] Value Release() { return std::exchange(value_, Kind::None()); }
    void Reset(Value value = Kind::None()) {
        if (value_ != Kind::None()) Kind::GiveBack(value_);
        value_ = value;
    }

private:
    Value value_ = Kind::None();
};

// What holds nothing, and the call that gives a value back.
template <typename T, auto GiveBackBy>
struct NullForNone {
    using Value = T;
    static Value None() { return nullptr; }
    static void GiveBack(Value value) { GiveBackBy(value); }
};
template <auto GiveBackBy>
struct InvalidForNone {
    using Value = HANDLE;
    static Value None() { return INVALID_HANDLE_VALUE; }
    static void GiveBack(Value value) { GiveBackBy(value); }
};

// A kernel object: a process, a thread, an event.
using KernelHandle = Scoped<NullForNone<HANDLE, &CloseHandle>>;
// What CreateFileW or CreateNamedPipeW opens.
using FileHandle = Scoped<InvalidForNone<&CloseHandle>>;
// A search of FindFirstFileW.
using FindHandle = Scoped<InvalidForNone<&FindClose>>;
using RegistryKey = Scoped<NullForNone<HKEY, &RegCloseKey>>;
// A library of LoadLibraryW, unloaded when this goes.
using Library = Scoped<NullForNone<HMODULE, &FreeLibrary>>;
// Memory the system allocated with LocalAlloc for the caller (FormatMessageW's
// FORMAT_MESSAGE_ALLOCATE_BUFFER, a security descriptor made from text).
template <typename T>
using LocalMemory = Scoped<NullForNone<T*, &LocalFree>>;
// A GDI object of type T (a font, a brush, a bitmap). Give it back only once it is selected
// into no DC: a Selection made after it goes before it.
template <typename T>
using GdiObject = Scoped<NullForNone<T, &DeleteObject>>;
using Font = GdiObject<HFONT>;
using Brush = GdiObject<HBRUSH>;
using Bitmap = GdiObject<HBITMAP>;
// An icon or a cursor of LoadImageW, made for the caller (not LR_SHARED).
using Icon = Scoped<NullForNone<HICON, &DestroyIcon>>;
using Cursor = Scoped<NullForNone<HCURSOR, &DestroyCursor>>;
// A DC of CreateCompatibleDC.
using MemoryDc = Scoped<NullForNone<HDC, &DeleteDC>>;

// The DC of a window's client area (of the screen, for no window), from GetDC.
class WindowDc {
public:
    explicit WindowDc(HWND window) : window_(window), dc_(GetDC(window)) {}
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;
    ~WindowDc() {
        if (dc_) ReleaseDC(window_, dc_);
    }
    HDC Get() const { return dc_; }

private:
    HWND window_;
    HDC dc_;
};

// A WM_PAINT's DC, from BeginPaint to EndPaint.
class PaintDc {
public:
    explicit PaintDc(HWND window) : window_(window), dc_(BeginPaint(window, &paint_)) {}
    PaintDc(const PaintDc&) = delete;
    PaintDc& operator=(const PaintDc&) = delete;
    ~PaintDc() { EndPaint(window_, &paint_); }
    HDC Get() const { return dc_; }
    const RECT& Area() const { return paint_.rcPaint; }

private:
    HWND window_;
    PAINTSTRUCT paint_{};
    HDC dc_;
};

// A GDI object selected into a DC for as long as this lives; then the DC's earlier object of
// that type is selected again. Nothing changes when `object` is none.
class Selection {
public:
    Selection(HDC dc, HGDIOBJ object)
        : dc_(dc), previous_(object ? SelectObject(dc, object) : nullptr) {}
    Selection(const Selection&) = delete;
    Selection& operator=(const Selection&) = delete;
    ~Selection() {
        if (previous_) SelectObject(dc_, previous_);
    }

private:
    HDC dc_;
    HGDIOBJ previous_;
};

}  // namespace win32
