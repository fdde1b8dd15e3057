#include "cli/arguments.h"

Arguments ParseArguments(const std::vector<std::string>& arguments) {
    Arguments parsed;
    bool help = false;
    bool version = false;
    bool onlyPaths = false;
    for (const std::string& argument : arguments) {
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
        } else if (parsed.problem.empty()) {
            parsed.problem = "unknown option '" + argument + "'";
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
