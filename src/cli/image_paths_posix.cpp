#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "cli/image_name.h"
#include "cli/image_paths.h"

namespace {

// Folders this deep and deeper are closed while their subfolders are walked, and opened
// again by path afterwards, so that no depth runs out of descriptors.
constexpr std::size_t kFoldersKeptOpen = 16;

// One folder being walked, open for listing and for opening its entries relative to it.
class Folder {
public:
    Folder() = default;
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    ~Folder() { Close(); }

    // Takes over the descriptor `fd` of a folder; false with errno set when it is none.
    bool Take(int fd) {
        Close();
        if (fd < 0) return false;
        folder_ = fdopendir(fd);
        if (folder_ == nullptr) {
            const int error = errno;
            close(fd);
            errno = error;
            return false;
        }
        return true;
    }
    void Close() {
        if (folder_ != nullptr) closedir(folder_);
        folder_ = nullptr;
    }
    bool IsOpen() const { return folder_ != nullptr; }
    DIR* Get() const { return folder_; }
    int Fd() const { return dirfd(folder_); }

private:
    DIR* folder_ = nullptr;
};

struct Entry {
    enum class Kind : unsigned char { Folder, Image, Unexamined };
    std::string name;
    Kind kind;
    int error;  // for Unexamined: why
};

bool InPathOrder(const Entry& a, const Entry& b) {
    return ComesFirstInPathOrder(a.name, a.kind == Entry::Kind::Folder, b.name,
                                 b.kind == Entry::Kind::Folder, '/');
}

// What the walk does with an entry, from the type the listing gives where it gives one and
// from a stat where it does not (unknown type) or cannot (a symbolic link: a link to a
// regular file is taken, a link to a folder is not entered). Entries to leave are not kept.
void Classify(int folder, const char* name, unsigned char type, std::vector<Entry>& entries) {
    const auto keep = [&](Entry::Kind kind, int error = 0) {
        entries.push_back({name, kind, error});
    };
    if (type == DT_DIR) return keep(Entry::Kind::Folder);
    if (type == DT_REG) {
        if (HasImageName(name)) keep(Entry::Kind::Image);
        return;
    }
    if (type != DT_UNKNOWN && type != DT_LNK) return;
    struct stat status {};
    if (type == DT_UNKNOWN) {
        if (fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) != 0)
            return keep(Entry::Kind::Unexamined, errno);
        if (S_ISDIR(status.st_mode)) return keep(Entry::Kind::Folder);
        if (S_ISREG(status.st_mode)) {
            if (HasImageName(name)) keep(Entry::Kind::Image);
            return;
        }
        if (!S_ISLNK(status.st_mode)) return;
    }
    if (!HasImageName(name)) return;
    if (fstatat(folder, name, &status, 0) != 0) return keep(Entry::Kind::Unexamined, errno);
    if (S_ISREG(status.st_mode)) keep(Entry::Kind::Image);
}

// The folder's subfolders, images and unexaminable entries, in path order; false with errno
// set when it cannot be listed to its end.
bool List(const Folder& folder, std::vector<Entry>& entries) {
    for (;;) {
        errno = 0;
        const dirent* entry = readdir(folder.Get());
        if (entry == nullptr) break;
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
        Classify(folder.Fd(), name, entry->d_type, entries);
    }
    if (errno != 0) return false;
    std::sort(entries.begin(), entries.end(), InPathOrder);
    return true;
}

class Walk {
public:
    explicit Walk(ImagePathVisitor& visitor) : visitor_(visitor) {}

    bool Root(const std::string& argument) {
        path_ = argument;
        Folder folder;
        if (!folder.Take(open(argument.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)))
            return Fail(errno);
        return Search(folder, 0);
    }

private:
    // Walks the folder at path_, open as `folder`; path_ is as it was on return.
    bool Search(Folder& folder, std::size_t depth) {
        std::vector<Entry> entries;
        if (!List(folder, entries)) return Fail(errno);
        const std::size_t length = path_.size();
        const bool separated = path_.ends_with('/');
        for (const Entry& entry : entries) {
            path_.resize(length);
            // Closed while a subfolder was walked: opened again by its path. One that has
            // gone meanwhile is reported, and the walk goes on past it.
            if (!folder.IsOpen() &&
                !folder.Take(open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)))
                return Fail(errno);
            if (!separated) path_ += '/';
            path_ += entry.name;
            if (!Visit(folder, entry, depth)) return false;
        }
        path_.resize(length);
        return true;
    }

    bool Visit(Folder& folder, const Entry& entry, std::size_t depth) {
        if (entry.kind == Entry::Kind::Unexamined) return Fail(entry.error);
        // A path the system could not take again is not followed further, so that every path
        // reported can be opened as it is printed.
        if (path_.size() >= PATH_MAX) return Fail(ENAMETOOLONG);
        if (entry.kind == Entry::Kind::Image)
            return visitor_.Image(path_, ImageFile(folder.Fd(), entry.name.c_str()));

        Folder inner;
        // O_NOFOLLOW: a folder swapped for a link since it was listed is not entered.
        if (!inner.Take(openat(folder.Fd(), entry.name.c_str(),
                               O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)))
            return Fail(errno);
        if (depth + 1 >= kFoldersKeptOpen) folder.Close();
        return Search(inner, depth + 1);
    }

    bool Fail(int error) { return visitor_.Failure(path_, std::strerror(error)); }

    ImagePathVisitor& visitor_;
    std::string path_;
};

}  // namespace

bool VisitImagePaths(const std::string& argument, ImagePathVisitor& visitor) {
    struct stat status {};
    if (stat(argument.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
        return visitor.Image(argument, ImageFile(argument));
    return Walk(visitor).Root(argument);
}
