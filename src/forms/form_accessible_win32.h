#pragma once

#include <windows.h>
// After windows.h, whose types it uses.
#include <oleacc.h>

#include <cstddef>
#include <optional>

#include "forms/accessible_form.h"

namespace forms {

// What a form's window offers its accessible object.
class AccessibleClientHost {
public:
    virtual const AccessibleForm& Accessible() const = 0;
    // Where a rectangle of the form's client area lies in the client, in pixels.
    virtual RECT AccessiblePixels(const TwipsRect& rect) const = 0;
    // The child under a point of the client, in pixels.
    virtual std::optional<std::size_t> AccessibleChildAt(POINT inClient) const = 0;
    // A screen reader pressed the button on `area`: the same as a click there, and like a
    // click it must not run inside the screen reader's call.
    virtual void PressArea(int area) = 0;

protected:
    ~AccessibleClientHost() = default;
};

class ClientAccessible;

// The answer of a form's window to WM_GETOBJECT: an IAccessible of the client area whose
// children are the form's buttons and fields. oleacc, which hands the object to the asking
// reader, is loaded on the first request, so a start without a reader loads nothing more.
class AccessibleClient {
public:
    AccessibleClient(HWND window, AccessibleClientHost& host);
    AccessibleClient(const AccessibleClient&) = delete;
    AccessibleClient& operator=(const AccessibleClient&) = delete;
    ~AccessibleClient();

    // The answer to WM_GETOBJECT; 0 for any object but the client, for the system to answer.
    LRESULT OnGetObject(WPARAM flags, LPARAM objectId);

    // Tells readers that a child's name has changed.
    void NameChanged(std::size_t child) const;

    // The window is going: a reader that still holds the object gets nothing more from it.
    void Disconnect();

private:
    HWND window_;
    AccessibleClientHost& host_;
    HMODULE oleacc_ = nullptr;  // loaded on the first request, never freed
    HMODULE oleaut32_ = nullptr;
    decltype(&LresultFromObject) lresultFromObject_ = nullptr;
    ClientAccessible* object_ = nullptr;  // one reference, held until Disconnect
};

}  // namespace forms
