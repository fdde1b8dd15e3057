#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "cli/image_name.h"
#include "cli/image_paths.h"

namespace {

// Folders this deep and deeper are closed while their subfolders are walked, and opened
// again by path afterwards, so that no depth runs out of descriptors.
constexpr std::size_t kFoldersKeptOpen = 16;

// The place of a file named directly: opened by its path.
const std::shared_ptr<const OpenFolder> kNamedDirectly;

}  // namespace

// A folder open for listing and for opening its entries relative to it.
class OpenFolder {
public:
    explicit OpenFolder(DIR* folder) : folder_(folder) {}
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;
    ~OpenFolder() { closedir(folder_); }

    DIR* Get() const { return folder_; }
    int Fd() const { return dirfd(folder_); }

private:
    DIR* const folder_;
};

namespace {

// One folder being walked. The images found in it keep it open while they wait to be read.
class Folder {
public:
    // Takes over the descriptor `fd` of a folder; false with errno set when it is none.
    bool Take(int fd) {
        Close();
        if (fd < 0) return false;
        DIR* folder = fdopendir(fd);
        if (folder == nullptr) {
            const int error = errno;
            close(fd);
            errno = error;
            return false;
        }
        open_ = std::make_shared<const OpenFolder>(folder);
        return true;
    }
    void Close() { open_.reset(); }
    bool IsOpen() const { return open_ != nullptr; }
    DIR* Get() const { return open_->Get(); }
    int Fd() const { return open_->Fd(); }
    const std::shared_ptr<const OpenFolder>& Shared() const { return open_; }

private:
    std::shared_ptr<const OpenFolder> open_;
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
            return visitor_.Image({path_, folder.Shared(), path_.size() - entry.name.size()});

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

ImageFile OpenImage(const ImagePlace& place) {
    if (place.folder == nullptr) return ImageFile(place.path);
    return ImageFile(place.folder->Fd(), place.path.c_str() + place.nameAt);
}

std::size_t ImagesThatMayWait() {
    // Kept for the standard streams, the walk's own folders and a little to spare.
    constexpr rlim_t kReserved = 3 + kFoldersKeptOpen + 13;
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return std::numeric_limits<std::size_t>::max();
    if (limit.rlim_cur <= kReserved) return 1;
    return static_cast<std::size_t>(limit.rlim_cur - kReserved);
}

bool VisitImagePaths(const std::string& argument, ImagePathVisitor& visitor) {
    struct stat status {};
    if (stat(argument.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
        return visitor.Image({argument, kNamedDirectly, 0});
    return Walk(visitor).Root(argument);
}
