/*
 * Runs ParseArguments on a table of word lists and compares four fields of what it returns:
 * action, json, paths and problem. A row becomes one test, named by its first member. The fields
 * are compared whatever the action, so rows for errors and for help also fix which paths and flags
 * are still gathered.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/arguments.h"

namespace {

using Action = Arguments::Action;

struct ArgumentsCase {
    const char* what;
    // The words alone, with no program name in front: {"a.bin", "dir"} gives two paths.
    std::vector<std::string> given;
    Action action;
    bool json;
    std::vector<std::string> paths;
    std::string problem;
};

// googletest finds this by argument-dependent lookup, so a failing row is shown by name instead of
// as raw bytes.
void PrintTo(const ArgumentsCase& c, std::ostream* out) { *out << c.what; }

class ParseArgumentsCase : public testing::TestWithParam<ArgumentsCase> {};

TEST_P(ParseArgumentsCase, ReadsTheCommandLine) {
    const ArgumentsCase& c = GetParam();
    const Arguments parsed = ParseArguments(c.given);
    EXPECT_EQ(parsed.action, c.action);
    EXPECT_EQ(parsed.json, c.json);
    EXPECT_EQ(parsed.paths, c.paths);
    EXPECT_EQ(parsed.problem, c.problem);
}

// Order matters only in part: --help wins over an earlier --version, and an unknown option wins
// over an earlier --help. Of two unknown options the first is named, so {"a", "--jsn", "--x"}
// reports '--jsn' and keeps "a". The last argument turns `what` into the test's name, so it must
// be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseArgumentsCase,
    testing::Values(
        ArgumentsCase{"paths", {"a.bin", "dir"}, Action::Inspect, false, {"a.bin", "dir"}, ""},
        ArgumentsCase{
            "json_anywhere", {"a.bin", "--json", "b"}, Action::Inspect, true, {"a.bin", "b"}, ""},
        ArgumentsCase{"after_double_dash",
                      {"--", "--json", "-x"},
                      Action::Inspect,
                      false,
                      {"--json", "-x"},
                      ""},
        ArgumentsCase{"dash_alone", {"-"}, Action::Inspect, false, {"-"}, ""},
        ArgumentsCase{"nothing", {}, Action::UsageError, false, {}, "no PATH given"},
        ArgumentsCase{"json_alone", {"--json"}, Action::UsageError, true, {}, "no PATH given"},
        ArgumentsCase{"double_dash_alone", {"--"}, Action::UsageError, false, {}, "no PATH given"},
        ArgumentsCase{"unknown",
                      {"a", "--jsn", "--x"},
                      Action::UsageError,
                      false,
                      {"a"},
                      "unknown option '--jsn'"},
        ArgumentsCase{"option_with_value",
                      {"--json=yes", "a"},
                      Action::UsageError,
                      false,
                      {"a"},
                      "unknown option '--json=yes'"},
        ArgumentsCase{"help", {"--help"}, Action::Help, false, {}, ""},
        ArgumentsCase{"help_short", {"-h", "a"}, Action::Help, false, {"a"}, ""},
        ArgumentsCase{"help_before_version", {"--version", "--help"}, Action::Help, false, {}, ""},
        ArgumentsCase{"version", {"--version"}, Action::Version, false, {}, ""},
        ArgumentsCase{"unknown_beats_help",
                      {"--help", "-q"},
                      Action::UsageError,
                      false,
                      {},
                      "unknown option '-q'"}),
    [](const auto& p) { return std::string(p.param.what); });

}  // namespace
