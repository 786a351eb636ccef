// Editing peaks by hand: the peak under a point, a peak measured where the user points (bright
// and dark spots, 8 and 16 bits), nothing where no spot stands out or off the image, and the
// order a new peak takes.
#include "xelmor/index/peak_edit.h"

#include "bench/cases.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace xelmor {
namespace {

// A measured peak lies this close to its spot's true centre, pixels (the spots stand over
// 40 noise sigmas high).
constexpr double kCentroidPx = 0.1;

TEST(PeakNear, TakesTheNearestWithinTheRadiusAndTheStrongerOfTwoAsNear) {
    const PeakList peaks{{0, 0, 9}, {1, 0, 8}, {-1, 0, 7}, {5, 5, 6}};
    struct Case {
        double x, y, radius;
        int expected;
    };
    const Case cases[] = {
        {0.1, 0, 0.5, 0},  // on the first
        {0.9, 0, 0.5, 1},  // nearer the second
        {0.5, 0, 0.6, 0},  // halfway between two: the stronger
        {3, 3, 1.0, -1},   // nothing within the radius
        {5, 5.99, 1.0, 3}, // just inside
        {5, 6.01, 1.0, -1} // just outside
    };
    for (const Case& c : cases)
        EXPECT_EQ(PeakNear(peaks, c.x, c.y, c.radius), c.expected) << c.x << ", " << c.y;
    EXPECT_EQ(PeakNear({}, 0, 0, 1), -1);
}

TEST(InsertPeak, KeepsTheListStrongestFirstAfterEqualOnes) {
    PeakList peaks{{0, 0, 9}, {1, 0, 5}, {2, 0, 5}, {3, 0, 1}};
    EXPECT_EQ(InsertPeak(peaks, {7, 7, 5}), 3);
    EXPECT_EQ(InsertPeak(peaks, {8, 8, 10}), 0);
    EXPECT_EQ(InsertPeak(peaks, {9, 9, 0}), 6);
    std::vector<double> x;
    for (const ObservedPeak& p : peaks)
        x.push_back(p.x);
    EXPECT_EQ(x, (std::vector<double>{8, 0, 1, 2, 7, 3, 9}));
}

struct PointCase {
    std::string name;
    PixelType type;
    bool dark;
    SpotPolarity polarity;
};

class MeasurePeakAtTest : public ::testing::TestWithParam<PointCase> {};

TEST_P(MeasurePeakAtTest, FindsTheSpotNearThePointAndNothingWhereNoneIs) {
    const PointCase& c = GetParam();
    SyntheticFrameSettings s;
    s.width = 512;
    s.height = 384;
    s.type = c.type;
    s.dark = c.dark;
    s.placement = FramePlacement{50.0, 3.0, -2.0};
    s.spotSigma = 1.8;
    if (c.type == PixelType::U8) {
        s.peakHeight = 200, s.background = 30, s.readNoise = 1.5, s.shotNoise = false;
        s.slopeX = s.slopeY = 0.01;
    }
    // Spots well inside the frame, at fractions of a pixel.
    const PeakList spots{{3.0 + 10.031, -2.0 + 5.017, 1.0},
                         {3.0 - 12.444, -2.0 - 7.5, 0.5},
                         {3.0 + 1.2, -2.0 - 3.3, 0.8}};
    const Frame frame = RenderSyntheticFrame(spots, s);
    const double mmPerPx = s.placement.widthMm / s.width;
    PointPeakOptions o;
    o.polarity = c.polarity;
    for (const ObservedPeak& spot : spots) {
        // A click a few pixels off the spot's centre.
        const auto at = MeasurePeakAt(frame.View(), s.placement, spot.x + 3.2 * mmPerPx,
                                      spot.y - 2.1 * mmPerPx, o);
        ASSERT_TRUE(at.has_value()) << spot.x;
        EXPECT_LT(std::hypot(at->x - spot.x, at->y - spot.y) / mmPerPx, kCentroidPx) << spot.x;
        EXPECT_GT(at->intensity, 0);
        EXPECT_FALSE(at->saturated);
        EXPECT_FALSE(at->edge);
    }
    // The strongest spot gives the largest intensity.
    const auto strong = MeasurePeakAt(frame.View(), s.placement, spots[0].x, spots[0].y, o);
    const auto weak = MeasurePeakAt(frame.View(), s.placement, spots[1].x, spots[1].y, o);
    ASSERT_TRUE(strong && weak);
    EXPECT_GT(strong->intensity, weak->intensity);
    // Plain background, and points off the image.
    EXPECT_FALSE(MeasurePeakAt(frame.View(), s.placement, 3.0 - 15, -2.0 + 12, o));
    EXPECT_FALSE(MeasurePeakAt(frame.View(), s.placement, 3.0 + 25.1, -2.0, o));
    EXPECT_FALSE(MeasurePeakAt(frame.View(), s.placement, 3.0, -2.0 - 19, o));
    EXPECT_FALSE(MeasurePeakAt(FrameView{}, s.placement, spots[0].x, spots[0].y, o));
}

INSTANTIATE_TEST_SUITE_P(
    Frames, MeasurePeakAtTest,
    ::testing::Values(PointCase{"Bright16", PixelType::U16, false, SpotPolarity::Automatic},
                      PointCase{"Bright8", PixelType::U8, false, SpotPolarity::Bright},
                      PointCase{"Dark16", PixelType::U16, true, SpotPolarity::Automatic},
                      PointCase{"Dark8", PixelType::U8, true, SpotPolarity::Dark}),
    [](const auto& info) { return info.param.name; });

TEST(MeasurePeakAt, SaysWhenTheSpotIsCutByTheBorderOrSaturated) {
    SyntheticFrameSettings s;
    s.width = 256;
    s.height = 256;
    s.placement = FramePlacement{25.6, 0, 0};
    s.peakHeight = 200000;                // far beyond 16 bits: the top is clipped
    const PeakList spots{{12.7, 0, 1.0}}; // 1 pixel from the right border
    const Frame frame = RenderSyntheticFrame(spots, s);
    const auto at = MeasurePeakAt(frame.View(), s.placement, 12.6, 0.05);
    ASSERT_TRUE(at.has_value());
    EXPECT_TRUE(at->edge);
    EXPECT_TRUE(at->saturated);
}

} // namespace
} // namespace xelmor
