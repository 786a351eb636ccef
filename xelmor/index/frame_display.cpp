/*
 * Turns a frame's grey values into display colours. HistogramOf counts the finite pixel values
 * into bins, Percentile reads grey levels off those counts, and AutoLevels turns two percentiles
 * into black and white levels. ColourTable builds a map's 256 colours, and MapToIndices turns each
 * pixel into an index into such a table through the levels. The caller builds the table and the
 * indices separately and joins them when drawing, so changing the map or inversion does not redo
 * the indices.
 */
#include "xelmor/index/frame_display.h"

#include <algorithm>
#include <cmath>

#include "xelmor/index/frame.h"

namespace xelmor {

namespace {

bool WholeNumbers(PixelType type) {
    return type == PixelType::U8 || type == PixelType::U16;
}

std::uint32_t Rgb(int r, int g, int b) {
    // Each channel is clamped to 0..255 before packing as 0xRRGGBB, so the map formulas may run
    // below 0 or past 255.
    const auto c = [](int v) { return static_cast<std::uint32_t>(std::clamp(v, 0, 255)); };
    return c(r) << 16 | c(g) << 8 | c(b);
}

// The table index of grey value v.
std::uint8_t IndexOf(double v, double black, double scale) {
    // Example: black 100 and white 200 give scale 2.55, so v 150 gives 127.5, rounded to 128.
    // Values below black clamp to 0 and values above white clamp to 255.
    const double i = std::round((v - black) * scale);
    return static_cast<std::uint8_t>(std::clamp(i, 0.0, 255.0));
}

} // namespace

double FrameHistogram::Percentile(double fraction) const {
    if (counts.empty() || total == 0)
        return min;
    // Example: counts {2, 2}, first 0, width 1 and fraction 0.5 give want 2. Bin 0 reaches it,
    // giving 0 + (0 + 2/2) x 1 = 1.
    const double want = std::clamp(fraction, 0.0, 1.0) * static_cast<double>(total);
    double below = 0;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        const double c = static_cast<double>(counts[i]);
        // The c > 0 test skips empty bins, so a fraction of 0 lands at the start of the first
        // occupied bin rather than at first.
        if (below + c >= want && c > 0)
            return std::clamp(first + (static_cast<double>(i) + (want - below) / c) * width, min,
                              max);
        below += c;
    }
    return max;
}

FrameHistogram HistogramOf(const FrameView& frame) {
    FrameHistogram h;
    if (!frame.Valid())
        return h;
    double lo = frame.At(0, 0), hi = lo;
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            const double v = frame.At(x, y);
            if (std::isfinite(v)) {
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
        }
    }
    h.min = lo;
    h.max = hi;
    // A whole-number frame spanning at most kHistogramBins values gets one bin per value, centred
    // on it by starting half a value below lo. Example: lo 10 and hi 12 give 3 bins from 9.5, and
    // value 11 falls at 1.5, which is bin 1.
    const bool narrow = WholeNumbers(frame.type) && hi - lo + 1 <= kHistogramBins;
    const std::size_t bins = narrow ? static_cast<std::size_t>(hi - lo + 1) : kHistogramBins;
    h.counts.assign(bins, 0);
    h.first = narrow ? lo - 0.5 : lo;
    // A flat frame with non-whole values (hi equal to lo) keeps width 1, so the division below
    // stays finite.
    h.width = narrow || !(hi > lo) ? 1.0 : (hi - lo) / static_cast<double>(bins);
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            const double v = frame.At(x, y);
            if (!std::isfinite(v))
                continue;
            const double at = (v - h.first) / h.width;
            // In the wide case hi lands exactly at index bins; the clamp puts it into the last
            // bin.
            const auto i = static_cast<std::size_t>(std::clamp(at, 0.0, bins - 1.0));
            ++h.counts[i];
            ++h.total;
        }
    }
    return h;
}

DisplayLevels AutoLevels(const FrameHistogram& histogram, ColourMap map, bool invert) {
    DisplayLevels l;
    l.map = map;
    l.invert = invert;
    l.black = histogram.Percentile(kAutoBlackFraction);
    l.white = histogram.Percentile(kAutoWhiteFraction);
    // This fallback covers percentiles that meet, e.g. in a frame of one value. It uses the full
    // range, or min to min + 1 when the frame is flat, keeping white above black.
    if (!(l.white > l.black)) {
        l.black = histogram.min;
        l.white = histogram.max > histogram.min ? histogram.max : histogram.min + 1;
    }
    return l;
}

std::array<std::uint32_t, 256> ColourTable(ColourMap map, bool invert) {
    std::array<std::uint32_t, 256> table{};
    for (int i = 0; i < 256; ++i) {
        std::uint32_t c = 0;
        switch (map) {
        case ColourMap::Grey:
            c = Rgb(i, i, i);
            break;
        case ColourMap::Hot: // black, red, yellow, white
            // Example: i 85 is full red, i 170 is red plus green (yellow), and i 255 is white.
            // Each channel rises over its own third of the table.
            c = Rgb(3 * i, 3 * i - 255, 3 * i - 510);
            break;
        case ColourMap::Cool: // black, blue, cyan, white
            c = Rgb(3 * i - 510, 3 * i - 255, 3 * i);
            break;
        case ColourMap::Green: // black, green, white
            c = Rgb(2 * i - 255, 2 * i, 2 * i - 255);
            break;
        }
        // Inverting stores colour i at 255 - i, so index 0 shows the map's last colour.
        table[static_cast<std::size_t>(invert ? 255 - i : i)] = c;
    }
    return table;
}

void MapToIndices(const FrameView& frame, const DisplayLevels& levels, std::uint8_t* out,
                  std::size_t stride) {
    if (!frame.Valid())
        return;
    const double range = levels.white - levels.black;
    // A zero or negative range makes the mapping a threshold: values above black give 255 and all
    // others give 0.
    const double scale = range > 0 ? 255.0 / range : 0.0;
    // Whole numbers of 8 or 16 bits: every value's index once, then a look-up a pixel.
    if (WholeNumbers(frame.type)) {
        // The pixel value serves directly as the table index, so the table has one entry for every
        // value of the type.
        std::vector<std::uint8_t> lookUp(frame.type == PixelType::U8 ? 256 : 65536);
        for (std::size_t v = 0; v < lookUp.size(); ++v)
            lookUp[v] = range > 0 ? IndexOf(static_cast<double>(v), levels.black, scale)
                                  : (static_cast<double>(v) > levels.black ? 255 : 0);
        for (int y = 0; y < frame.height; ++y) {
            // stride may be larger than width; only the first width bytes of each row are written.
            std::uint8_t* row = out + static_cast<std::size_t>(y) * stride;
            for (int x = 0; x < frame.width; ++x)
                row[x] = lookUp[static_cast<std::size_t>(frame.At(x, y))];
        }
        return;
    }
    for (int y = 0; y < frame.height; ++y) {
        std::uint8_t* row = out + static_cast<std::size_t>(y) * stride;
        for (int x = 0; x < frame.width; ++x) {
            const double v = frame.At(x, y);
            row[x] = range > 0 ? IndexOf(v, levels.black, scale) : (v > levels.black ? 255 : 0);
        }
    }
}

} // namespace xelmor
