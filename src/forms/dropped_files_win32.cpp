#include "forms/dropped_files_win32.h"

#include "common/library_function_win32.h"
#include "common/scoped_handles_win32.h"
#include "common/wide_text_win32.h"

namespace forms {

namespace {

bool IsFullPath(const std::wstring& path) {
    const auto separator = [](wchar_t c) { return c == L'\\' || c == L'/'; };
    const bool drive =
        path.size() >= 3 &&
        ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z')) &&
        path[1] == L':' && separator(path[2]);
    const bool share = path.size() >= 3 && separator(path[0]) && separator(path[1]);
    return drive || share;
}

// The shell's library, loaded only while a drop is read: it brings half a dozen libraries
// with it that a start of the program need not pay for, and drops are rare.
class ShellLibrary {
public:
    ShellLibrary() : module_(LoadLibraryW(L"shell32.dll")) {
        queryFile = LibraryFunction<decltype(queryFile)>(module_.Get(), "DragQueryFileW");
        finish = LibraryFunction<decltype(finish)>(module_.Get(), "DragFinish");
    }

    bool Loaded() const { return queryFile && finish; }

    UINT(WINAPI* queryFile)(HDROP, UINT, LPWSTR, UINT) = nullptr;
    void(WINAPI* finish)(HDROP) = nullptr;

private:
    win32::Library module_;
};

}  // namespace

std::vector<std::string> TakeDroppedFiles(HDROP drop) {
    constexpr UINT kCount = 0xFFFFFFFF;
    std::vector<std::string> paths;
    const ShellLibrary shell;
    // Without the shell there is no reading the drop; its memory is the system's to free.
    if (!shell.Loaded()) return paths;
    const UINT count = shell.queryFile(drop, kCount, nullptr, 0);
    for (UINT index = 0; index < count; ++index) {
        // Wide paths, of any length: the length first, then the text with its terminator.
        const UINT length = shell.queryFile(drop, index, nullptr, 0);
        if (length == 0) continue;
        std::wstring path(static_cast<std::size_t>(length) + 1, L'\0');
        path.resize(shell.queryFile(drop, index, path.data(), length + 1));
        if (IsFullPath(path)) paths.push_back(WideToUtf8(path));
    }
    shell.finish(drop);
    return paths;
}

}  // namespace forms
