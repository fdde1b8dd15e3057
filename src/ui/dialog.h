#pragma once

#include <optional>
#include <string>

#include "forms/form.h"
#include "settings/settings_store.h"
#include "ui/file_picker.h"

// Module Dialog: picking the image file in the system's open-file dialog.

// "Firmware (*.Bin)" and "All Files (*.*)", in the zero-separated form of OpenFileRequest::filter.
std::string DefaultFileFilter();

// The folder a dialog handed `remembered` opens in: the path itself when it is a folder,
// otherwise the nearest folder above it that still exists; `fallback` when none does. A
// folder that is gone must not reach the dialog: it would open elsewhere, with the gone
// folder's name typed in its name box.
std::string FolderToOpenIn(const std::string& remembered, const std::string& fallback);

// Runs the dialog, modal to `owner`, in the folder remembered from last time (`defaultFolder`
// at first), with `filter` or, when it is empty, the default filter. Returns the choice, its
// path with blanks trimmed from both ends where blanks are no part of a name (Windows), exactly
// as chosen elsewhere, and stores the path as the dialog returned it as the place to start
// next time. A cancel, or any failure of the dialog, gives nothing and stores nothing.
std::optional<OpenFileChoice> ShowOpenFileDialog(FilePicker& picker, SettingsStore& settings,
                                                 const std::string& defaultFolder,
                                                 const forms::Form& owner,
                                                 const std::string& filter);

// Takes a file dropped on the window as a confirmed choice in the dialog is taken: stores
// `path` as the place to start next time and gives it with the file's bare name. The path is
// the file system's own, so no blanks are trimmed from it. An empty path is no choice.
std::optional<OpenFileChoice> TakeDroppedFile(SettingsStore& settings, const std::string& path);
