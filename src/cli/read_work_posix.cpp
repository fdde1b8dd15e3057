#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <limits>

#include <memory>
#include <new>
#include <type_traits>

#include "cli/read_work.h"

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VELMORA_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VELMORA_SANITIZED 1
#endif
#endif

// A reader lists a folder, reads five windows and writes a record: far below this. The
// sanitizers' instrumented frames are several times larger.
#ifdef VELMORA_SANITIZED
constexpr std::size_t kReaderStack = 2 << 20;
#else
constexpr std::size_t kReaderStack = 256 << 10;
#endif

static_assert(std::is_integral_v<pthread_t> && sizeof(pthread_t) <= sizeof(std::uintptr_t));

void* Run(void* body) {
    const std::unique_ptr<std::function<void()>> owned(static_cast<std::function<void()>*>(body));
    (*owned)();
    return nullptr;
}

}  // namespace

bool SystemThreads::Start(std::function<void()> body) {
    try {
        threads_.reserve(threads_.size() + 1);
        auto owned = std::make_unique<std::function<void()>>(std::move(body));
        pthread_attr_t attributes;
        if (pthread_attr_init(&attributes) != 0) return false;
        pthread_attr_setstacksize(&attributes, kReaderStack);
        pthread_t thread{};
        const int error = pthread_create(&thread, &attributes, Run, owned.get());
        pthread_attr_destroy(&attributes);
        if (error != 0) return false;  // EAGAIN: no thread, or no room for its stack
        owned.release();
        threads_.push_back(static_cast<std::uintptr_t>(thread));
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

void SystemThreads::JoinAll() {
    for (const std::uintptr_t thread : threads_)
        pthread_join(static_cast<pthread_t>(thread), nullptr);
    threads_.clear();
}

std::size_t MemoryToSpare() {
    rlim_t most = RLIM_INFINITY;
    for (const int resource : {RLIMIT_AS, RLIMIT_DATA}) {
        rlimit limit{};
        if (getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
            most = std::min(most, limit.rlim_cur);
    }
    if (most == RLIM_INFINITY) return std::numeric_limits<std::size_t>::max();
    // What the process holds now, all of it, though only some counts against a limit on its
    // data: the first figure of /proc/self/statm, in pages.
    char figures[64] = {};
    const int fd = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    const ssize_t got = read(fd, figures, sizeof figures - 1);
    close(fd);
    if (got <= 0) return 0;
    const unsigned long long used = std::strtoull(figures, nullptr, 10) *
                                    static_cast<unsigned long long>(sysconf(_SC_PAGESIZE));
    return most > used ? static_cast<std::size_t>(most - used) : 0;
}

std::size_t ReaderMemory() { return kReaderStack + (256 << 10); }

std::optional<long> SleepsOfThisThread() {
    rusage usage{};
    if (getrusage(RUSAGE_THREAD, &usage) != 0) return std::nullopt;
    return usage.ru_nvcsw;
}
