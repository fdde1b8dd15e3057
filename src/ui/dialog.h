#pragma once

#include <optional>
#include <string>

#include "forms/form.h"
#include "settings/settings_store.h"

// Module Dialog: picking the image file in the system's open-file dialog.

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
};

// "Firmware (*.Bin)" and "All Files (*.*)", in the zero-separated form above.
std::string DefaultFileFilter();

// The folder a dialog handed `remembered` opens in: the path itself when it is a folder,
// otherwise the folder that holds it.
std::string FolderToOpenIn(const std::string& remembered);

// Runs the dialog, modal to `owner`, in the folder remembered from last time (`defaultFolder`
// at first), with `filter` or, when it is empty, the default filter. Returns the chosen
// path with blanks trimmed from both ends and sets `fileTitle` to the file's bare name; stores
// the path as the place to start next time. A cancel, or any failure of the dialog, returns
// the empty text and changes neither `fileTitle` nor the stored place.
std::string ShowOpenFileDialog(FilePicker& picker, SettingsStore& settings,
                               const std::string& defaultFolder, const forms::Form& owner,
                               const std::string& filter, std::string& fileTitle);

// Takes a file dropped on the window as a confirmed choice in the dialog is taken: stores
// `path` as the place to start next time, sets `fileTitle` to the file's bare name and returns
// the path. The path is the file system's own, so no blanks are trimmed from it.
std::string TakeDroppedFile(SettingsStore& settings, const std::string& path,
                            std::string& fileTitle);
