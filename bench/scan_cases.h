// A synthetic scan for the scan indexer's tests and benchmark: one silicon crystal recorded point
// by point in transmission, its orientation drifting slowly within each of two grains (the
// boundary half way along the scan), every point's frame drawn as a camera records it.
#pragma once

#include <string>

#include "bench/cases.h"
#include "xelmor/core/lattice.h"
#include "xelmor/core/params.h"
#include "xelmor/index/frame.h"

namespace xelmor {

struct ScanCase {
    int images = 0;
    // The pattern a user would start the scan from: silicon at 40 mm, the film centre at
    // (1.5, -1) mm, truncated at 0.3 %, normalised, its orientation that of the first point a
    // little off (as indexed by hand).
    CParameterSet pattern;
    SyntheticFrameSettings frame; // size, placement and noise of every frame
};

// A scan of `images` points (the first half grain A, the rest grain B) with frames of
// `width` x `height` 16-bit pixels spanning `imageWidthMm`; the spectrum is read from `dataDir`.
ScanCase MakeScanCase(const std::string& dataDir, int images, int width, int height,
                      double imageWidthMm);

// The grain of point i: 0 or 1.
int ScanGrain(const ScanCase& scan, int i);

// The rotation angles (the pattern's sequence, surface and horizontal planes) of point i: each
// grain's own start, and 0.15, 0.1, -0.12 degrees more each point.
Vec3 ScanRotation(const ScanCase& scan, int i);

// The pattern of point i (the scan's pattern turned to the point's true orientation) and its
// orientation matrix.
CParameterSet ScanTruth(const ScanCase& scan, int i);
Mat3 ScanTrueOrientation(const ScanCase& scan, int i);

// The recorded frame of point i, with noise of its own.
Frame RenderScanFrame(const ScanCase& scan, int i);

} // namespace xelmor
