#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "cli/output.h"
#include "cli/run_info.h"
#include "common/wide_text_win32.h"

// The C runtime must not expand wildcards in the arguments: the program matches them itself,
// case-blind, and reports a pattern that matches nothing.
extern "C" {
int _dowildcard = 0;
}

namespace {

// A console gets wide text, which shows every script whatever its code page; a file or pipe
// gets UTF-8.
void Write(HANDLE stream, std::string_view utf8) {
    if (stream == nullptr || stream == INVALID_HANDLE_VALUE || utf8.empty()) return;
    DWORD mode = 0;
    if (GetConsoleMode(stream, &mode)) {
        const std::wstring wide = Utf8ToWide(utf8);
        DWORD written = 0;
        WriteConsoleW(stream, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
        return;
    }
    DWORD written = 0;
    WriteFile(stream, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
}

class StandardHandles final : public Output {
public:
    void Result(std::string_view utf8) override { Write(GetStdHandle(STD_OUTPUT_HANDLE), utf8); }
    void Failure(std::string_view utf8) override { Write(GetStdHandle(STD_ERROR_HANDLE), utf8); }
};

}  // namespace

// Arguments arrive as UTF-16, so a name in any script reaches the wide file API intact.
int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> arguments;
    for (int at = 1; at < argc; ++at) arguments.push_back(WideToUtf8(argv[at]));
    StandardHandles output;
    return RunInfo(arguments, output);
}
