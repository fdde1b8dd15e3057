#pragma once

#include <string>
#include <vector>

#include "cli/exit_status.h"
#include "cli/output.h"

// The whole program behind its platform's entry point: reads `arguments` (UTF-8, after the
// program's name), reports every file through `output` in the order of the walk, each as
// soon as those before it are read, and returns the exit status. Opens every file read-only
// and writes nothing anywhere else.
ExitStatus RunInfo(const std::vector<std::string>& arguments, Output& output);
