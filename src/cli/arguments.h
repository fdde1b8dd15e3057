#pragma once

#include <string>
#include <vector>

// kMostJobs and kUsage, made from the table of options (src/cli/options.cmake).
#include "cli/option_texts.h"

// What the command line asks for.
struct Arguments {
    enum class Action { Inspect, Help, Version, UsageError };
    Action action = Action::Inspect;
    bool json = false;
    // How many images may be read at once; 0 lets the program choose (see ReadPlan).
    unsigned jobs = 0;
    std::vector<std::string> paths;  // UTF-8, in the order given
    std::string problem;             // why the command line is unusable, for UsageError
};

// Reads the arguments after the program's name. Options may stand anywhere before "--";
// everything after it is a PATH, and so is "-" and anything not starting with "-". The
// number of --jobs follows as the next argument or after '=' ("-j8" too). An unknown option,
// a number of jobs that is not 1 to kMostJobs, or no PATH at all is a usage error, unless
// --help or --version was given.
Arguments ParseArguments(const std::vector<std::string>& arguments);
