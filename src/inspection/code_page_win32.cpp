/*
 * Decodes through UTF-16 in two passes, the first only measuring. Empty input returns early,
 * because MultiByteToWideChar treats a length of zero as an error.
 */
#include <windows.h>

#include "common/wide_text_win32.h"
#include "inspection/code_page.h"

std::string DecodeCodePageText(std::string_view bytes) {
    if (bytes.empty()) return {};
    const int size = static_cast<int>(bytes.size());
    const int wideSize = MultiByteToWideChar(CP_ACP, 0, bytes.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(wideSize), L'\0');
    MultiByteToWideChar(CP_ACP, 0, bytes.data(), size, wide.data(), wideSize);
    return WideToUtf8(wide);
}
