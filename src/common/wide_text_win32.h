#pragma once

#include <string>
#include <string_view>

// The program speaks UTF-8 inside and the wide Windows API outside.
std::wstring Utf8ToWide(std::string_view text);
std::string WideToUtf8(std::wstring_view text);

// The system's own description of a Win32 error code, in UTF-8, without a trailing line break.
std::string SystemMessage(unsigned long errorCode);
