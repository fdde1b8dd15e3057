#pragma once

#include <windows.h>
// After windows.h, whose types it uses.
#include <commdlg.h>

#include <string>

#include "ui/dialog.h"

// The system's open-file dialog, through GetOpenFileNameW.
class Win32FilePicker final : public FilePicker {
public:
    explicit Win32FilePicker(HINSTANCE instance) : instance_(instance) {}
    std::optional<OpenFileChoice> Pick(const OpenFileRequest& request) override;

private:
    HINSTANCE instance_;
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
