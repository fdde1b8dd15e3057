#pragma once

#include <windows.h>

// A function of a library the program loads itself (LoadLibraryW), typed as the library's
// header declares it; nothing when the library is not loaded or lacks the function.
// GetProcAddress returns every function as one type: the detour through void (*)() says that
// the cast is meant.
template <typename Function>
Function LibraryFunction(HMODULE library, const char* name) {
    if (!library) return nullptr;
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
}
