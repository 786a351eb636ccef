// The patterns the simulation is measured and checked on, and recorded frames made from them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "xelmor/core/params.h"
#include "xelmor/core/spot.h"
#include "xelmor/index/frame.h"
#include "xelmor/index/peaks.h"

namespace xelmor {

// "si_reference": silicon a = 5.431, flat spectrum 0.2..2.19 A, ranges 4.
// "si_default": silicon a = 5.4309, ranges 16, the geometry dialog's defaults, NSLS-BM.spct.
// "large_cell": cubic a = 25 with 8 Fe and 8 O at general positions, ranges 75, rotations
// 10 20 30 in YXZ, NSLS-BM.spct.
// "cubic50", "cubic100", "cubic200": cubic a = 50, 100, 200 with 64, 64, 512 atoms (Fe, O, Si,
// Ca in turn) at the positions of CubicCellAtoms, the geometry dialog's default ranges (three
// times a), rotations 10 20 30 in YXZ, NSLS-BM.spct.
// The spectrum file is read from `dataDir`. The pattern is not normalised yet (m_Isat = -1).
CParameterSet SimulationCase(std::string_view name, const std::string& dataDir);

// How a recorded frame is made from known peaks: Gaussian spots on a sloping background with
// noise, as a CCD camera records a pattern (or, with `dark`, as a scanned film shows it).
struct SyntheticFrameSettings {
    int width = 2048, height = 2048;
    PixelType type = PixelType::U16;
    FramePlacement placement{200.0, 0.0, 0.0}; // real width and film centre, mm
    double spotSigma = 1.5;                    // of the Gaussian spots, pixels
    double peakHeight = 20000; // height of the strongest spot's centre above the background
    double background = 1000;  // at the image centre
    double slopeX = 0.2, slopeY = -0.1; // background change per pixel, right and down
    double readNoise = 10;              // sigma of the Gaussian noise of every pixel
    bool shotNoise = true; // and the Poisson noise of the counts (as Gaussian, sigma = sqrt)
    bool dark = false;     // dark spots on a light ground: every value v becomes max - v
    unsigned seed = 17;
};

// The frame of `peaks` (film mm): each a Gaussian whose centre stands peakHeight x its
// intensity / the largest intensity above the background, integrated over every pixel's area;
// values are rounded and clipped to the pixel type's range.
Frame RenderSyntheticFrame(const PeakList& peaks, const SyntheticFrameSettings& settings);

// The spots of a pattern as peaks: film positions in mm, intensities as simulated, in list
// order (strongest first).
PeakList PeaksOfPattern(const std::vector<CDot>& spots);
// `count` atoms at fixed pseudo-random positions with three decimals (a 32-bit linear
// congruential sequence from a fixed seed), the elements Fe, O, Si, Ca in turn, occupancy 1.
std::vector<AtomSite> CubicCellAtoms(int count);

} // namespace xelmor
