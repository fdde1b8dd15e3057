#include "ui/dialog.h"

#include "common/folder_path.h"
#include "common/trim_blanks.h"
#include "settings/setting_names.h"

using namespace std::string_literals;

// The s suffix keeps the zeros inside the text; built from a plain literal, the string would end
// after "Firmware (*.Bin)".
std::string DefaultFileFilter() { return "Firmware (*.Bin)\0*.Bin\0All Files (*.*)\0*.*\0\0"s; }

std::string FolderToOpenIn(const std::string& remembered, const std::string& fallback) {
    // An empty path stays empty and does not become the fallback.
    if (remembered.empty()) return remembered;
    for (std::string folder = remembered; !folder.empty(); folder = FolderOf(folder)) {
        if (IsFolder(folder)) return folder;
        // A root that does not exist (a drive gone) is its own folder.
        if (FolderOf(folder) == folder) break;
    }
    return fallback;
}

namespace {

// What a confirmed choice leaves behind, however it was made.
void Remember(SettingsStore& settings, const OpenFileChoice& choice) {
    using namespace setting_names;
    settings.SaveSetting(kApplication, kPath, kOpenFile, choice.path);
}

}  // namespace

std::optional<OpenFileChoice> ShowOpenFileDialog(FilePicker& picker, SettingsStore& settings,
                                                 const std::string& defaultFolder,
                                                 const forms::Form& owner,
                                                 const std::string& filter) {
    using namespace setting_names;
    const std::string remembered =
        settings.GetSetting(kApplication, kPath, kOpenFile, defaultFolder);

    OpenFileRequest request;
    request.owner = &owner;
    request.filter = filter.empty() ? DefaultFileFilter() : filter;
    request.initialFolder = FolderToOpenIn(remembered, defaultFolder);
    request.title = "Open File";

    std::optional<OpenFileChoice> choice = picker.Pick(request);
    if (!choice) return std::nullopt;

    Remember(settings, *choice);
    if (!picker.BlanksBelongToNames()) choice->path = std::string(TrimBlanks(choice->path));
    return choice;
}

std::optional<OpenFileChoice> TakeDroppedFile(SettingsStore& settings, const std::string& path) {
    if (path.empty()) return std::nullopt;
    const OpenFileChoice choice{path, FileNameOf(path)};
    Remember(settings, choice);
    return choice;
}
