// The spot search on frames made from known spots: positions to a fraction of a pixel, no
// peaks that are not there, the flags, dark spots on a light film, and where the image lies.
#include "xelmor/index/peak_search.h"

#include "bench/cases.h"
#include "xelmor/core/view_mapping.h"
#include "xelmor/core/worker_pool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <variant>
#include <vector>

namespace xelmor {
namespace {

// A found spot lies this close to its true centre. Noise limits any centroid to about
// 0.8 sigma / height per axis; the frames' spots stand at least 40 sigma high.
constexpr double kCentroidPx = 0.1;
constexpr double kMatchPx = 3.0; // a found peak belongs to the true spot this close
constexpr double kPlacementMm = 1e-12;

// Spots at random places at least 16 pixels apart and 12 from the border, intensities spread
// over a factor of `range` (the weakest is 1 / range of the strongest).
PeakList RandomSpots(const SyntheticFrameSettings& s, int count, double range, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> px(12, s.width - 13), py(12, s.height - 13);
    std::uniform_real_distribution<double> level(0, 1);
    PeakList spots;
    std::vector<FramePlacement::Point> at;
    while (static_cast<int>(spots.size()) < count) {
        const FramePlacement::Point p{px(random), py(random)};
        bool free = true;
        for (const auto& q : at)
            free = free && std::hypot(p.x - q.x, p.y - q.y) >= 16;
        if (!free)
            continue;
        at.push_back(p);
        const FramePlacement::Point mm = s.placement.ToFilm(p.x, p.y, s.width, s.height);
        spots.push_back({mm.x, mm.y, std::pow(range, -level(random)), false, false});
    }
    spots[0].intensity = 1; // the strongest reaches the full peak height
    return spots;
}

// The distance in pixels between a found peak and a true spot.
double PixelDistance(const SyntheticFrameSettings& s, const ObservedPeak& a,
                     const ObservedPeak& b) {
    const double mmPerPixel = s.placement.widthMm / s.width;
    return std::hypot(a.x - b.x, a.y - b.y) / mmPerPixel;
}

struct FrameCase {
    std::string name;
    PixelType type;
    bool dark;
    SpotPolarity polarity;
};

void PrintTo(const FrameCase& c, std::ostream* os) {
    *os << c.name;
}

// A frame of 40 spots of the case's kind: 16-bit as a CCD records it (background 1000 with a
// slope, read and shot noise), or 8-bit as a scan (background 40, noise 1.5); the weakest spot
// stands about 40 sigma high.
SyntheticFrameSettings FrameSettings(const FrameCase& c) {
    SyntheticFrameSettings s;
    s.width = 640;
    s.height = 480;
    s.placement = {64.0, 3.5, -2.25};
    s.type = c.type;
    s.dark = c.dark;
    if (c.type == PixelType::U8) {
        s.background = 40;
        s.slopeX = 0.02;
        s.slopeY = -0.01;
        s.peakHeight = 200;
        s.readNoise = 1.5;
        s.shotNoise = false;
    }
    return s;
}

double IntensityRange(const FrameCase& c) {
    return c.type == PixelType::U8 ? 3.0 : 8.0;
}

class PeakSearchFrameTest : public ::testing::TestWithParam<FrameCase> {};

TEST_P(PeakSearchFrameTest, FindsEverySpotAtItsCentreAndNothingElse) {
    const FrameCase& c = GetParam();
    const SyntheticFrameSettings s = FrameSettings(c);
    const PeakList truth = RandomSpots(s, 40, IntensityRange(c), 5);
    const Frame frame = RenderSyntheticFrame(truth, s);
    PeakSearchOptions o;
    o.polarity = c.polarity;
    const PeakSearchResult r = SearchPeaks(frame.View(), s.placement, o);
    EXPECT_EQ(r.inverted, c.dark);
    EXPECT_EQ(r.peaks.size(), truth.size());
    std::vector<int> found(truth.size(), 0);
    for (const ObservedPeak& p : r.peaks) {
        std::size_t best = 0;
        for (std::size_t i = 1; i < truth.size(); ++i)
            if (PixelDistance(s, p, truth[i]) < PixelDistance(s, p, truth[best]))
                best = i;
        const double d = PixelDistance(s, p, truth[best]);
        ASSERT_LT(d, kMatchPx) << "a peak where there is no spot: " << p.x << ", " << p.y;
        EXPECT_LT(d, kCentroidPx) << "spot " << best << " of intensity " << truth[best].intensity;
        EXPECT_FALSE(p.saturated);
        EXPECT_FALSE(p.edge);
        ++found[best];
    }
    for (std::size_t i = 0; i < truth.size(); ++i)
        EXPECT_EQ(found[i], 1) << "spot " << i << " of intensity " << truth[i].intensity;
    // Strongest first, and the strongest spot is the first peak.
    for (std::size_t i = 1; i < r.peaks.size(); ++i)
        EXPECT_GE(r.peaks[i - 1].intensity, r.peaks[i].intensity);
    ASSERT_FALSE(r.peaks.empty());
    EXPECT_LT(PixelDistance(s, r.peaks[0], truth[0]), kCentroidPx);
}

TEST_P(PeakSearchFrameTest, ThreadsGiveTheSamePeaks) {
    const FrameCase& c = GetParam();
    const SyntheticFrameSettings s = FrameSettings(c);
    const Frame frame = RenderSyntheticFrame(RandomSpots(s, 40, IntensityRange(c), 9), s);
    PeakSearchOptions o;
    o.polarity = c.polarity;
    WorkerPool pool;
    const PeakSearchResult alone = SearchPeaks(frame.View(), s.placement, o);
    const PeakSearchResult shared = SearchPeaks(frame.View(), s.placement, o, &pool);
    ASSERT_EQ(alone.peaks.size(), shared.peaks.size());
    for (std::size_t i = 0; i < alone.peaks.size(); ++i) {
        EXPECT_EQ(alone.peaks[i].x, shared.peaks[i].x);
        EXPECT_EQ(alone.peaks[i].y, shared.peaks[i].y);
        EXPECT_EQ(alone.peaks[i].intensity, shared.peaks[i].intensity);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Frames, PeakSearchFrameTest,
    ::testing::Values(FrameCase{"ccd16", PixelType::U16, false, SpotPolarity::Automatic},
                      FrameCase{"film16", PixelType::U16, true, SpotPolarity::Automatic},
                      FrameCase{"scan8", PixelType::U8, false, SpotPolarity::Automatic},
                      FrameCase{"film8", PixelType::U8, true, SpotPolarity::Automatic},
                      FrameCase{"film8_told", PixelType::U8, true, SpotPolarity::Dark},
                      FrameCase{"ccd16_told", PixelType::U16, false, SpotPolarity::Bright},
                      // Detector frames of 32-bit counts and of reals: the same counts.
                      FrameCase{"ccd32", PixelType::U32, false, SpotPolarity::Automatic},
                      FrameCase{"ccd_float", PixelType::F32, false, SpotPolarity::Automatic}),
    [](const ::testing::TestParamInfo<FrameCase>& info) { return info.param.name; });

// A real-valued frame marks pixels that measured nothing (a detector's gaps, masked pixels) as NaN
// or infinite: the search reads past them and finds the spots as on the whole frame.
TEST(PeakSearchTest, UnmeasuredPixelsOfARealFrameAreNoSpots) {
    const FrameCase c{"ccd_float", PixelType::F32, false, SpotPolarity::Automatic};
    const SyntheticFrameSettings s = FrameSettings(c);
    const PeakList truth = RandomSpots(s, 40, IntensityRange(c), 5);
    Frame frame = RenderSyntheticFrame(truth, s);
    const PeakSearchResult whole = SearchPeaks(frame.View(), s.placement);
    auto& p = std::get<std::vector<float>>(frame.pixels);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // A gap of 3 columns at the left edge, a row of NaN and a lone infinite pixel, kept away
    // from the spots.
    std::vector<bool> nearSpot(p.size(), false);
    for (const ObservedPeak& t : truth) {
        const FramePlacement::Point q = s.placement.ToPixels(t.x, t.y, s.width, s.height);
        for (int y = static_cast<int>(q.y) - 8; y <= static_cast<int>(q.y) + 8; ++y)
            for (int x = static_cast<int>(q.x) - 8; x <= static_cast<int>(q.x) + 8; ++x)
                if (x >= 0 && y >= 0 && x < s.width && y < s.height)
                    nearSpot[static_cast<std::size_t>(y) * s.width + x] = true;
    }
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * s.width + x;
            if (!nearSpot[i] && (x < 3 || y == 200))
                p[i] = nan;
        }
    for (std::size_t i = 1000; i < p.size(); ++i)
        if (!nearSpot[i]) {
            p[i] = inf;
            break;
        }
    const PeakSearchResult r = SearchPeaks(frame.View(), s.placement);
    ASSERT_EQ(r.peaks.size(), whole.peaks.size());
    for (std::size_t i = 0; i < r.peaks.size(); ++i) {
        EXPECT_NEAR(r.peaks[i].x, whole.peaks[i].x, 1e-3);
        EXPECT_NEAR(r.peaks[i].y, whole.peaks[i].y, 1e-3);
    }
}

TEST(PeakSearchTest, PureNoiseGivesHardlyAnyPeaks) {
    // Eight frames of a million pixels each, 16-bit and 8-bit, without a spot.
    int falsePeaks = 0;
    for (unsigned seed = 1; seed <= 8; ++seed) {
        SyntheticFrameSettings s;
        s.width = s.height = 1024;
        s.seed = seed;
        if (seed % 2 == 0) {
            s.type = PixelType::U8;
            s.background = 60;
            s.slopeX = s.slopeY = 0.01;
            s.readNoise = 3;
            s.shotNoise = false;
        }
        const Frame frame = RenderSyntheticFrame({}, s);
        falsePeaks += static_cast<int>(SearchPeaks(frame.View(), s.placement).peaks.size());
    }
    EXPECT_LE(falsePeaks, 2);
}

TEST(PeakSearchTest, FlatFrameWithoutNoiseHasNoPeaks) {
    SyntheticFrameSettings s;
    s.width = s.height = 200;
    s.type = PixelType::U8;
    s.background = 100;
    s.slopeX = s.slopeY = 0;
    s.readNoise = 0;
    s.shotNoise = false;
    EXPECT_TRUE(SearchPeaks(RenderSyntheticFrame({}, s).View(), s.placement).peaks.empty());
}

TEST(PeakSearchTest, SaturatedAndEdgePeaksAreFlagged) {
    SyntheticFrameSettings s;
    s.width = 400;
    s.height = 300;
    s.placement = {40.0, 0.0, 0.0};
    s.peakHeight = 200000; // the strongest spot clips at 65535
    const auto at = [&s](double px, double py, double intensity) {
        const FramePlacement::Point p = s.placement.ToFilm(px, py, s.width, s.height);
        return ObservedPeak{p.x, p.y, intensity, false, false};
    };
    const PeakList truth = {at(100.3, 150.6, 1.0), at(2.4, 80.2, 0.05), at(250.7, 297.8, 0.05),
                            at(300.1, 60.9, 0.05)};
    const Frame frame = RenderSyntheticFrame(truth, s);
    const PeakSearchResult r = SearchPeaks(frame.View(), s.placement);
    ASSERT_EQ(r.peaks.size(), truth.size());
    struct Flags {
        bool saturated, edge;
    } const expected[] = {{true, false}, {false, true}, {false, true}, {false, false}};
    for (std::size_t i = 0; i < truth.size(); ++i) {
        const ObservedPeak* p = nullptr;
        for (const ObservedPeak& q : r.peaks)
            if (PixelDistance(s, q, truth[i]) < kMatchPx)
                p = &q;
        ASSERT_NE(p, nullptr) << "spot " << i;
        EXPECT_EQ(p->saturated, expected[i].saturated) << "spot " << i;
        EXPECT_EQ(p->edge, expected[i].edge) << "spot " << i;
        // A clipped spot is still centred; the edge spots lose part of their pixels.
        if (!expected[i].edge) {
            EXPECT_LT(PixelDistance(s, *p, truth[i]), kCentroidPx) << "spot " << i;
        }
    }
    EXPECT_EQ(r.peaks[0].saturated, true);
}

TEST(PeakSearchTest, OptionsChangeWhatCounts) {
    SyntheticFrameSettings s;
    s.width = s.height = 256;
    s.placement = {25.6, 0.0, 0.0};
    const auto at = [&s](double px, double py, double intensity) {
        const FramePlacement::Point p = s.placement.ToFilm(px, py, s.width, s.height);
        return ObservedPeak{p.x, p.y, intensity, false, false};
    };
    // Two spots 4 pixels apart and a weak one about 12 sigma high.
    const PeakList truth = {at(100, 100, 1.0), at(104, 100, 0.8), at(180, 60, 0.02)};
    const Frame frame = RenderSyntheticFrame(truth, s);
    PeakSearchOptions o;
    EXPECT_EQ(SearchPeaks(frame.View(), s.placement, o).peaks.size(), 2u);
    // Closer peaks need a window small enough not to reach the neighbour's centre.
    o.minSeparation = 3;
    EXPECT_EQ(SearchPeaks(frame.View(), s.placement, o).peaks.size(), 2u);
    o.spotRadius = 1;
    EXPECT_EQ(SearchPeaks(frame.View(), s.placement, o).peaks.size(), 3u);
    o.threshold = 20;
    EXPECT_EQ(SearchPeaks(frame.View(), s.placement, o).peaks.size(), 2u);
    o.maxPeaks = 1;
    const PeakSearchResult one = SearchPeaks(frame.View(), s.placement, o);
    EXPECT_EQ(one.peaks.size(), 1u);
    EXPECT_EQ(one.dropped, 1u);
}

TEST(PeakSearchTest, AFlankMaximumDoesNotListItsSpotTwice) {
    // A broad strong spot with a narrow faint one on its flank, 8 pixels out: the faint one's
    // square reaches into the strong one's flank and its centroid walks onto the strong spot.
    SyntheticFrameSettings s;
    s.width = s.height = 64;
    s.placement = {6.4, 0.0, 0.0};
    s.readNoise = 0;
    s.shotNoise = false;
    s.slopeX = s.slopeY = 0;
    s.spotSigma = 2.2;
    s.peakHeight = 20000;
    const FramePlacement::Point strong = s.placement.ToFilm(30.3, 31.6, s.width, s.height);
    Frame frame = RenderSyntheticFrame({{strong.x, strong.y, 1.0, false, false}}, s);
    s.spotSigma = 0.7;
    s.peakHeight = 300;
    s.background = 0;
    const FramePlacement::Point faint = s.placement.ToFilm(38.3, 31.6, s.width, s.height);
    const Frame bump = RenderSyntheticFrame({{faint.x, faint.y, 1.0, false, false}}, s);
    auto& pixels = std::get<std::vector<std::uint16_t>>(frame.pixels);
    const auto& extra = std::get<std::vector<std::uint16_t>>(bump.pixels);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<std::uint16_t>(pixels[i] + extra[i]);
    const PeakSearchOptions o;
    const PeakSearchResult r = SearchPeaks(frame.View(), s.placement, o);
    ASSERT_FALSE(r.peaks.empty());
    EXPECT_LT(PixelDistance(s, r.peaks[0], {strong.x, strong.y, 1.0, false, false}), kCentroidPx);
    for (std::size_t i = 0; i < r.peaks.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_GE(PixelDistance(s, r.peaks[i], r.peaks[j]), o.minSeparation) << i << ", " << j;
}

TEST(PeakSearchTest, NothingToSearch) {
    const Frame frame = Frame::Zero(0, 0, PixelType::U16);
    EXPECT_TRUE(SearchPeaks(frame.View(), {10.0, 0, 0}).peaks.empty());
    const Frame one = Frame::Zero(1, 1, PixelType::U8);
    EXPECT_TRUE(SearchPeaks(one.View(), {10.0, 0, 0}).peaks.empty());
    const Frame some = Frame::Zero(20, 10, PixelType::U8);
    EXPECT_TRUE(SearchPeaks(some.View(), {0.0, 0, 0}).peaks.empty());
    EXPECT_TRUE(SearchPeaks(some.View(), {std::nan(""), 0, 0}).peaks.empty());
}

// The image lies where the view draws it: pixel centres in the view's logical units, turned
// into film points as the view's markers are placed, are the film points of the placement.
TEST(FramePlacementTest, PixelsLieWhereTheViewDrawsTheImage) {
    const double scale = 4;                      // logical units per 0.1 mm
    ViewFrame f = ViewExtent(scale, 2000, 1500); // film 200 x 150 mm
    f.shiftX = 35, f.shiftY = -12;               // the run's film shift, 0.1 mm
    const int w = 300, h = 200;                  // pixels
    const FramePlacement place{120.0, f.shiftX / 10, f.shiftY / 10};
    const LogicalRect r = BackImageRect(f, place.widthMm * 10, place.widthMm * 10 * h / w);
    for (const auto& [px, py] : {std::pair{0, 0}, std::pair{299, 199}, std::pair{17, 150}}) {
        const double lx = r.left + (px + 0.5) * (r.right - r.left) / w;
        const double ly = r.top - (py + 0.5) * (r.top - r.bottom) / h;
        // A marker at film point X is drawn at (X - Sx) s + W / 2, (Y - Sy) s - H / 2.
        const double filmX = (f.shiftX + (lx - f.width * 0.5) / scale) / 10;
        const double filmY = (f.shiftY + (ly + f.height * 0.5) / scale) / 10;
        const FramePlacement::Point p = place.ToFilm(px, py, w, h);
        const double unit = 1.0 / scale / 10; // one logical unit in mm
        EXPECT_NEAR(p.x, filmX, unit) << px << ", " << py;
        EXPECT_NEAR(p.y, filmY, unit) << px << ", " << py;
    }
    // The centre of the image is the film centre; the inverse undoes the mapping.
    const FramePlacement::Point c = place.ToFilm((w - 1) / 2.0, (h - 1) / 2.0, w, h);
    EXPECT_NEAR(c.x, 3.5, kPlacementMm);
    EXPECT_NEAR(c.y, -1.2, kPlacementMm);
    const FramePlacement::Point film = place.ToFilm(12.25, 187.5, w, h);
    const FramePlacement::Point back = place.ToPixels(film.x, film.y, w, h);
    EXPECT_NEAR(back.x, 12.25, 1e-9);
    EXPECT_NEAR(back.y, 187.5, 1e-9);
}

} // namespace
} // namespace xelmor
