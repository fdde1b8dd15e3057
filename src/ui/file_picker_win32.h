#pragma once

#include <windows.h>
// After windows.h, whose types it uses.
#include <commdlg.h>

#include <string>

#include "ui/dialog.h"

// The system's open-file dialog, through GetOpenFileNameW.
//
// The dialog's library is loaded when the dialog first opens, and kept until the picker goes:
// it brings the shell's libraries with it, which nothing else in the program needs, so a start
// that never opens the dialog does not pay for them. A library that cannot be loaded counts as
// a failed dialog, which is a cancel.
class Win32FilePicker final : public FilePicker {
public:
    explicit Win32FilePicker(HINSTANCE instance) : instance_(instance) {}
    ~Win32FilePicker() override;
    Win32FilePicker(const Win32FilePicker&) = delete;
    Win32FilePicker& operator=(const Win32FilePicker&) = delete;

    std::optional<OpenFileChoice> Pick(const OpenFileRequest& request) override;

private:
    using GetOpenFileNameFunction = BOOL(WINAPI*)(OPENFILENAMEW*);
    GetOpenFileNameFunction DialogFunction();

    HINSTANCE instance_;
    HMODULE dialogLibrary_ = nullptr;
    GetOpenFileNameFunction getOpenFileName_ = nullptr;
};

// The buffers the dialog record points at; they must live as long as the record is used.
struct OpenFileBuffers {
    std::wstring filter;
    std::wstring initialFolder;
    std::wstring title;
    std::wstring file;
    std::wstring fileTitle;
};

// Fills the dialog record for `request`: the 76-byte form of the structure, owner and
// instance, filter index 0, both name buffers 254 blanks with room for 255 characters, the
// initial folder and title, no flags. Everything else is zero.
OPENFILENAMEW MakeOpenFileRecord(const OpenFileRequest& request, HWND owner, HINSTANCE instance,
                                 OpenFileBuffers& buffers);
