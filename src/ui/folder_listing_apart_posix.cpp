#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "ui/folder_listing.h"

// The child lists by getdents64 into a buffer on its stack and writes one record per entry:
// after a fork in a program with threads it may call only what is safe in a signal handler,
// which rules out readdir's allocations.

namespace {

// One entry as the child writes it, its name's bytes after it. One write of at most PIPE_BUF
// bytes, so a record never comes in pieces.
struct Record {
    std::uint32_t nameLength;
    std::uint8_t isFolder;
    std::uint8_t pad[3];
    std::uint64_t size;
    std::int64_t modified;
};

bool WriteAll(int out, const char* bytes, std::size_t count) {
    while (count > 0) {
        const ssize_t written = write(out, bytes, count);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
    return true;
}

// In the child: one pass over the folder, writing the entries `followed` chooses (the links
// and entries of no known type, or the others).
bool ListPass(int folder, int out, bool followed) {
    if (lseek(folder, 0, SEEK_SET) < 0) return false;
    alignas(8) char buffer[8192];
    for (;;) {
        const ssize_t got = getdents64(folder, buffer, sizeof buffer);
        if (got <= 0) return got == 0;
        for (ssize_t at = 0; at < got;) {
            // getdents64 fills the buffer with the kernel's records, laid out as dirent64.
            const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
            at += entry->d_reclen;
            const char* name = entry->d_name;
            if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
            const bool isLink = entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN;
            if (isLink != followed) continue;
            Record record{};
            record.nameLength = static_cast<std::uint32_t>(std::strlen(name));
            struct stat status {};
            if (fstatat(folder, name, &status, 0) == 0 ||
                fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) == 0) {
                record.isFolder = S_ISDIR(status.st_mode);
                record.size = record.isFolder ? 0 : static_cast<std::uint64_t>(status.st_size);
                record.modified = status.st_mtim.tv_sec;
            } else {
                record.isFolder = entry->d_type == DT_DIR;
            }
            char whole[sizeof(Record) + 256];
            std::memcpy(whole, &record, sizeof record);
            std::memcpy(whole + sizeof record, name, record.nameLength);
            if (!WriteAll(out, whole, sizeof record + record.nameLength)) return false;
        }
    }
}

[[noreturn]] void ListInChild(const char* folder, int out) {
    const int descriptor = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) _exit(1);
    const bool listed = ListPass(descriptor, out, false) && ListPass(descriptor, out, true);
    _exit(listed ? 0 : 1);
}

bool ReadAll(int in, char* bytes, std::size_t count) {
    while (count > 0) {
        const ssize_t got = read(in, bytes, count);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        bytes += got;
        count -= static_cast<std::size_t>(got);
    }
    return true;
}

}  // namespace

void ListFolderApart(const std::string& folder, const std::function<bool(FolderEntry)>& found,
                     const std::function<void(int)>& started, const std::function<void()>& ending) {
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) return;
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        ListInChild(folder.c_str(), pipeEnds[1]);
    }
    close(pipeEnds[1]);
    if (child < 0) {
        close(pipeEnds[0]);
        return;
    }
    if (started) started(child);
    Record record{};
    char name[256];
    while (ReadAll(pipeEnds[0], reinterpret_cast<char*>(&record), sizeof record) &&
           record.nameLength < sizeof name && ReadAll(pipeEnds[0], name, record.nameLength)) {
        FolderEntry entry{std::string(name, record.nameLength), record.isFolder != 0, record.size,
                          record.modified};
        if (!found(std::move(entry))) {
            kill(child, SIGKILL);
            break;
        }
    }
    close(pipeEnds[0]);
    if (ending) ending();
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
}
