#pragma once

#include <windows.h>

#include "forms/toolkit.h"

namespace forms {

// The Win32 backend: forms are top-level popup windows of one class, registered once.
class Win32Toolkit final : public Toolkit {
public:
    explicit Win32Toolkit(HINSTANCE instance);
    Win32Toolkit(const Win32Toolkit&) = delete;
    Win32Toolkit& operator=(const Win32Toolkit&) = delete;
    ~Win32Toolkit() override;

    void EnableCommonControls() override;
    std::unique_ptr<Form> CreateForm(const FormLayout& layout, FormEvents& events) override;
    ScreenMetrics Screen() const override;
    DoubleClickRule DoubleClick() const override;
    std::vector<TwipsRect> Monitors() const override;
    bool PlacesWindows() const override { return true; }
    void ShowErrorBox(const Form* owner, const std::string& caption,
                      const std::string& text) override;
    void ProcessPendingEvents() override;
    std::string DefaultOpenFolder() const override;
    int Run() override;

    HINSTANCE Instance() const { return instance_; }
    // The hidden window that owns every form, made with the toolkit.
    HWND Owner() const { return owner_; }
    HCURSOR HandPointer() const { return handPointer_; }

    // Each form reports its window's birth and death; the last death ends the event loop.
    void WindowCreated() { ++liveWindows_; }
    void WindowDestroyed();

private:
    HINSTANCE instance_;
    HCURSOR handPointer_;
    HWND owner_ = nullptr;
    int liveWindows_ = 0;
};

}  // namespace forms
