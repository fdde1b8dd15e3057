/* The floor of velmora-info's benchmark: the least any tool that reports the five field
 * windows of every image in a tree must do. A readdir walk (the listing's entry type, a stat
 * only where it gives none), and for every regular file whose name ends in ".bin": open,
 * fstat, the five preads, close. It prints nothing and sorts nothing.
 *
 * Usage: velmora_info_floor FOLDER...
 */
#define _GNU_SOURCE
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

static const struct {
    long first, last;
} kWindows[] = {
    {0x20, 0x39}, {0x10020, 0x10039}, {0x8FFA0, 0x8FFB9}, {0xC0020, 0xC003A}, {0xEFFA0, 0xEFFBA}};

static unsigned long files, reached;

static int IsImageName(const char* name) {
    const size_t length = strlen(name);
    return length >= 4 && strcasecmp(name + length - 4, ".bin") == 0;
}

static void Read(int folder, const char* name) {
    const int fd = openat(folder, name, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat status;
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        unsigned char window[32];
        for (size_t row = 0; row < sizeof kWindows / sizeof kWindows[0]; ++row) {
            const size_t count = (size_t)(kWindows[row].last - kWindows[row].first + 1);
            if (pread(fd, window, count, kWindows[row].first) != (ssize_t)count) break;
            ++reached;
        }
        ++files;
    }
    close(fd);
}

static void Walk(int fd) {
    DIR* folder = fdopendir(fd);
    if (folder == NULL) {
        close(fd);
        return;
    }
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
        if (type == DT_DIR) {
            Walk(openat(dirfd(folder), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        } else if (type == DT_REG && IsImageName(name)) {
            Read(dirfd(folder), name);
        }
    }
    closedir(folder);
}

int main(int argc, char** argv) {
    for (int at = 1; at < argc; ++at) Walk(open(argv[at], O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    /* To standard error, so that the work cannot be left out and the output costs nothing. */
    fprintf(stderr, "%lu files, %lu windows\n", files, reached);
    return 0;
}
