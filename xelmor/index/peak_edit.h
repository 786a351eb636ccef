// Editing observed peaks by hand: the peak at a point of the film, a peak measured where the user
// points on the recorded frame, and taking peaks out of and into a list kept strongest first.
#pragma once

#include <optional>

#include "xelmor/index/frame.h"
#include "xelmor/index/peak_search.h"
#include "xelmor/index/peaks.h"

namespace xelmor {

// The index of the peak nearest to (x, y) mm within `radiusMm`, or -1 when none lies so close.
// Of two peaks at the same distance the earlier (stronger) one is taken.
int PeakNear(const PeakList& peaks, double x, double y, double radiusMm);

struct PointPeakOptions {
    // Which way the spots stand out; Automatic takes the side that stands out more around the
    // point.
    SpotPolarity polarity = SpotPolarity::Automatic;
    // The highest pixel within this many pixels of the point starts the centroid.
    int reach = 6;
    // It stands this many noise sigmas above the background, and of the 3 x 3 pixels around it
    // (itself included) at least `minPixels` stand half as high: noise alone is no spot.
    double threshold = 3.0;
    int minPixels = 3;
    // Half the side of the square over which the centroid and the intensity are taken, pixels,
    // and the centroid floor in noise sigmas, as the spot search takes them.
    int spotRadius = 4;
    double centroidFloor = 2.0;
    // The smallest noise sigma, grey values.
    double noiseFloor = 0.5;
};

// The peak the user points at: (x, y) mm on the film, the frame placed by `placement`. The local
// background and its noise are the median and the spread of a ring of pixels around the point;
// the highest pixel above it within the reach starts a centroid taken as the spot search takes
// it. Nothing when the point lies off the frame, the frame has no pixels, or no spot stands out
// of the background near the point.
std::optional<ObservedPeak> MeasurePeakAt(const FrameView& frame, const FramePlacement& placement,
                                          double x, double y, const PointPeakOptions& options = {});

// Inserts `peak` after every peak at least as strong; returns its index.
int InsertPeak(PeakList& peaks, const ObservedPeak& peak);

} // namespace xelmor
