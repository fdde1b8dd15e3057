#pragma once

#include <string>
#include <string_view>

// Decodes 8-bit text, as field texts hold it, into UTF-8 for display: on Windows through the
// system's ANSI code page, elsewhere through Windows-1252. Bytes 0x00 to 0x7F are ASCII.
std::string DecodeCodePageText(std::string_view bytes);
