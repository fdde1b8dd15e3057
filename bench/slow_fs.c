/* A stand-in for a network file system: a FUSE passthrough of SOURCE at MOUNTPOINT that
 * waits DELAY microseconds in every request that would cross the network (LOOKUP, GETATTR,
 * READLINK, OPEN, READ, OPENDIR, READDIR), served by at most THREADS threads (1: one request
 * at a time, as a device that takes one command at a time). No name or attribute cache and no
 * READDIRPLUS, so every run pays full price. It counts the requests that waited and the most
 * of them in progress at once, and prints both on standard error when unmounted:
 *
 *   slow_fs: requests N, most in progress at once M
 *
 * Usage: velmora_slow_fs [--delay-us DELAY] [--threads THREADS] SOURCE MOUNTPOINT
 * It stays in the foreground until MOUNTPOINT is unmounted (fusermount3 -u MOUNTPOINT).
 */
#define FUSE_USE_VERSION 314
#define _GNU_SOURCE
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <fuse.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

static struct {
    int source; /* the passed-through folder */
    long delay_us;
    const char* unreadable;     /* entries of this name cannot be examined; or NULL */
    const char* broken_listing; /* folders of this name fail midway through a listing */
    const char* failing_reads;  /* files of this name cannot be read */
    atomic_ulong requests;
    atomic_uint in_progress;
    atomic_uint most;
} state;

/* A path of the mount as one relative to the source folder. */
static const char* Relative(const char* path) {
    while (*path == '/') ++path;
    return *path ? path : ".";
}

/* Whether the last component of `path` is `name`. */
static int Named(const char* path, const char* name) {
    if (name == NULL) return 0;
    const char* last = strrchr(path, '/');
    return strcmp(last ? last + 1 : path, name) == 0;
}

/* The network's round trip, counted. Call Arrived() after it. */
static void Cross(void) {
    atomic_fetch_add(&state.requests, 1);
    const unsigned now = atomic_fetch_add(&state.in_progress, 1) + 1;
    unsigned most = atomic_load(&state.most);
    while (now > most && !atomic_compare_exchange_weak(&state.most, &most, now)) {
    }
    const struct timespec wait = {state.delay_us / 1000000, (state.delay_us % 1000000) * 1000};
    nanosleep(&wait, NULL);
}

static int Arrived(int result) {
    atomic_fetch_sub(&state.in_progress, 1);
    return result;
}

static void* Init(struct fuse_conn_info* connection, struct fuse_config* config) {
    config->entry_timeout = 0;
    config->attr_timeout = 0;
    config->negative_timeout = 0;
    config->use_ino = 1;
    connection->want &= ~(unsigned)FUSE_CAP_READDIRPLUS;
    connection->want &= ~(unsigned)FUSE_CAP_READDIRPLUS_AUTO;
    return NULL;
}

static int GetAttr(const char* path, struct stat* status, struct fuse_file_info* file) {
    Cross();
    if (Named(path, state.unreadable)) return Arrived(-EIO);
    const int done = file ? fstat((int)file->fh, status)
                          : fstatat(state.source, Relative(path), status, AT_SYMLINK_NOFOLLOW);
    return Arrived(done == 0 ? 0 : -errno);
}

static int ReadLink(const char* path, char* into, size_t size) {
    Cross();
    const ssize_t length = readlinkat(state.source, Relative(path), into, size - 1);
    if (length < 0) return Arrived(-errno);
    into[length] = '\0';
    return Arrived(0);
}

