#pragma once

#include <windows.h>
// After windows.h, whose types it uses.
#include <psapi.h>

#include <cstdint>

// What a process holds of the system, as far as this system lets a process see it.
struct ProcessResources {
    DWORD handles = 0;
    DWORD gdiObjects = 0;
    DWORD userObjects = 0;
    SIZE_T committedBytes = 0;  // private memory the system has committed to the process
    SIZE_T heapBytes = 0;       // in use in the process's heaps
    // Wine answers GetProcessHandleCount and GetGuiResources with 0; the counts are then taken
    // another way, and userObjects counts windows only.
    bool counted = false;
};

namespace process_resources_detail {

// Handle values are multiples of four, handed out from the bottom.
inline DWORD CountOpenHandles() {
    DWORD count = 0;
    DWORD flags = 0;
    for (std::uintptr_t value = 4; value < 0x10000; value += 4)
        if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) ++count;
    return count;
}

// Wine's GDI handle table answers a bare index (no generation in the high word) with the
// object that holds it; on Windows such a value names nothing.
inline DWORD CountGdiObjects() {
    DWORD count = 0;
    for (std::uintptr_t index = 1; index < 0x10000; ++index)
        if (GetObjectType(reinterpret_cast<HGDIOBJ>(index))) ++count;
    return count;
}

inline BOOL CALLBACK CountIfOurs(HWND window, LPARAM context) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != GetCurrentProcessId()) return TRUE;
    ++*reinterpret_cast<DWORD*>(context);
    EnumChildWindows(window, CountIfOurs, context);
    return TRUE;
}

inline DWORD CountWindows() {
    DWORD count = 0;
    EnumWindows(CountIfOurs, reinterpret_cast<LPARAM>(&count));
    return count;
}

inline SIZE_T HeapBytesInUse() {
    HANDLE heaps[64];
    const DWORD heapCount = GetProcessHeaps(64, heaps);
    SIZE_T total = 0;
    for (DWORD at = 0; at < heapCount && at < 64; ++at) {
        PROCESS_HEAP_ENTRY entry{};
        HeapLock(heaps[at]);
        while (HeapWalk(heaps[at], &entry))
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) total += entry.cbData;
        HeapUnlock(heaps[at]);
    }
    return total;
}

}  // namespace process_resources_detail

inline ProcessResources MeasureProcessResources() {
    namespace detail = process_resources_detail;
    ProcessResources figures;
    const HANDLE process = GetCurrentProcess();
    GetProcessHandleCount(process, &figures.handles);
    figures.gdiObjects = GetGuiResources(process, GR_GDIOBJECTS);
    figures.userObjects = GetGuiResources(process, GR_USEROBJECTS);
    if (figures.handles == 0 || figures.gdiObjects == 0 || figures.userObjects == 0) {
        figures.counted = true;
        figures.handles = detail::CountOpenHandles();
        figures.gdiObjects = detail::CountGdiObjects();
        figures.userObjects = detail::CountWindows();
    }
    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof memory;
    if (GetProcessMemoryInfo(process, &memory, sizeof memory))
        figures.committedBytes = memory.PagefileUsage;
    figures.heapBytes = detail::HeapBytesInUse();
    return figures;
}
