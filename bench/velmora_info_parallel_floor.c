/* The floor of velmora-info's benchmark for reads kept in flight: the serial floor's calls
 * (velmora_info_floor.c) done by THREADS threads at once, the listing of every folder as well
 * as the reading of every image, each taken as soon as it is known, while the main thread
 * prints velmora-info's text report of each image in path order as soon as those before it
 * are read. The least a tool must do that keeps that many requests in flight, however the
 * images are spread over folders, and prints what it found in order. It holds the whole
 * tree, as a floor may.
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
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "floor_report.h"

/* A folder to list or an image to read, and what came of it. */
struct Node {
    char* path;
    size_t name_at;
    int in; /* the folder it is in, open; -1 for a folder named directly */
    int is_folder;
    int done; /* listed or read */
    /* A folder's: */
    int fd;
    struct Node** children; /* in path order */
    size_t count;
    /* An image's: */
    int filled;
    unsigned char windows[kRows][kLongestWindow];
    struct Node* next_task;
};

static struct {
    pthread_mutex_t lock;
    pthread_cond_t queued, finished;
    struct Node *first, *last; /* tasks, first come first taken */
    int stopping;
} work = {.lock = PTHREAD_MUTEX_INITIALIZER,
          .queued = PTHREAD_COND_INITIALIZER,
          .finished = PTHREAD_COND_INITIALIZER};

/* Under the lock. */
static void Queue(struct Node* node) {
    node->next_task = NULL;
    if (work.last) {
        work.last->next_task = node;
    } else {
        work.first = node;
    }
    work.last = node;
    pthread_cond_signal(&work.queued);
}

static struct Node* NewNode(const char* path, size_t name_at, int in, int is_folder) {
    struct Node* node = calloc(1, sizeof *node);
    node->path = strdup(path);
    node->name_at = name_at;
    node->in = in;
    node->is_folder = is_folder;
    node->fd = -1;
    return node;
}

static int InPathOrder(const void* a, const void* b) {
    const struct Node* x = *(struct Node* const*)a;
    const struct Node* y = *(struct Node* const*)b;
    const char* m = x->path + x->name_at;
    const char* n = y->path + y->name_at;
    if (ComesFirst(m, x->is_folder, n, y->is_folder)) return -1;
    return ComesFirst(n, y->is_folder, m, x->is_folder);
}

static void List(struct Node* node) {
    const char* name = node->path + node->name_at;
    node->fd = node->in < 0
                   ? open(node->path, O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                   : openat(node->in, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (node->fd < 0) return;
    /* Never closed: what it holds is opened inside it. */
    DIR* folder = fdopendir(node->fd);
    if (folder == NULL) return;
    size_t capacity = 0;
    char inner[8192];
    const struct dirent* entry;
    while ((entry = readdir(folder)) != NULL) {
        const char* entry_name = entry->d_name;
        if (strcmp(entry_name, ".") == 0 || strcmp(entry_name, "..") == 0) continue;
        unsigned char type = entry->d_type;
        if (type == DT_UNKNOWN) {
            struct stat status;
            if (fstatat(node->fd, entry_name, &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
            type = S_ISDIR(status.st_mode) ? DT_DIR : S_ISREG(status.st_mode) ? DT_REG : DT_LNK;
        }
        if (type != DT_DIR && !(type == DT_REG && IsImageName(entry_name))) continue;
        if (node->count == capacity) {
            capacity = capacity ? 2 * capacity : 64;
            node->children = realloc(node->children, capacity * sizeof *node->children);
        }
        snprintf(inner, sizeof inner, "%s/%s", node->path, entry_name);
        node->children[node->count++] =
            NewNode(inner, strlen(inner) - strlen(entry_name), node->fd, type == DT_DIR);
    }
    qsort(node->children, node->count, sizeof *node->children, InPathOrder);
}

static void Read(struct Node* node) {
    const int fd = openat(node->in, node->path + node->name_at, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat status;
    if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        for (; node->filled < kRows; ++node->filled) {
            const int row = node->filled;
            const size_t count = (size_t)(kWindows[row].last - kWindows[row].first + 1);
            if (pread(fd, node->windows[row], count, kWindows[row].first) != (ssize_t)count) break;
        }
    }
    close(fd);
}

static void* Worker(void* unused) {
    (void)unused;
    pthread_mutex_lock(&work.lock);
    for (;;) {
        while (work.first == NULL && !work.stopping) pthread_cond_wait(&work.queued, &work.lock);
        if (work.first == NULL) break;
        struct Node* node = work.first;
        work.first = node->next_task;
        if (work.first == NULL) work.last = NULL;
        pthread_mutex_unlock(&work.lock);
        if (node->is_folder) {
            List(node);
        } else {
            Read(node);
        }
        pthread_mutex_lock(&work.lock);
        node->done = 1;
        if (node->is_folder)
            for (size_t at = 0; at < node->count; ++at) Queue(node->children[at]);
        pthread_cond_broadcast(&work.finished);
    }
    pthread_mutex_unlock(&work.lock);
    return NULL;
}

static int first = 1;

/* Prints what `node` holds, in path order, as soon as it is there. */
static void Print(struct Node* node) {
    pthread_mutex_lock(&work.lock);
    while (!node->done) pthread_cond_wait(&work.finished, &work.lock);
    pthread_mutex_unlock(&work.lock);
    if (!node->is_folder) {
        PrintReport(stdout, node->path, node->windows, node->filled, first);
        first = 0;
        return;
    }
    for (size_t at = 0; at < node->count; ++at) Print(node->children[at]);
}

int main(int argc, char** argv) {
    if (argc < 3 || atoi(argv[1]) < 1) {
        fprintf(stderr, "usage: velmora_info_parallel_floor THREADS FOLDER...\n");
        return 2;
    }
    static char buffer[64 * 1024];
    setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    /* Every folder stays open. */
    struct rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
    const int threads = atoi(argv[1]);
    pthread_t* workers = calloc((size_t)threads, sizeof *workers);
    for (int at = 0; at < threads; ++at) pthread_create(&workers[at], NULL, Worker, NULL);
    struct Node** roots = calloc((size_t)argc, sizeof *roots);
    pthread_mutex_lock(&work.lock);
    for (int at = 2; at < argc; ++at) Queue(roots[at] = NewNode(argv[at], 0, -1, 1));
    pthread_mutex_unlock(&work.lock);
    for (int at = 2; at < argc; ++at) Print(roots[at]);
    pthread_mutex_lock(&work.lock);
    work.stopping = 1;
    pthread_cond_broadcast(&work.queued);
    pthread_mutex_unlock(&work.lock);
    for (int at = 0; at < threads; ++at) pthread_join(workers[at], NULL);
    return fflush(stdout) == 0 ? 0 : 1;
}
