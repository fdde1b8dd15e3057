#pragma once

#include <string>
#include <string_view>

// The program speaks UTF-8 inside and the wide Windows API outside.
std::wstring Utf8ToWide(std::string_view text);
std::string WideToUtf8(std::wstring_view text);

// The system's own description of a Win32 error code, in UTF-8, without a trailing line break.
// Where the system has none, what was being done and the code: with `whatFailed` "Reading the
// file", "Reading the file failed with error N.".
std::string SystemMessage(unsigned long errorCode, std::string_view whatFailed);
