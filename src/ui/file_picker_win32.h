#pragma once

#include <windows.h>
// After windows.h, whose types it uses.
#include <commdlg.h>

#include <cstddef>
#include <string>

#include "common/scoped_handles_win32.h"
#include "forms/toolkit.h"
#include "ui/file_picker.h"

// Room, in characters with the terminator, that each name buffer gives the dialog: the
// longest path Windows has, far beyond MAX_PATH. (Wine's own dialog code fails on paths of
// about 300 characters whatever the buffer; that limit is Wine's, not this program's.)
inline constexpr std::size_t kOpenFileNameCapacity = 32768;

// The text of the error box shown when the dialog reports a path longer than its buffer.
inline constexpr const char* kPathTooLongText =
    "The path of the chosen file is too long to be opened.";

// The system's open-file dialog, through GetOpenFileNameW. A choice that does not fit the
// name buffers is not a cancel: it shows an error box through `toolkit`, then returns nothing.
//
// The dialog's library is loaded when the dialog first opens, and kept until the picker goes:
// it brings the shell's libraries with it, which nothing else in the program needs, so a start
// that never opens the dialog does not pay for them. A library that cannot be loaded counts as
// a failed dialog, which is a cancel.
class Win32FilePicker final : public FilePicker {
public:
    Win32FilePicker(HINSTANCE instance, forms::Toolkit& toolkit,
                    std::size_t nameCapacity = kOpenFileNameCapacity)
        : instance_(instance), toolkit_(toolkit), nameCapacity_(nameCapacity) {}
    Win32FilePicker(const Win32FilePicker&) = delete;
    Win32FilePicker& operator=(const Win32FilePicker&) = delete;

    std::optional<OpenFileChoice> Pick(const OpenFileRequest& request) override;
    bool BlanksBelongToNames() const override { return false; }

private:
    // The two calls of the dialog's library this picker makes.
    struct DialogLibrary {
        BOOL(WINAPI* getOpenFileName)(OPENFILENAMEW*) = nullptr;
        DWORD(WINAPI* extendedError)() = nullptr;
    };
    // Loads the library on first use; nothing when it or one of its calls cannot be had.
    const DialogLibrary* Library();

    HINSTANCE instance_;
    forms::Toolkit& toolkit_;
    std::size_t nameCapacity_;
    win32::Library module_;
    DialogLibrary library_;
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
// instance, filter index 0, both name buffers empty with room for `nameCapacity` characters
// (the terminator included), the initial folder and title, no flags. Everything else is zero.
OPENFILENAMEW MakeOpenFileRecord(const OpenFileRequest& request, HWND owner, HINSTANCE instance,
                                 OpenFileBuffers& buffers,
                                 std::size_t nameCapacity = kOpenFileNameCapacity);
