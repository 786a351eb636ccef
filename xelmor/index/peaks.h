// Observed peaks on the film: the value the spot search produces and every later stage reads.
#pragma once

#include <vector>

namespace xelmor {

// One observed peak. Its position is in mm in the frame of the spot list's x, y (detector
// coordinates from the foot of the perpendicular, x to the right, y up); its intensity is the
// integrated intensity above the background (arbitrary units, 0 when unknown).
struct ObservedPeak {
    double x = 0, y = 0;
    double intensity = 0;
    bool saturated = false; // a pixel of the peak reached the image's largest value
    bool edge = false;      // the peak touches the border of the image
};

using PeakList = std::vector<ObservedPeak>;

// Orders peaks strongest first; peaks of equal intensity keep their order.
void SortStrongestFirst(PeakList& peaks);

} // namespace xelmor
