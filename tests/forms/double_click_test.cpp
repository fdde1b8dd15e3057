#include <gtest/gtest.h>

#include <limits>

#include "forms/double_click.h"

namespace {

using std::chrono::milliseconds;

// A rule as wide as Windows' default, and twice as high, so that the axes are told apart.
const forms::DoubleClickRule kRule{milliseconds(500), 60, 120};

struct SecondPress {
    const char* what;
    forms::TwipsPoint first;
    forms::Press press;
    bool completes;
};

void PrintTo(const SecondPress& c, std::ostream* out) { *out << c.what; }

class DoubleClickCases : public testing::TestWithParam<SecondPress> {};

TEST_P(DoubleClickCases, TakesTheSystemsTimeAndTheRectangleCentredOnTheFirstPress) {
    EXPECT_EQ(forms::CompletesDoubleClick(GetParam().first, GetParam().press, kRule),
              GetParam().completes);
}

constexpr int kMost = std::numeric_limits<int>::max();
constexpr int kLeast = std::numeric_limits<int>::min();

INSTANTIATE_TEST_SUITE_P(
    Cases, DoubleClickCases,
    testing::Values(
        SecondPress{"same_place_at_once", {1000, 1000}, {{1000, 1000}, milliseconds(0)}, true},
        SecondPress{
            "at_the_end_of_the_time", {1000, 1000}, {{1000, 1000}, milliseconds(500)}, true},
        SecondPress{"past_the_time", {1000, 1000}, {{1000, 1000}, milliseconds(501)}, false},
        SecondPress{"on_the_left_edge", {1000, 1000}, {{970, 1000}, milliseconds(10)}, true},
        SecondPress{"past_the_right_edge", {1000, 1000}, {{1031, 1000}, milliseconds(10)}, false},
        SecondPress{"on_the_bottom_edge", {1000, 1000}, {{1000, 1060}, milliseconds(10)}, true},
        SecondPress{"past_the_top_edge", {1000, 1000}, {{1000, 939}, milliseconds(10)}, false},
        SecondPress{
            "at_the_far_ends_of_the_range", {kLeast, 0}, {{kMost, 0}, milliseconds(0)}, false}),
    [](const auto& p) { return std::string(p.param.what); });

}  // namespace
