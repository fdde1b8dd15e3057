#include "ui/folder_listing.h"

#include <filesystem>
#include <memory>

std::vector<FolderEntry> ListFolder(const std::string& folder) {
    std::vector<FolderEntry> entries;
    ListFolderApart(folder, [&](FolderEntry entry) {
        entries.push_back(std::move(entry));
        return true;
    });
    return entries;
}

bool IsHiddenName(const std::string& name) { return !name.empty() && name.front() == '.'; }

std::string NormalPath(const std::string& path) {
    std::string normal = std::filesystem::path(path).lexically_normal().native();
    while (normal.size() > 1 && normal.back() == '/') normal.pop_back();
    return normal;
}

std::string JoinedPath(const std::string& folder, const std::string& name) {
    return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

std::string PathOfTypedName(const std::string& folder, const std::string& typed,
                            const std::string& home) {
    if (typed.empty()) return folder;
    if (typed.front() == '/') return typed;
    if (typed == "~") return home;
    if (typed.starts_with("~/")) return home + typed.substr(1);
    return JoinedPath(folder, typed);
}
