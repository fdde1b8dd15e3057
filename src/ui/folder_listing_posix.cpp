/*
 * Reads a folder's entries through POSIX calls and does the open-file dialog's path arithmetic.
 * ListFolder asks the file system; the other functions work on text alone, so the paths given to
 * them need not exist and links in them are not followed. Names stay bytes throughout.
 */
#include "ui/folder_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

std::vector<FolderEntry> ListFolder(const std::string& folder) {
    std::vector<FolderEntry> entries;
    const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return entries;
    const auto closeListing = [](DIR* listing) { closedir(listing); };
    // From here the listing owns the descriptor and closedir closes both; only a failed fdopendir
    // leaves it to be closed by hand.
    const std::unique_ptr<DIR, decltype(closeListing)> listing(fdopendir(descriptor), closeListing);
    if (!listing) {
        close(descriptor);
        return entries;
    }
    while (const dirent* entry = readdir(listing.get())) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        FolderEntry listed{name};
        struct stat status {};
        // Relative to the folder already open: one lookup per entry, however deep the folder.
        if (fstatat(descriptor, entry->d_name, &status, 0) == 0 ||
            fstatat(descriptor, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0) {
            // For a link to nothing, the second lookup describes the link itself: a file with the
            // link's own size and date.
            listed.isFolder = S_ISDIR(status.st_mode);
            listed.size = listed.isFolder ? 0 : static_cast<std::uint64_t>(status.st_size);
            listed.modified = status.st_mtim.tv_sec;
        } else {
            // Neither lookup worked, so only the kind readdir reported is left; size and date stay
            // 0.
            listed.isFolder = entry->d_type == DT_DIR;
        }
        entries.push_back(std::move(listed));
    }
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
    // Keeps the slash: "~/x" with home "/home/u" gives "/home/u" + "/x".
    if (typed.starts_with("~/")) return home + typed.substr(1);
    return JoinedPath(folder, typed);
}
