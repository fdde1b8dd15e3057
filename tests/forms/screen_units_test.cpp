#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

#include "forms/screen_units.h"

namespace {

using namespace forms;

constexpr std::array<double, 4> kScales{1.0, 1.25, 1.5, 2.0};

struct DpiCase {
    double dpi;
    int twipsPerPixel;
    int logicalX;                // of a place stored as x=6000 twips
    std::array<int, 4> deviceX;  // that place at each of kScales
};

void PrintTo(const DpiCase& c, std::ostream* out) { *out << c.dpi << " dpi"; }

class ScreenUnitsAtDpi : public testing::TestWithParam<DpiCase> {};

TEST_P(ScreenUnitsAtDpi, AStoredPlaceLandsOnOneDevicePixelAtEveryScaleAndComesBackUnchanged) {
    const DpiCase& c = GetParam();
    EXPECT_EQ(TwipsPerPixel(c.dpi), c.twipsPerPixel);
    const int logical = TwipsToPixels(6000, c.twipsPerPixel);
    EXPECT_EQ(logical, c.logicalX);
    for (std::size_t i = 0; i < kScales.size(); ++i) {
        const double scale = kScales[i];
        const int device = LogicalToDevice(logical, scale);
        EXPECT_EQ(device, c.deviceX[i]) << "at scale " << scale;
        // What the screen reports goes back to the logical place it came from, and that to
        // the same twips over any number of starts.
        const int back = DeviceToLogical(device, scale);
        EXPECT_EQ(back, logical) << "at scale " << scale;
        const int stored = PixelsToTwips(back, c.twipsPerPixel);
        EXPECT_EQ(TwipsToPixels(stored, c.twipsPerPixel), logical);
        EXPECT_EQ(LogicalToDevice(TwipsToPixels(stored, c.twipsPerPixel), scale), device);
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenUnitsAtDpi,
                         testing::Values(DpiCase{96, 15, 400, {400, 500, 600, 800}},
                                         DpiCase{120, 12, 500, {500, 625, 750, 1000}},
                                         DpiCase{125, 11, 545, {545, 681, 818, 1090}},
                                         DpiCase{144, 10, 600, {600, 750, 900, 1200}},
                                         DpiCase{192, 7, 857, {857, 1071, 1286, 1714}}),
                         [](const auto& p) {
                             return std::to_string(static_cast<int>(p.param.dpi)) + "dpi";
                         });

TEST(ScreenUnits, EveryLogicalPlaceSurvivesTheRoundTripThroughDevicePixels) {
    for (const double scale : kScales)
        for (int origin : {0, -1280, 1920})
            for (int logical = -3000; logical <= 6000; ++logical)
                ASSERT_EQ(DeviceToLogical(LogicalToDevice(logical, scale, origin), scale, origin),
                          logical)
                    << "scale " << scale << ", origin " << origin;
}

TEST(ScreenUnits, APointerDistanceOfWholeLogicalPixelsMovesByExactlyThatMany) {
    for (const double scale : kScales)
        for (int start = 100; start <= 1000; ++start) {
            const int device = LogicalToDevice(start, scale);
            // 60 device pixels are whole logical pixels at every scale here: 60, 48, 40, 30.
            for (int by : {60, -60, 120, 30}) {
                const int moved = DeviceToLogical(device + by, scale);
                ASSERT_EQ(LogicalToDevice(moved, scale) - device, by)
                    << "scale " << scale << ", start " << start << ", by " << by;
            }
        }
}

TEST(ScreenUnits, ARectOnAScreenRightOfThePrimaryScalesFromThatScreensCorner) {
    // A second monitor at 1920 device pixels, at 1.5: its corner stays, the rest scales.
    EXPECT_EQ(LogicalToDevice(1920, 1.5, 1920), 1920);
    EXPECT_EQ(LogicalToDevice(2020, 1.5, 1920), 2070);
    EXPECT_EQ(DeviceToLogical(2070, 1.5, 1920), 2020);
}

TEST(ScreenUnits, RoundsHalvesAwayFromZero) {
    EXPECT_EQ(RoundToWhole(312.5), 313);
    EXPECT_EQ(RoundToWhole(-312.5), -313);
    EXPECT_EQ(RoundToWhole(312.49), 312);
    EXPECT_EQ(TwipsToPixels(22, 15), 1);  // 1.47
    EXPECT_EQ(TwipsToPixels(23, 15), 2);  // 1.53
    EXPECT_EQ(TwipsToPixels(-23, 15), -2);
    EXPECT_EQ(LogicalToDevice(250, 1.25), 313);
}

TEST(ScreenUnits, AScreenThatReportsNoUsableDpiCountsAsTheUsual96) {
    for (double dpi : {0.0, -96.0, std::numeric_limits<double>::quiet_NaN(),
                       std::numeric_limits<double>::infinity(), 5000.0})
        EXPECT_EQ(TwipsPerPixel(dpi), 15) << dpi;
    EXPECT_EQ(TwipsPerPixel(95.6), 15);  // counts as 96
    EXPECT_EQ(TwipsPerPixel(119.9), 12);
    // No ratio known: the pixels are taken as they are.
    EXPECT_EQ(LogicalToDevice(400, 0), 400);
    EXPECT_EQ(DeviceToLogical(400, std::numeric_limits<double>::quiet_NaN()), 400);
}

TEST(ScreenUnits, TheLabelFontsEmAtThePicturesScale) {
    EXPECT_EQ(PointsToPixels(14.25, kPictureDotsPerInch), 19);
    EXPECT_EQ(PointsToPixels(14.25, 120), 24);  // 23.75
    EXPECT_EQ(PointsToPixels(9, 96), 12);
}

}  // namespace
