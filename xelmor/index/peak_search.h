// The spot search: the peaks of a recorded frame in film mm, strongest first.
#pragma once

#include <cstddef>
#include <string>

#include "structfile/message.h"
#include "xelmor/index/frame.h"
#include "xelmor/index/peaks.h"

namespace xelmor {

class WorkerPool;

// Which way the spots stand out of the ground.
enum class SpotPolarity {
    Automatic, // guessed from the frame: the side with more and stronger outliers
    Bright,    // bright spots on a dark ground (a CCD frame)
    Dark,      // dark spots on a light ground (a scanned film): the frame is read inverted
};

struct PeakSearchOptions {
    SpotPolarity polarity = SpotPolarity::Automatic;
    // A peak's highest pixel stands this many noise sigmas above the local background.
    double threshold = 5.0;
    // Of the 3 x 3 pixels around a peak's highest pixel (itself included) at least this many
    // stand half the threshold above the background: a lone hot pixel is no peak.
    int minPixels = 3;
    // The highest pixels of two peaks lie at least this far apart, pixels; of two closer ones
    // the higher is kept.
    double minSeparation = 5.0;
    // Half the side of the square around a peak's highest pixel over which its centroid and
    // its intensity are taken, pixels (4: 9 x 9 pixels).
    int spotRadius = 4;
    // Each pixel weighs in the centroid with its height less this many noise sigmas (nothing
    // when lower): the noise of the square's many background pixels then hardly pulls the
    // centroid toward the square's centre, while the spot's own profile keeps its centre.
    double centroidFloor = 2.0;
    // Side of the cells of the background grid, pixels: the median of each cell, smoothed over
    // its neighbours and interpolated between cell centres, is the local background. Cells
    // should be several spot diameters wide.
    int backgroundCell = 32;
    // The smallest noise sigma, grey values: a frame without noise (a drawn test frame, a
    // quantised flat ground) still needs a threshold. Half a grey value suits integer frames.
    double noiseFloor = 0.5;
    // At most this many peaks are listed (the strongest).
    std::size_t maxPeaks = 100000;
};

struct PeakSearchResult {
    PeakList peaks;          // film mm, strongest first
    bool inverted = false;   // dark spots were searched (the frame was read inverted)
    double noise = 0;        // the median noise sigma of the background cells, grey values
    std::size_t dropped = 0; // peaks found beyond maxPeaks, not listed
};

// Finds the spots of `frame`, placed on the film by `placement`. Each peak's position is the
// centroid of its square's pixels weighted by their height above the background (less the
// centroid floor), its intensity the sum of those heights; it is flagged saturated when a pixel of
// its square reaches the frame's overload value (for dark spots: 0), and edge when its square
// reaches past the frame's border. `pool` (optional) shares the work out over its threads; the
// result is the same. A frame without pixels or a placement without a positive width gives no
// peaks.
PeakSearchResult SearchPeaks(const FrameView& frame, const FramePlacement& placement,
                             const PeakSearchOptions& options = {}, WorkerPool* pool = nullptr);

// "No peaks were found in the image " + file + "." with the stop icon.
Message NoPeaksFoundMessage(const std::string& file);

// "The spot search found " + found + " peaks; the " + kept + " strongest are kept." with the
// information icon.
Message PeaksDroppedMessage(std::size_t found, std::size_t kept);

} // namespace xelmor
