/*
 * Checks how ParseArguments turns words into an action, the json flag, paths, a number of jobs and
 * an error text. The rows of one table go through a single test body, which compares the five
 * fields even when the action is UsageError or Help. A new rule therefore needs only a new row,
 * with the whole result spelled out.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/arguments.h"

namespace {

using Action = Arguments::Action;

struct ArgumentsCase {
    const char* what;
    // Given without a program name, so an empty list stands for a command line with no arguments,
    // which is a usage error.
    std::vector<std::string> given;
    Action action;
    bool json;
    std::vector<std::string> paths;
    // Compared as exact text, so rewording a message means changing its rows too; empty where the
    // words are accepted.
    std::string problem;
    // Last and defaulted, so rows that say nothing of jobs can leave it out and still check that
    // the result is 0. That holds for a refused number as well: "-j 257" must leave 0, not 257.
    unsigned jobs = 0;
};

// Without this overload googletest would print a failing parameter as a dump of its bytes.
void PrintTo(const ArgumentsCase& c, std::ostream* out) { *out << c.what; }

class ParseArgumentsCase : public testing::TestWithParam<ArgumentsCase> {};

TEST_P(ParseArgumentsCase, ReadsTheCommandLine) {
    const ArgumentsCase& c = GetParam();
    const Arguments parsed = ParseArguments(c.given);
    // These are EXPECT and not ASSERT, so one run shows each field that differs, not just the
    // first.
    EXPECT_EQ(parsed.action, c.action);
    EXPECT_EQ(parsed.json, c.json);
    EXPECT_EQ(parsed.paths, c.paths);
    EXPECT_EQ(parsed.problem, c.problem);
    EXPECT_EQ(parsed.jobs, c.jobs);
}

// The jobs rows take both ends of the range, 1 and 256, and refuse the neighbours 0 and 257. Four
// spellings are read: "-j 8", "-j16", "--jobs 1" and "--jobs=256". The message names the option
// without its value and then quotes the value alone, so "-j4x" gives '-j' and '4x'. A number that
// is absent has a message of its own, with no range in it. Digits only are taken: "+4" is refused,
// though strtoul would read it. A bad number wins over --help, just as an unknown option does, and
// after "--" the words "-j" and "2" are both paths.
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
                      "unknown option '-q'"},
        ArgumentsCase{"jobs_next", {"-j", "8", "a"}, Action::Inspect, false, {"a"}, "", 8},
        ArgumentsCase{"jobs_joined", {"a", "-j16"}, Action::Inspect, false, {"a"}, "", 16},
        ArgumentsCase{"jobs_long", {"--jobs", "1", "a"}, Action::Inspect, false, {"a"}, "", 1},
        ArgumentsCase{"jobs_equals", {"--jobs=256", "a"}, Action::Inspect, false, {"a"}, "", 256},
        // The number is the option's even where it could be a PATH.
        ArgumentsCase{
            "jobs_then_paths", {"--jobs", "2", "3"}, Action::Inspect, false, {"3"}, "", 2},
        ArgumentsCase{
            "jobs_last_wins", {"-j2", "-j", "5", "a"}, Action::Inspect, false, {"a"}, "", 5},
        ArgumentsCase{
            "jobs_after_double_dash", {"--", "-j", "2"}, Action::Inspect, false, {"-j", "2"}, ""},
        ArgumentsCase{"jobs_missing",
                      {"a", "-j"},
                      Action::UsageError,
                      false,
                      {"a"},
                      "option '-j' needs a number"},
        ArgumentsCase{"jobs_zero",
                      {"--jobs=0", "a"},
                      Action::UsageError,
                      false,
                      {"a"},
                      "option '--jobs' needs a number from 1 to 256, not '0'"},
        ArgumentsCase{"jobs_too_many",
                      {"-j", "257", "a"},
                      Action::UsageError,
                      false,
                      {"a"},
                      "option '-j' needs a number from 1 to 256, not '257'"},
        ArgumentsCase{"jobs_signed",
                      {"-j", "+4", "a"},
                      Action::UsageError,
                      false,
                      {"a"},
                      "option '-j' needs a number from 1 to 256, not '+4'"},
        ArgumentsCase{"jobs_trailing",
                      {"-j4x", "a"},
                      Action::UsageError,
                      false,
                      {"a"},
                      "option '-j' needs a number from 1 to 256, not '4x'"},
        ArgumentsCase{"jobs_help_still_checked",
                      {"--help", "-j", "0"},
                      Action::UsageError,
                      false,
                      {},
                      "option '-j' needs a number from 1 to 256, not '0'"}),
    [](const auto& p) { return std::string(p.param.what); });

}  // namespace
