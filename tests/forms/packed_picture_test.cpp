#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "forms/packed_picture.h"

namespace {

struct PackedCase {
    const char* what;
    std::vector<std::uint8_t> packed;
    // Rows from the bottom up, 4 pixels wide (the stride), 3 high; 9 where nothing was put.
    std::vector<std::uint8_t> rows;
    bool complete = true;
};

void PrintTo(const PackedCase& c, std::ostream* out) { *out << c.what; }

class DecodeRunLength8Case : public testing::TestWithParam<PackedCase> {};

TEST_P(DecodeRunLength8Case, PutsEachIndexWhereTheRunsSay) {
    const PackedCase& c = GetParam();
    std::vector<std::uint8_t> rows(12, 9);
    EXPECT_EQ(forms::DecodeRunLength8(c.packed, 4, 3, rows.data(), 4), c.complete);
    EXPECT_EQ(rows, c.rows);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeRunLength8Case,
    testing::Values(
        PackedCase{"runs_and_ends_of_line",
                   {4, 1, 0, 0, 2, 2, 2, 3, 0, 0, 4, 5, 0, 1},
                   {1, 1, 1, 1, 2, 2, 3, 3, 5, 5, 5, 5}},
        PackedCase{"absolute_indices_padded_to_an_even_count",
                   {0, 3, 7, 8, 6, 0, 1, 4, 0, 0, 0, 4, 1, 2, 3, 4, 0, 1},
                   {7, 8, 6, 4, 1, 2, 3, 4, 9, 9, 9, 9}},
        PackedCase{"a_delta_skips_right_and_up",
                   {1, 1, 0, 2, 2, 1, 1, 2, 0, 1},
                   {1, 9, 9, 9, 9, 9, 9, 2, 9, 9, 9, 9}},
        // Runs past the right edge or the top are cut off there, never written elsewhere.
        PackedCase{"runs_past_the_edges_are_cut",
                   {6, 1, 0, 0, 0, 0, 2, 3, 0, 0, 3, 4, 0, 1},
                   {1, 1, 1, 1, 9, 9, 9, 9, 3, 3, 9, 9}},
        PackedCase{"bits_that_end_before_their_end_mark",
                   {2, 1, 0},
                   {1, 1, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9},
                   false},
        PackedCase{
            "absolute_indices_cut_short", {0, 5, 1, 2}, std::vector<std::uint8_t>(12, 9), false}),
    [](const auto& p) { return std::string(p.param.what); });

}  // namespace
