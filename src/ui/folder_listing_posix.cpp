/*
 * Collects a folder's entries into one list and turns typed, relative or untidy folder texts into
 * paths. JoinedPath and PathOfTypedName work on the text alone, so what they return need not
 * exist.
 */
#include "ui/folder_listing.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "common/folder_path.h"

std::vector<FolderEntry> ListFolder(const std::string& folder) {
    std::vector<FolderEntry> entries;
    // Returning true each time lets the listing run to its end, so this call blocks for as long as
    // the listing process does.
    ListFolderApart(folder, [&](FolderEntry entry) {
        entries.push_back(std::move(entry));
        return true;
    });
    return entries;
}

bool IsHiddenName(const std::string& name) { return !name.empty() && name.front() == '.'; }

std::string NormalPath(const std::string& path) {
    // "/a/b/../" becomes "/a/" here and "/a" after the loop, which leaves a lone "/" whole.
    std::string normal = std::filesystem::path(path).lexically_normal().native();
    while (normal.size() > 1 && normal.back() == '/') normal.pop_back();
    return normal;
}

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home && *home == '/') return NormalPath(home);
    const passwd* user = getpwuid(getuid());
    return user && user->pw_dir ? NormalPath(user->pw_dir) : std::string("/");
}

std::string AbsoluteFolder(const std::string& initial, const std::string& home) {
    if (!IsFolder(initial)) return home;
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(initial, error);
    return error ? home : NormalPath(absolute.native());
}

std::string JoinedPath(const std::string& folder, const std::string& name) {
    return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

std::string PathOfTypedName(const std::string& folder, const std::string& typed,
                            const std::string& home) {
    if (typed.empty()) return folder;
    if (typed.front() == '/') return typed;
    if (typed == "~") return home;
    // Dropping only the "~" keeps the slash: "~/x" with home "/home/u" gives "/home/u/x". A name
    // such as "~bob" is taken as an entry of `folder`.
    if (typed.starts_with("~/")) return home + typed.substr(1);
    return JoinedPath(folder, typed);
}
