#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "cli/output.h"
#include "cli/run_info.h"
#include "common/utf8.h"
#include "common/wide_text_win32.h"

// The C runtime must not expand wildcards in the arguments: the program matches them itself,
// case-blind, and reports a pattern that matches nothing.
extern "C" {
int _dowildcard = 0;
}

namespace {

// 0, or the system's error code that stopped the write. A console gets wide text, which shows
// every script whatever its code page; a file or pipe gets UTF-8.
DWORD WriteAll(HANDLE stream, std::string_view utf8) {
    if (utf8.empty()) return 0;
    if (stream == nullptr || stream == INVALID_HANDLE_VALUE) return ERROR_INVALID_HANDLE;
    DWORD mode = 0;
    if (GetConsoleMode(stream, &mode)) {
        const std::wstring wide = Utf8ToWide(utf8);
        std::wstring_view left = wide;
        while (!left.empty()) {
            DWORD written = 0;
            if (!WriteConsoleW(stream, left.data(), static_cast<DWORD>(left.size()), &written,
                               nullptr))
                return GetLastError();
            if (written == 0) return ERROR_WRITE_FAULT;
            left.remove_prefix(written);
        }
        return 0;
    }
    while (!utf8.empty()) {
        DWORD written = 0;
        if (!WriteFile(stream, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr))
            return GetLastError();
        if (written == 0) return ERROR_WRITE_FAULT;
        utf8.remove_prefix(written);
    }
    return 0;
}

// How a write to a pipe whose reader has closed it fails: as "the pipe is being closed" or
// as a broken pipe on Windows, as "no process is on the other end" under Wine.
bool IsPipeReaderGone(DWORD error) {
    return error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE ||
           error == ERROR_PIPE_NOT_CONNECTED;
}

class StandardHandles final : public BufferedOutput {
public:
    // The results before a failure come first, so that it follows its file's block.
    void Failure(std::string_view utf8) override {
        Flush();
        WriteAll(GetStdHandle(STD_ERROR_HANDLE), utf8);  // nowhere to report a failure of this
    }

private:
    Written WriteResults(std::string_view utf8) override {
        const DWORD error = WriteAll(GetStdHandle(STD_OUTPUT_HANDLE), utf8);
        if (error == 0) return {};
        if (IsPipeReaderGone(error)) return {false, true, {}};
        return {false, false, SystemMessage(error, "Writing the results")};
    }
};

}  // namespace

// Arguments arrive as UTF-16, so a name in any script reaches the wide file API intact; one
// holding an unpaired surrogate travels as WTF-8.
int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> arguments;
    for (int at = 1; at < argc; ++at) arguments.push_back(Utf16ToWtf8(std::wstring_view(argv[at])));
    StandardHandles output;
    return static_cast<int>(RunInfo(arguments, output));
}
