#pragma once

#include <optional>
#include <string>

#include "forms/form.h"

// The seam to the platform's open-file dialog: one implementation per platform beside this
// file (file_picker_win32, file_picker_qt); the tests hand in their own.

// What the open-file dialog is run with. Texts are UTF-8.
struct OpenFileRequest {
    const forms::Form* owner = nullptr;
    // Pairs of description and pattern, each element followed by a zero character and the
    // whole by one more, as the Windows dialog takes them.
    std::string filter;
    std::string initialFolder;
    std::string title;
};

struct OpenFileChoice {
    std::string path;       // as the dialog returned it
    std::string fileTitle;  // the file's name without its folder
};

// The platform's modal open-file dialog.
class FilePicker {
public:
    virtual ~FilePicker() = default;
    // The user's choice; nothing when they cancelled or the dialog failed.
    virtual std::optional<OpenFileChoice> Pick(const OpenFileRequest& request) = 0;
    // Whether a blank at an end of a chosen path is part of the file's name. On Windows it is
    // not: the system drops a name's trailing blanks, and a full path begins with its drive. A
    // Linux name is its bytes, blanks and all: "trail.Bin " is another file than "trail.Bin".
    virtual bool BlanksBelongToNames() const = 0;
};
