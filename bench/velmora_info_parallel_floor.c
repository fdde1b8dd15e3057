/* The floor of velmora-info's benchmark for reads kept in flight: the serial floor's calls
 * (velmora_info_floor.c) done by THREADS threads at once, while the walk runs ahead on the
 * main thread, and every image's path and five windows printed in path order by a thread of
 * its own as soon as those before it are read. The least a tool must do that keeps that
 * many requests in flight and prints what it found in order.
 *
 * Usage: velmora_info_parallel_floor THREADS FOLDER...
 */
#define _GNU_SOURCE
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

static const struct {
    long first, last;
} kWindows[] = {
    {0x20, 0x39}, {0x10020, 0x10039}, {0x8FFA0, 0x8FFB9}, {0xC0020, 0xC003A}, {0xEFFA0, 0xEFFBA}};
enum { kRows = sizeof kWindows / sizeof kWindows[0] };

struct Job {
    char* path;
    int folder; /* kept open for the whole run */
    size_t name_at;
    int done;
    int reached;
    unsigned char windows[kRows][32];
};

static struct {
    pthread_mutex_t lock;
    pthread_cond_t queued, finished;
    struct Job* jobs;
    size_t count, capacity, taken;
    int walked;
} work = {.lock = PTHREAD_MUTEX_INITIALIZER,
          .queued = PTHREAD_COND_INITIALIZER,
          .finished = PTHREAD_COND_INITIALIZER};

static int IsImageName(const char* name) {
    const size_t length = strlen(name);
    return length >= 4 && strcasecmp(name + length - 4, ".bin") == 0;
}

static void Add(int folder, const char* path, size_t name_at) {
    pthread_mutex_lock(&work.lock);
    if (work.count == work.capacity) {
        work.capacity = work.capacity ? 2 * work.capacity : 1024;
        work.jobs = realloc(work.jobs, work.capacity * sizeof *work.jobs);
    }
    struct Job* job = &work.jobs[work.count++];
    memset(job, 0, sizeof *job);
    job->path = strdup(path);
    job->folder = folder;
    job->name_at = name_at;
    pthread_cond_signal(&work.queued);
    pthread_mutex_unlock(&work.lock);
}

static int ByName(const void* a, const void* b) {
    return strcmp(*(char* const*)a, *(char* const*)b);
}

/* Lists the folder open as `fd` at `path`, sorts it, and queues or enters each entry. */
static void Walk(int fd, const char* path) {
    DIR* folder = fdopendir(fd);
    if (folder == NULL) return;
    char** names = NULL;
    size_t count = 0, capacity = 0;
    const struct dirent* entry;
    while ((entry = readdir(folder)) != NULL) {
        const char* name = entry->d_name;
        if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0) continue;
        unsigned char type = entry->d_type;
        if (type == DT_UNKNOWN) {
            struct stat status;
            if (fstatat(fd, name, &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
            type = S_ISDIR(status.st_mode) ? DT_DIR : S_ISREG(status.st_mode) ? DT_REG : DT_LNK;
        }
        if (type != DT_DIR && !(type == DT_REG && IsImageName(name))) continue;
        if (count == capacity) {
            capacity = capacity ? 2 * capacity : 64;
            names = realloc(names, capacity * sizeof *names);
        }
        /* The type rides in front of the name. */
        names[count] = malloc(strlen(name) + 2);
        names[count][0] = (char)type;
        strcpy(names[count] + 1, name);
        ++count;
    }
    qsort(names, count, sizeof *names, ByName);
    char inner[8192];
    for (size_t at = 0; at < count; ++at) {
        const char* name = names[at] + 1;
        snprintf(inner, sizeof inner, "%s/%s", path, name);
        if (names[at][0] == DT_DIR) {
            Walk(openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC), inner);
        } else {
            Add(fd, inner, strlen(inner) - strlen(name));
        }
        free(names[at]);
    }
    free(names);
    /* The folder stays open for the readers. */
}

static void Read(struct Job* job) {
    const int fd = openat(job->folder, job->path + job->name_at, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat status;
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        for (int row = 0; row < kRows; ++row) {
            const size_t count = (size_t)(kWindows[row].last - kWindows[row].first + 1);
            if (pread(fd, job->windows[row], count, kWindows[row].first) != (ssize_t)count) break;
            ++job->reached;
        }
    }
    close(fd);
}

static void* Reader(void* unused) {
    (void)unused;
    pthread_mutex_lock(&work.lock);
    for (;;) {
        while (work.taken == work.count && !work.walked)
            pthread_cond_wait(&work.queued, &work.lock);
        if (work.taken == work.count) break;
        /* The array may move while it is read into: the job is copied out and back. */
        const size_t at = work.taken++;
        struct Job job = work.jobs[at];
        pthread_mutex_unlock(&work.lock);
        Read(&job);
        pthread_mutex_lock(&work.lock);
        job.done = 1;
        work.jobs[at] = job;
        pthread_cond_broadcast(&work.finished);
    }
    pthread_mutex_unlock(&work.lock);
    return NULL;
}

static void* Printer(void* unused) {
    (void)unused;
    unsigned long files = 0;
    for (size_t at = 0;; ++at) {
        pthread_mutex_lock(&work.lock);
        while (!(at < work.count && work.jobs[at].done) && !(work.walked && at == work.count))
            pthread_cond_wait(&work.finished, &work.lock);
        if (at == work.count) {
            pthread_mutex_unlock(&work.lock);
            break;
        }
        const struct Job job = work.jobs[at];
        pthread_mutex_unlock(&work.lock);
        fputs(job.path, stdout);
        fputc('\n', stdout);
        for (int row = 0; row < job.reached; ++row) {
            fwrite(job.windows[row], 1, (size_t)(kWindows[row].last - kWindows[row].first + 1),
                   stdout);
            fputc('\n', stdout);
        }
        free(job.path);
        ++files;
    }
    fflush(stdout);
    fprintf(stderr, "%lu files\n", files);
    return NULL;
}

int main(int argc, char** argv) {
    if (argc < 3 || atoi(argv[1]) < 1) {
        fprintf(stderr, "usage: velmora_info_parallel_floor THREADS FOLDER...\n");
        return 2;
    }
    /* Every folder stays open. */
    struct rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
    const int threads = atoi(argv[1]);
    pthread_t* readers = calloc((size_t)threads, sizeof *readers);
    for (int at = 0; at < threads; ++at) pthread_create(&readers[at], NULL, Reader, NULL);
    pthread_t printer;
    pthread_create(&printer, NULL, Printer, NULL);
    for (int at = 2; at < argc; ++at)
        Walk(open(argv[at], O_RDONLY | O_DIRECTORY | O_CLOEXEC), argv[at]);
    pthread_mutex_lock(&work.lock);
    work.walked = 1;
    pthread_cond_broadcast(&work.queued);
    pthread_cond_broadcast(&work.finished);
    pthread_mutex_unlock(&work.lock);
    for (int at = 0; at < threads; ++at) pthread_join(readers[at], NULL);
    pthread_join(printer, NULL);
    return 0;
}
