#pragma once

#include <string>
#include <string_view>
#include <vector>

// What the command line asks for.
struct Arguments {
    enum class Action { Inspect, Help, Version, UsageError };
    Action action = Action::Inspect;
    bool json = false;
    std::vector<std::string> paths;  // UTF-8, in the order given
    std::string problem;             // why the command line is unusable, for UsageError
};

// The one-line usage, without a line break.
inline constexpr std::string_view kUsage = "usage: velmora-info [--json] [--] PATH...";

// Reads the arguments after the program's name. Options may stand anywhere before "--";
// everything after it is a PATH, and so is "-" and anything not starting with "-". An
// unknown option or no PATH at all is a usage error, unless --help or --version was given.
Arguments ParseArguments(const std::vector<std::string>& arguments);
