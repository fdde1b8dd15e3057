#pragma once

#include <string>

#include "forms/form.h"
#include "settings/settings_store.h"
#include "ui/file_picker.h"

// Module Dialog: picking the image file in the system's open-file dialog.

// "Firmware (*.Bin)" and "All Files (*.*)", in the zero-separated form of OpenFileRequest::filter.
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
