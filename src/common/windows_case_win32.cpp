#include <windows.h>

#include "common/windows_case.h"

char32_t WindowsUpperCase(char32_t c) {
    if (c > 0xFFFF) return c;
    WCHAR unit = static_cast<WCHAR>(c);
    CharUpperBuffW(&unit, 1);
    return unit;
}
