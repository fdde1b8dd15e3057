#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "cli/image_name.h"
#include "cli/image_paths.h"

namespace {

// Closes a folder on every way out of its search.
class Folder {
public:
    explicit Folder(const std::string& path) : folder_(opendir(path.c_str())) {}
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    ~Folder() {
        if (folder_ != nullptr) closedir(folder_);
    }
    DIR* Get() const { return folder_; }

private:
    DIR* folder_;
};

std::string Join(const std::string& folder, const char* name) {
    return folder.ends_with('/') ? folder + name : folder + '/' + name;
}

void Search(const std::string& folderPath, std::vector<ImagePath>& found) {
    const Folder folder(folderPath);
    if (folder.Get() == nullptr) {
        found.push_back({folderPath, std::strerror(errno)});
        return;
    }
    const int folderFd = dirfd(folder.Get());
    while (const dirent* entry = readdir(folder.Get())) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        // A link is looked at without following it first: links to folders are not entered.
        struct stat status {};
        if (fstatat(folderFd, name, &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISDIR(status.st_mode)) {
            Search(Join(folderPath, name), found);
            continue;
        }
        if (!HasImageName(name)) continue;
        // A link to a regular file is taken; to anything else it is not.
        if (S_ISLNK(status.st_mode) && fstatat(folderFd, name, &status, 0) != 0) continue;
        if (S_ISREG(status.st_mode)) found.push_back({Join(folderPath, name), {}});
    }
}

}  // namespace

std::vector<ImagePath> ExpandImagePath(const std::string& argument) {
    struct stat status {};
    if (stat(argument.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return {{argument, {}}};
    std::vector<ImagePath> found;
    Search(argument, found);
    SortByPath(found);
    return found;
}
