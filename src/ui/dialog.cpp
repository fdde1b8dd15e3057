#include "ui/dialog.h"

#include "common/folder_path.h"
#include "settings/setting_names.h"

using namespace std::string_literals;

std::string DefaultFileFilter() { return "Firmware (*.Bin)\0*.Bin\0All Files (*.*)\0*.*\0\0"s; }

std::string FolderToOpenIn(const std::string& remembered) {
    if (remembered.empty() || IsFolder(remembered)) return remembered;
    return FolderOf(remembered);
}

namespace {

std::string TrimBlanks(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// What a confirmed choice leaves behind, however it was made.
void Remember(SettingsStore& settings, const OpenFileChoice& choice, std::string& fileTitle) {
    using namespace setting_names;
    settings.SaveSetting(kApplicationTitle, kPath, kOpenFile, choice.path);
    fileTitle = choice.fileTitle;
}

}  // namespace

std::string ShowOpenFileDialog(FilePicker& picker, SettingsStore& settings,
                               const std::string& defaultFolder, const forms::Form& owner,
                               const std::string& filter, std::string& fileTitle) {
    using namespace setting_names;
    const std::string remembered =
        settings.GetSetting(kApplicationTitle, kPath, kOpenFile, defaultFolder);

    OpenFileRequest request;
    request.owner = &owner;
    request.filter = filter.empty() ? DefaultFileFilter() : filter;
    request.initialFolder = FolderToOpenIn(remembered);
    request.title = "Open File";

    const std::optional<OpenFileChoice> choice = picker.Pick(request);
    if (!choice) return {};

    Remember(settings, *choice, fileTitle);
    return TrimBlanks(choice->path);
}

std::string TakeDroppedFile(SettingsStore& settings, const std::string& path,
                            std::string& fileTitle) {
    Remember(settings, {path, FileNameOf(path)}, fileTitle);
    return path;
}
