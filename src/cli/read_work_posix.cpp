#include <pthread.h>
#include <sys/resource.h>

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

std::optional<long> SleepsOfThisThread() {
    rusage usage{};
    if (getrusage(RUSAGE_THREAD, &usage) != 0) return std::nullopt;
    return usage.ru_nvcsw;
}
