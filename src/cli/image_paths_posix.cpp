#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <vector>

#include "cli/image_name.h"
#include "cli/image_paths.h"

// A folder open for listing and for opening its entries relative to it: its descriptor alone,
// no DIR, whose buffer of 32 KiB every folder waiting in the ring or listed ahead would hold.
class OpenFolder {
public:
    explicit OpenFolder(int fd) : fd_(fd) {}
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;
    ~OpenFolder() { close(fd_); }

    int Fd() const { return fd_; }

private:
    const int fd_;
};

namespace {

// The place of a file named directly: opened by its path.
const std::shared_ptr<const OpenFolder> kNamedDirectly;

// The system's word for a failure, except that running out of memory is thrown, so that the
// work can be tried again on fewer threads.
std::string Description(int error) {
    if (error == ENOMEM) throw std::bad_alloc();
    return std::strerror(error);
}

// Takes over the descriptor `fd` of a folder: null, with errno set, when it is none.
std::shared_ptr<const OpenFolder> TakeFolder(int fd) {
    if (fd < 0) return nullptr;
    try {
        return std::make_shared<const OpenFolder>(fd);
    } catch (const std::bad_alloc&) {
        close(fd);
        throw;
    }
}

bool InPathOrder(const WalkEntry& a, const WalkEntry& b) {
    return ComesFirstInPathOrder(a.name, a.kind == WalkEntry::Kind::Folder, b.name,
                                 b.kind == WalkEntry::Kind::Folder, '/');
}

// What the walk does with an entry, from the type the listing gives where it gives one and
// from a stat where it does not (unknown type) or cannot (a symbolic link: a link to a
// regular file is taken, a link to a folder is not entered). Entries to leave are not kept.
void Classify(int folder, const char* name, unsigned char type, std::vector<WalkEntry>& entries) {
    const auto keep = [&](WalkEntry::Kind kind) { entries.push_back({name, kind, {}}); };
    const auto unexamined = [&] {
        entries.push_back({name, WalkEntry::Kind::Unexamined, Description(errno)});
    };
    if (type == DT_DIR) return keep(WalkEntry::Kind::Folder);
    if (type == DT_REG) {
        if (HasImageName(name)) keep(WalkEntry::Kind::Image);
        return;
    }
    if (type != DT_UNKNOWN && type != DT_LNK) return;
    struct stat status {};
    if (type == DT_UNKNOWN) {
        if (fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) != 0) return unexamined();
        if (S_ISDIR(status.st_mode)) return keep(WalkEntry::Kind::Folder);
        if (S_ISREG(status.st_mode)) {
            if (HasImageName(name)) keep(WalkEntry::Kind::Image);
            return;
        }
        if (!S_ISLNK(status.st_mode)) return;
    }
    if (!HasImageName(name)) return;
    if (fstatat(folder, name, &status, 0) != 0) return unexamined();
    if (S_ISREG(status.st_mode)) keep(WalkEntry::Kind::Image);
}

// The folder's subfolders, images and unexaminable entries; false with errno set when it
// cannot be listed to its end. Read straight from the kernel into a buffer on the stack (what
// readdir does, through a DIR).
bool List(const OpenFolder& folder, std::vector<WalkEntry>& entries) {
    alignas(dirent64) char buffer[8192];
    for (;;) {
        const ssize_t got = getdents64(folder.Fd(), buffer, sizeof buffer);
        if (got == 0) return true;
        if (got < 0) return false;
        for (ssize_t at = 0; at < got;) {
            const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
            at += entry->d_reclen;
            const char* name = entry->d_name;
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
                continue;
            Classify(folder.Fd(), name, entry->d_type, entries);
        }
    }
}

}  // namespace

void ListWalkedFolder(const FolderPlace& place, FolderListing& listing) {
    listing.path = place.path;
    listing.folder.reset();
    listing.entries.clear();
    listing.failure.clear();
    // O_NOFOLLOW for an entry: a folder swapped for a link since it was listed is not entered.
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (place.nameAt > 0 ? O_NOFOLLOW : 0);
    const int fd = place.parent != nullptr
                       ? openat(place.parent->Fd(), place.path.c_str() + place.nameAt, flags)
                       : open(place.path.c_str(), flags);
    std::shared_ptr<const OpenFolder> folder = TakeFolder(fd);
    if (folder == nullptr || !List(*folder, listing.entries)) {
        listing.failure = Description(errno);
        listing.entries.clear();
        return;
    }
    std::sort(listing.entries.begin(), listing.entries.end(), InPathOrder);
    listing.folder = std::move(folder);
}

void AppendToPath(std::string& path, std::string_view name) {
    if (!path.ends_with('/')) path += '/';
    path += name;
}

std::optional<std::string> PathRefusal(const std::string& path) {
    if (path.size() >= PATH_MAX) return std::string(std::strerror(ENAMETOOLONG));
    return std::nullopt;
}

bool ReopenFolder(const std::string& path, std::shared_ptr<const OpenFolder>& folder,
                  std::string& failure) {
    folder = TakeFolder(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder != nullptr) return true;
    failure = Description(errno);
    return false;
}

ImageFile OpenImage(const ImagePlace& place) {
    if (place.folder == nullptr) return ImageFile(place.path);
    return ImageFile(place.folder->Fd(), place.path.c_str() + place.nameAt);
}

std::size_t DescriptorsToSpare() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
        limit.rlim_cur > std::numeric_limits<int>::max())
        return std::numeric_limits<std::size_t>::max();
    // Those open already (the standard streams, and whatever the parent left open) count
    // against the limit. One poll over every number below it tells them (POLLNVAL for each
    // that is not open), where the limit is low enough for the count to matter.
    const std::size_t most = static_cast<std::size_t>(limit.rlim_cur);
    constexpr std::size_t kCounted = 4096;
    if (most > kCounted) return most - 3;
    std::vector<pollfd> numbers(most);
    for (std::size_t fd = 0; fd < most; ++fd) numbers[fd] = {static_cast<int>(fd), 0, 0};
    if (poll(numbers.data(), numbers.size(), 0) < 0) return most - 3;
    const auto open = std::count_if(numbers.begin(), numbers.end(), [](const pollfd& number) {
        return number.revents != POLLNVAL;
    });
    return most - static_cast<std::size_t>(open);
}

bool VisitImagePaths(const std::string& argument, ImagePathVisitor& visitor,
                     std::size_t foldersKeptOpen) {
    struct stat status {};
    if (stat(argument.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
        return visitor.Image({argument, kNamedDirectly, 0});
    return WalkFolder(argument, visitor, foldersKeptOpen);
}
