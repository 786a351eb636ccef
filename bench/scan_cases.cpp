/*
 * Builds a synthetic two-grain scan for the scan indexer. MakeScanCase fixes one silicon pattern
 * and the frame settings. Each point's grain, rotation, true pattern, orientation and rendered
 * frame are then derived from that case and the point's index alone. The truth for a point is the
 * scan's pattern with only its three rotation angles replaced, so the frame, the orientation
 * matrix and ScanRotation describe the same orientation.
 */
#include "bench/scan_cases.h"

#include "bench/index_cases.h"
#include "xelmor/core/simulation.h"

namespace xelmor {

namespace {

// Starting rotations in degrees of grain A (first half) and grain B (second half).
constexpr Vec3 kGrainStart[2] = {{12, -17, 33}, {31, -6, 47}};
// Added once per step within a grain: step 3 of grain A gives 12.45, -16.7, 32.64.
constexpr Vec3 kDriftPerPoint = {0.15, 0.1, -0.12};
// How far the hand-indexed start lies off the first point, degrees.
constexpr Vec3 kStartOff = {0.3, -0.2, 0.25};

} // namespace

ScanCase MakeScanCase(const std::string& dataDir, int images, int width, int height,
                      double imageWidthMm) {
    ScanCase scan;
    scan.images = images;
    PatternSetup setup;
    setup.distanceMm = 40;
    setup.shiftXMm = 1.5, setup.shiftYMm = -1;
    setup.truncate = 0.003;
    // The scan's pattern starts from grain A's first point shifted by kStartOff, so an indexer
    // must still refine to reach point 0's truth.
    setup.rot1 = kGrainStart[0][0] + kStartOff[0];
    setup.rot2 = kGrainStart[0][1] + kStartOff[1];
    setup.rot3 = kGrainStart[0][2] + kStartOff[2];
    scan.pattern = SyntheticPattern(
        CrystalFromFile(dataDir + "/Silicon.struct").value_or(CrystalData{}), setup, dataDir);
    SimulationResult run;
    RunSimulation(scan.pattern, run);
    scan.frame.width = width;
    scan.frame.height = height;
    scan.frame.placement = {imageWidthMm, setup.shiftXMm, setup.shiftYMm};
    scan.frame.peakHeight = 50000;
    return scan;
}

int ScanGrain(const ScanCase& scan, int i) {
    // Integer halving: with 10 images, points 0-4 are grain 0; with 9 images, points 0-3 are grain
    // 0 and 4-8 grain 1.
    return i < scan.images / 2 ? 0 : 1;
}

Vec3 ScanRotation(const ScanCase& scan, int i) {
    const int grain = ScanGrain(scan, i);
    // The step restarts at 0 at the boundary, so grain B's first point has exactly kGrainStart[1].
    const int step = grain == 0 ? i : i - scan.images / 2;
    Vec3 r{};
    for (std::size_t a = 0; a < 3; ++a)
        r[a] = kGrainStart[grain][a] + kDriftPerPoint[a] * step;
    return r;
}

CParameterSet ScanTruth(const ScanCase& scan, int i) {
    CParameterSet p = scan.pattern;
    const Vec3 r = ScanRotation(scan, i);
    p.m_Rot1 = r[0], p.m_Rot2 = r[1], p.m_Rot3 = r[2];
    return p;
}

Mat3 ScanTrueOrientation(const ScanCase& scan, int i) {
    const CParameterSet p = ScanTruth(scan, i);
    return OrientationMatrix(p.m_Recip, p.m_H, p.m_K, p.m_L, p.m_h, p.m_k, p.m_l, p.m_RotCrystSeq,
                             p.m_Rot1, p.m_Rot2, p.m_Rot3);
}

Frame RenderScanFrame(const ScanCase& scan, int i) {
    CParameterSet p = ScanTruth(scan, i);
    SimulationResult run;
    RunSimulation(p, run);
    SyntheticFrameSettings s = scan.frame;
    // Each point gets its own seed, so the noise differs between frames but is repeatable for one
    // point.
    s.seed = 17 + static_cast<unsigned>(i);
    // The frame shows the spots simulated at the point's true orientation, not those of the scan's
    // starting pattern.
    return RenderSyntheticFrame(PeaksOfPattern(run.spots), s);
}

} // namespace xelmor
