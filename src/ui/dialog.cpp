#include "ui/dialog.h"

#include <filesystem>
#include <system_error>

#include "settings/setting_names.h"
#include "ui/utf8_path.h"

using namespace std::string_literals;

std::string DefaultFileFilter() { return "Firmware (*.Bin)\0*.Bin\0All Files (*.*)\0*.*\0\0"s; }

std::string FolderToOpenIn(const std::string& remembered) {
    const std::filesystem::path path = PathFromUtf8(remembered);
    std::error_code error;
    if (remembered.empty() || std::filesystem::is_directory(path, error)) return remembered;
    return Utf8FromPath(path.parent_path());
}

namespace {

std::string TrimBlanks(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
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

    settings.SaveSetting(kApplicationTitle, kPath, kOpenFile, choice->path);
    fileTitle = choice->fileTitle;
    return TrimBlanks(choice->path);
}
