/*
 * Reads the arguments in one pass that only collects paths, flags, the job count and the first
 * problem, then settles the action once the loop is done. A bad argument does not stop the pass. A
 * recorded problem outranks help, help outranks version, and a missing path matters only when none
 * of these came up.
 */
#include "cli/arguments.h"

#include <charconv>
#include <string_view>

namespace {

// The number of jobs in `text`, or 0 when it is none from 1 to kMostJobs.
unsigned JobsIn(std::string_view text) {
    unsigned jobs = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), jobs);
    // from_chars stops at the first non-digit, so "8x" parses as 8 and only the end check rejects
    // it. Empty text, a minus sign and overflow come back as errors; "0" falls through as 0.
    if (error != std::errc() || end != text.data() + text.size() || jobs > kMostJobs) return 0;
    return jobs;
}

}  // namespace

Arguments ParseArguments(const std::vector<std::string>& arguments) {
    Arguments parsed;
    bool help = false;
    bool version = false;
    bool onlyPaths = false;
    const auto problem = [&](std::string text) {
        // Later problems are dropped, so the message names the leftmost one.
        if (parsed.problem.empty()) parsed.problem = std::move(text);
    };
    for (std::size_t at = 0; at < arguments.size(); ++at) {
        const std::string& argument = arguments[at];
        if (onlyPaths || argument == "-" || !argument.starts_with('-')) {
            parsed.paths.push_back(argument);
        } else if (argument == "--") {
            onlyPaths = true;
        } else if (argument == "--json") {
            parsed.json = true;
        } else if (argument == "--help" || argument == "-h") {
            help = true;
        } else if (argument == "--version") {
            version = true;
        } else if (argument == "-j" || argument == "--jobs" || argument.starts_with("--jobs=") ||
                   (argument.starts_with("-j") && !argument.starts_with("--"))) {
            const std::string_view name = argument.starts_with("--") ? "--jobs" : "-j";
            std::string_view number;
            if (argument == name) {
                if (at + 1 == arguments.size()) {
                    problem("option '" + std::string(name) + "' needs a number");
                    continue;
                }
                // Consumes the next argument whatever it looks like: "-j --json" reports '--json'
                // as a bad number and leaves json unset.
                number = arguments[++at];
            } else {
                // "-j8" drops two characters, "--jobs=8" seven, the '=' included; "--jobs=" leaves
                // empty text, which JobsIn turns into 0.
                number = std::string_view(argument).substr(name.size() + (name == "-j" ? 0 : 1));
            }
            parsed.jobs = JobsIn(number);
            if (parsed.jobs == 0)
                problem("option '" + std::string(name) + "' needs a number from 1 to " +
                        std::to_string(kMostJobs) + ", not '" + std::string(number) + "'");
        } else {
            problem("unknown option '" + argument + "'");
        }
    }
    if (!parsed.problem.empty()) {
        parsed.action = Arguments::Action::UsageError;
    } else if (help) {
        parsed.action = Arguments::Action::Help;
    } else if (version) {
        parsed.action = Arguments::Action::Version;
    } else if (parsed.paths.empty()) {
        parsed.action = Arguments::Action::UsageError;
        parsed.problem = "no PATH given";
    }
    return parsed;
}
