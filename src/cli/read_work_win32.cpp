#include <process.h>
#include <windows.h>

#include <limits>
#include <memory>
#include <new>

#include "cli/read_work.h"

namespace {

// A reader lists a folder, reads five windows and writes a record: far below this.
constexpr unsigned kReaderStack = 256 << 10;

unsigned __stdcall Run(void* body) {
    const std::unique_ptr<std::function<void()>> owned(static_cast<std::function<void()>*>(body));
    (*owned)();
    return 0;
}

}  // namespace

bool SystemThreads::Start(std::function<void()> body) {
    try {
        threads_.reserve(threads_.size() + 1);
        auto owned = std::make_unique<std::function<void()>>(std::move(body));
        // The C runtime's own start, so that its per-thread data is made for the thread.
        const std::uintptr_t thread = _beginthreadex(nullptr, kReaderStack, Run, owned.get(),
                                                     STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
        if (thread == 0) return false;
        owned.release();
        threads_.push_back(thread);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

void SystemThreads::JoinAll() {
    for (const std::uintptr_t thread : threads_) {
        const HANDLE handle = reinterpret_cast<HANDLE>(thread);
        WaitForSingleObject(handle, INFINITE);
        CloseHandle(handle);
    }
    threads_.clear();
}

// A 32-bit process has its 2 GiB of address space, and no limit below it.
std::size_t MemoryToSpare() { return std::numeric_limits<std::size_t>::max(); }

std::size_t ReaderMemory() { return kReaderStack + (256 << 10); }

// Windows keeps no count of a thread's own waits that a program can read cheaply.
std::optional<long> SleepsOfThisThread() { return std::nullopt; }
