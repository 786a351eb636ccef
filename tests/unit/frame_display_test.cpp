// How a recorded frame is shown when the user sets its look: the histogram and its
// percentiles, automatic levels that keep the ground dark and every spot bright, the colour
// maps turned round, and the table index of each pixel.
#include "xelmor/index/frame_display.h"

#include "bench/cases.h"
#include "xelmor/index/frame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace xelmor {
namespace {

Frame Values16(int w, int h, const std::vector<std::uint16_t>& v) {
    Frame f = Frame::Zero(w, h, PixelType::U16);
    f.pixels = v;
    return f;
}

TEST(FrameHistogram, CountsEveryValueAndReadsPercentilesBetweenBinEdges) {
    // 0..99 once each: a bin a value.
    std::vector<std::uint16_t> v;
    for (int i = 0; i < 100; ++i)
        v.push_back(static_cast<std::uint16_t>(1000 + i));
    const FrameHistogram h = HistogramOf(Values16(10, 10, v).View());
    EXPECT_EQ(h.min, 1000);
    EXPECT_EQ(h.max, 1099);
    EXPECT_EQ(h.total, 100u);
    ASSERT_EQ(h.counts.size(), 100u);
    EXPECT_EQ(h.counts.front(), 1u);
    EXPECT_NEAR(h.Percentile(0.5), 1049.5, 1e-9);
    EXPECT_NEAR(h.Percentile(0.0), 1000, 1e-9);
    EXPECT_NEAR(h.Percentile(1.0), 1099, 1e-9);

    // A wide range: at most kHistogramBins bins, every pixel counted.
    const FrameHistogram wide = HistogramOf(Values16(2, 2, {0, 100, 40000, 65535}).View());
    EXPECT_EQ(wide.counts.size(), kHistogramBins);
    EXPECT_EQ(wide.total, 4u);
    EXPECT_EQ(wide.counts.front(), 1u);
    EXPECT_EQ(wide.counts.back(), 1u);

    EXPECT_TRUE(HistogramOf(FrameView{}).counts.empty());
}

TEST(AutoLevels, PutBlackInTheGroundAndWhiteBelowTheSpots) {
    SyntheticFrameSettings s;
    s.width = 512;
    s.height = 512;
    s.placement = FramePlacement{50, 0, 0};
    s.slopeX = s.slopeY = 0;
    const PeakList spots{{5, 5, 1.0}, {-10, 3, 0.2}, {12, -8, 0.05}};
    const Frame frame = RenderSyntheticFrame(spots, s);
    const DisplayLevels l = AutoLevels(HistogramOf(frame.View()), ColourMap::Hot, true);
    // Ground 1000 with noise of about 33: black a few sigmas below it, white a few above it, and
    // even the weakest spot's centre (about 2000) far above white.
    EXPECT_LT(l.black, 1000);
    EXPECT_GT(l.black, 850);
    EXPECT_GT(l.white, 1000);
    EXPECT_LT(l.white, 1300);
    EXPECT_EQ(l.map, ColourMap::Hot);
    EXPECT_TRUE(l.invert);

    // One grey value: the frame's own range, white one above black.
    const DisplayLevels flat = AutoLevels(HistogramOf(Values16(2, 2, {7, 7, 7, 7}).View()));
    EXPECT_EQ(flat.black, 7);
    EXPECT_EQ(flat.white, 8);
}

TEST(ColourTable, RunsFromBlackToWhiteAndTurnsRound) {
    for (ColourMap map : {ColourMap::Grey, ColourMap::Hot, ColourMap::Cool, ColourMap::Green}) {
        const auto t = ColourTable(map, false);
        EXPECT_EQ(t.front(), 0x000000u) << static_cast<int>(map);
        EXPECT_EQ(t.back(), 0xFFFFFFu) << static_cast<int>(map);
        const auto r = ColourTable(map, true);
        for (std::size_t i = 0; i < 256; ++i)
            ASSERT_EQ(r[i], t[255 - i]);
    }
    EXPECT_EQ(ColourTable(ColourMap::Grey, false)[128], 0x808080u);
    EXPECT_EQ(ColourTable(ColourMap::Hot, false)[85], 0xFF0000u);    // red before yellow
    EXPECT_EQ(ColourTable(ColourMap::Cool, false)[85], 0x0000FFu);   // blue before cyan
    EXPECT_EQ(ColourTable(ColourMap::Green, false)[127], 0x00FE00u); // green before white
}

TEST(MapToIndices, ClampsBelowBlackAndAboveWhiteAndScalesBetween) {
    const Frame frame = Values16(5, 2, {0, 100, 151, 200, 65535, 99, 101, 125, 175, 201});
    DisplayLevels l;
    l.black = 100;
    l.white = 200;
    std::vector<std::uint8_t> out(2 * 8, 77); // 8 bytes a row: the padding stays
    MapToIndices(frame.View(), l, out.data(), 8);
    const std::vector<std::uint8_t> expected{0, 0, 130, 255, 255, 77, 77, 77,
                                             0, 3, 64,  191, 255, 77, 77, 77};
    EXPECT_EQ(out, expected);

    // Black and white at one value: a step there.
    l.white = 100;
    MapToIndices(frame.View(), l, out.data(), 8);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[2], 255);
}

} // namespace
} // namespace xelmor
