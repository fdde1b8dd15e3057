#pragma once

#include <windows.h>
// After windows.h, whose types it uses.
#include <oleacc.h>

#include <string>
#include <vector>

// What a screen reader reads of a window through MSAA: oleacc's AccessibleObjectFromWindow,
// the object the window answers WM_GETOBJECT with, and its simple children by child id.
class AccessibleProbe {
public:
    // The client area's object; none when the window gives none.
    explicit AccessibleProbe(HWND window);
    AccessibleProbe(const AccessibleProbe&) = delete;
    AccessibleProbe& operator=(const AccessibleProbe&) = delete;
    ~AccessibleProbe();

    bool Found() const { return object_ != nullptr; }

    // The children's ids, as AccessibleChildren lists them; each must be a simple element.
    std::vector<long> Children() const;

    // The object's own texts with CHILDID_SELF, a child's with its id. A text the object does
    // not have reads as empty.
    std::wstring Name(long child = CHILDID_SELF) const;
    std::wstring Value(long child = CHILDID_SELF) const;
    std::wstring Description(long child = CHILDID_SELF) const;
    std::wstring DefaultAction(long child = CHILDID_SELF) const;
    long Role(long child = CHILDID_SELF) const;
    long State(long child = CHILDID_SELF) const;
    // On the screen.
    RECT Location(long child = CHILDID_SELF) const;
    // The child at a screen point; CHILDID_SELF for the object itself, -1 for nothing.
    long HitTest(POINT at) const;

    HRESULT DoDefaultAction(long child) const;
    // What the object answers for its name once its window is gone.
    HRESULT NameResult() const;

private:
    IAccessible* object_ = nullptr;
};
