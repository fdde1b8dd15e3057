#pragma once

#include <string>
#include <vector>

#include "cli/output.h"

// Exit statuses, one meaning each.
inline constexpr int kAllFilesRead = 0;
inline constexpr int kSomeFileFailed = 1;  // or an entry of a folder could not be examined
inline constexpr int kUsageError = 2;
inline constexpr int kOutputLost = 3;  // standard output could not be written

// The whole program behind its platform's entry point: reads `arguments` (UTF-8, after the
// program's name), reports every file through `output` as soon as it is read, and returns the
// exit status. Opens every file read-only and writes nothing anywhere else.
int RunInfo(const std::vector<std::string>& arguments, Output& output);
