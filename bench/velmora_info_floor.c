/* The floor of velmora-info's benchmark: the least any tool that reports the five field
 * windows of every image in a tree, in path order, must do, one call after another. A readdir
 * walk (the listing's entry type, a stat only where it gives none), each folder's entries
 * sorted, and for every regular file whose name ends in ".bin": open, fstat, the five preads,
 * close; then velmora-info's text report of it (floor_report.h), through a buffer as large as
 * velmora-info's.
 *
 * Usage: velmora_info_floor FOLDER...
 */
#define _GNU_SOURCE
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "floor_report.h"

static int first = 1;

struct Entry {
    char* name;
    int is_folder;
};

static int InPathOrder(const void* a, const void* b) {
    const struct Entry* x = a;
    const struct Entry* y = b;
    if (ComesFirst(x->name, x->is_folder, y->name, y->is_folder)) return -1;
    return ComesFirst(y->name, y->is_folder, x->name, x->is_folder);
}

static void Read(int folder, const char* name, const char* path) {
    const int fd = openat(folder, name, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat status;
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        unsigned char windows[kRows][kLongestWindow];
        int filled = 0;
        for (; filled < kRows; ++filled) {
            const size_t count = (size_t)(kWindows[filled].last - kWindows[filled].first + 1);
            if (pread(fd, windows[filled], count, kWindows[filled].first) != (ssize_t)count) break;
        }
        PrintReport(stdout, path, windows, filled, first);
        first = 0;
    }
    close(fd);
}

static void Walk(int fd, const char* path) {
    DIR* folder = fdopendir(fd);
    if (folder == NULL) {
        close(fd);
        return;
    }
    struct Entry* entries = NULL;
    size_t count = 0, capacity = 0;
    const struct dirent* entry;
    while ((entry = readdir(folder)) != NULL) {
        const char* name = entry->d_name;
        if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0) continue;
        unsigned char type = entry->d_type;
        if (type == DT_UNKNOWN) {
            struct stat status;
            if (fstatat(dirfd(folder), name, &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
            type = S_ISDIR(status.st_mode) ? DT_DIR : S_ISREG(status.st_mode) ? DT_REG : DT_LNK;
        }
        if (type != DT_DIR && !(type == DT_REG && IsImageName(name))) continue;
        if (count == capacity) {
            capacity = capacity ? 2 * capacity : 64;
            entries = realloc(entries, capacity * sizeof *entries);
        }
        entries[count].name = strdup(name);
        entries[count].is_folder = type == DT_DIR;
        ++count;
    }
    qsort(entries, count, sizeof *entries, InPathOrder);
    char inner[8192];
    for (size_t at = 0; at < count; ++at) {
        snprintf(inner, sizeof inner, "%s/%s", path, entries[at].name);
        if (entries[at].is_folder) {
            Walk(openat(dirfd(folder), entries[at].name,
                        O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC),
                 inner);
        } else {
            Read(dirfd(folder), entries[at].name, inner);
        }
        free(entries[at].name);
    }
    free(entries);
    closedir(folder);
}

int main(int argc, char** argv) {
    static char buffer[64 * 1024];
    setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    for (int at = 1; at < argc; ++at)
        Walk(open(argv[at], O_RDONLY | O_DIRECTORY | O_CLOEXEC), argv[at]);
    return fflush(stdout) == 0 ? 0 : 1;
}
