#pragma once

#include <string>
#include <string_view>

// `text` as a JSON string, quotes included, appended to `out`. Every C0 control, DEL and C1
// control is escaped as \u00XX, so that a record never holds a character a terminal would take
// as a command; '"' and '\' are escaped; any byte that is not part of valid UTF-8 becomes
// U+FFFD. Everything else is written as it stands.
void AppendJsonString(std::string& out, std::string_view text);

// How many bytes from the start of `text` a JSON string holds as they stand: printable ASCII
// but '"' and '\'.
std::size_t JsonPlainRun(std::string_view text);

// `bytes` in standard base64 (RFC 4648, with padding), appended to `out`.
void AppendBase64(std::string& out, std::string_view bytes);