static int OpenDir(const char* path, struct fuse_file_info* file) {
    Cross();
    const int fd = openat(state.source, Relative(path), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return Arrived(-errno);
    DIR* folder = fdopendir(fd);
    if (folder == NULL) {
        const int error = errno;
        close(fd);
        return Arrived(-error);
    }
    file->fh = (uint64_t)(uintptr_t)folder;
    return Arrived(0);
}

/* One request per kernel READDIR: each entry carries the offset of the next. */
static int ReadDir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t offset,
                   struct fuse_file_info* file, enum fuse_readdir_flags flags) {
    (void)flags;
    Cross();
    DIR* folder = (DIR*)(uintptr_t)file->fh;
    /* A broken one gives its first entries (".", ".." and one more), then fails. */
    const int broken = Named(path, state.broken_listing);
    if (broken && offset != 0) return Arrived(-EIO);
    seekdir(folder, offset);
    for (int given = 0;; ++given) {
        if (broken && given == 3) return Arrived(0);
        const long before = telldir(folder);
        errno = 0;
        const struct dirent* entry = readdir(folder);
        if (entry == NULL) return Arrived(-errno);
        struct stat status;
        memset(&status, 0, sizeof status);
        status.st_ino = entry->d_ino;
        status.st_mode = (mode_t)DTTOIF(entry->d_type);
        if (fill(buffer, entry->d_name, &status, telldir(folder), 0) != 0) {
            seekdir(folder, before);
            return Arrived(0);
        }
    }
}

static int ReleaseDir(const char* path, struct fuse_file_info* file) {
    (void)path;
    closedir((DIR*)(uintptr_t)file->fh);
    return 0;
}

static int Open(const char* path, struct fuse_file_info* file) {
    Cross();
    if ((file->flags & O_ACCMODE) != O_RDONLY) return Arrived(-EROFS);
    const int fd = openat(state.source, Relative(path), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return Arrived(-errno);
    file->fh = (uint64_t)fd;
    return Arrived(0);
}

static int Read(const char* path, char* into, size_t size, off_t offset,
                struct fuse_file_info* file) {
    Cross();
    if (Named(path, state.failing_reads)) return Arrived(-EIO);
    const ssize_t got = pread((int)file->fh, into, size, offset);
    return Arrived(got < 0 ? -errno : (int)got);
}

static int Release(const char* path, struct fuse_file_info* file) {
    (void)path;
    close((int)file->fh);
    return 0;
}

static const struct fuse_operations kOperations = {
    .init = Init,
    .getattr = GetAttr,
    .readlink = ReadLink,
    .opendir = OpenDir,
    .readdir = ReadDir,
    .releasedir = ReleaseDir,
    .open = Open,
    .read = Read,
    .release = Release,
};

static int Usage(void) {
    fprintf(stderr,
            "usage: velmora_slow_fs [--delay-us DELAY] [--threads THREADS] [--unreadable NAME]\n"
            "                       [--broken-listing NAME] [--failing-reads NAME] SOURCE "
            "MOUNTPOINT\n");
    return 2;
}

int main(int argc, char** argv) {
    long threads = 64;
    state.delay_us = 1000;
    int at = 1;
    for (; at + 1 < argc && strncmp(argv[at], "--", 2) == 0; at += 2) {
        if (strcmp(argv[at], "--unreadable") == 0) {
            state.unreadable = argv[at + 1];
            continue;
        }
        if (strcmp(argv[at], "--broken-listing") == 0) {
            state.broken_listing = argv[at + 1];
            continue;
        }
        if (strcmp(argv[at], "--failing-reads") == 0) {
            state.failing_reads = argv[at + 1];
            continue;
        }
        char* end = NULL;
        const long value = strtol(argv[at + 1], &end, 10);
        if (*end != '\0' || value < 0) return Usage();
        if (strcmp(argv[at], "--delay-us") == 0) {
            state.delay_us = value;
        } else if (strcmp(argv[at], "--threads") == 0 && value >= 1) {
            threads = value;
        } else {
            return Usage();
        }
    }
    if (argc - at != 2) return Usage();
    state.source = open(argv[at], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (state.source < 0) {
        perror(argv[at]);
        return 1;
    }
    char options[128];
    snprintf(options, sizeof options, "ro,max_threads=%ld,max_idle_threads=%ld", threads, threads);
    char* fuse_argv[] = {argv[0], argv[at + 1], "-f", "-o", options, threads == 1 ? "-s" : NULL,
                         NULL};
    const int result = fuse_main(threads == 1 ? 6 : 5, fuse_argv, &kOperations, NULL);
    fprintf(stderr, "slow_fs: requests %lu, most in progress at once %u\n",
            atomic_load(&state.requests), atomic_load(&state.most));
    return result;
}
