// How a recorded frame is shown when the user sets its look: the histogram of its grey values,
// black and white levels (automatic ones from the histogram), inversion and a false-colour map,
// turned into a 256-entry colour table and one table index a pixel.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace xelmor {

struct FrameView;

// The colour maps, in the order the display control lists them.
enum class ColourMap { Grey, Hot, Cool, Green };
inline constexpr std::array<const char*, 4> kColourMapNames = {"Grey", "Hot", "Cool", "Green"};

// The grey values of a frame counted in bins between its darkest and its brightest pixel.
struct FrameHistogram {
    double min = 0, max = 0;
    // Bin i holds the values from first + i x width up to the next bin's start.
    double first = 0, width = 1;
    std::vector<std::uint64_t> counts; // empty for a frame without pixels
    std::uint64_t total = 0;

    // The grey value below which `fraction` of the pixels lie (read between bin edges, each
    // bin's pixels counting as spread evenly over it).
    double Percentile(double fraction) const;
};

// At most this many bins; a frame of whole numbers spanning fewer values has one bin a value.
inline constexpr std::size_t kHistogramBins = 1024;

FrameHistogram HistogramOf(const FrameView& frame);

// How the frame is shown: grey values at or below `black` take the first colour of the map,
// those at or above `white` the last; `invert` turns the map round.
struct DisplayLevels {
    double black = 0, white = 255;
    bool invert = false;
    ColourMap map = ColourMap::Grey;

    bool operator==(const DisplayLevels&) const = default;
};

// The share of pixels left below the automatic black level and above the automatic white one:
// the faint ground shows its noise and every spot stands out in the brightest colours.
inline constexpr double kAutoBlackFraction = 0.005;
inline constexpr double kAutoWhiteFraction = 0.998;

// Black and white levels from the histogram (the frame's full range when the percentiles meet);
// the map and inversion as given.
DisplayLevels AutoLevels(const FrameHistogram& histogram, ColourMap map = ColourMap::Grey,
                         bool invert = false);

// The 256 colours of the map (0xRRGGBB), inverted when asked.
std::array<std::uint32_t, 256> ColourTable(ColourMap map, bool invert);

// The table index of every pixel, row by row from the top, `stride` bytes a row in `out`.
void MapToIndices(const FrameView& frame, const DisplayLevels& levels, std::uint8_t* out,
                  std::size_t stride);

} // namespace xelmor
