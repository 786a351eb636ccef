// Matching simulated spots to observed peaks: the one-to-one pairing within a radius and the fit
// measure it gives, the film position of a single reflection, a cheap lattice-direction score
// for many candidate orientations, and the simulation of one crystal at other orientations.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "xelmor/core/film.h"
#include "xelmor/core/lattice.h"
#include "xelmor/core/params.h"
#include "xelmor/core/simulation.h"
#include "xelmor/core/spot.h"
#include "xelmor/index/peaks.h"

namespace xelmor {

struct MatchOptions {
    double radiusMm = 0.5; // a peak and a spot farther apart than this are never paired
};

// One observed peak paired with one simulated spot.
struct MatchedPair {
    int peak = 0;            // index into the peak list
    int spot = 0;            // index into the spot list
    int h = 0, k = 0, l = 0; // the spot's reduced reflection
    double distanceMm = 0;
};

// The fit measure of a pattern against observed peaks.
struct MatchResult {
    int matched = 0;                // observed peaks paired with a spot
    int peaks = 0;                  // observed peaks in all
    double rmsMm = 0;               // root mean square distance of the pairs, 0 without pairs
    std::vector<MatchedPair> pairs; // by ascending peak index
};

// A film position in mm with the reflection it belongs to (0 0 0 for an observed point).
struct PointMm {
    double x = 0, y = 0;
    int h = 0, k = 0, l = 0;
};

// Observed points put into buckets on the film, for finding every point near a position
// without a scan of all of them. Points that are not finite or lie farther out than any film
// (1e9 mm) are left out: they match nothing.
class PeakGrid {
public:
    PeakGrid(const std::vector<PointMm>& points, double radiusMm);

    double Radius() const { return radius_; }
    int Count() const { return static_cast<int>(points_.size()); }
    const PointMm& operator[](int i) const { return points_[static_cast<std::size_t>(i)]; }

    // Calls f(index, squared distance) for every point within the radius of (x, y).
    template <class F> void ForEachNear(double x, double y, F&& f) const {
        const double fx = (x - x0_) / cell_, fy = (y - y0_) / cell_;
        if (!(fx >= -1 && fx < nx_ + 1 && fy >= -1 && fy < ny_ + 1))
            return;
        const long cx = static_cast<long>(std::floor(fx));
        const long cy = static_cast<long>(std::floor(fy));
        const double r2 = radius_ * radius_;
        for (long j = std::max(0L, cy - 1); j <= std::min<long>(ny_ - 1, cy + 1); ++j) {
            for (long i = std::max(0L, cx - 1); i <= std::min<long>(nx_ - 1, cx + 1); ++i) {
                const std::size_t c = static_cast<std::size_t>(j * nx_ + i);
                for (int s = start_[c]; s < start_[c + 1]; ++s) {
                    const int p = order_[static_cast<std::size_t>(s)];
                    const double dx = points_[static_cast<std::size_t>(p)].x - x;
                    const double dy = points_[static_cast<std::size_t>(p)].y - y;
                    const double d2 = dx * dx + dy * dy;
                    if (d2 <= r2)
                        f(p, d2);
                }
            }
        }
    }

private:
    std::vector<PointMm> points_;
    double radius_ = 0, cell_ = 1, x0_ = 0, y0_ = 0;
    long nx_ = 0, ny_ = 0;
    std::vector<int> start_, order_;
};

// Pairs observed points and spots one to one: every pair within the radius is a candidate, and
// the candidates are taken nearest first (ties by peak, then by spot index), each point and each
// spot at most once.
MatchResult MatchPoints(const PeakGrid& observed, const std::vector<PointMm>& spots);

// The spots of a run (0.1 mm) as film points in mm.
std::vector<PointMm> SpotPointsMm(const std::vector<CDot>& spots);
// The peaks as film points, moved by (dx, dy) mm.
std::vector<PointMm> PeakPointsMm(const PeakList& peaks, double dx = 0, double dy = 0);

// The fit measure of the spot list of a run against the observed peaks.
MatchResult MatchPeaks(const std::vector<CDot>& spots, const PeakList& peaks,
                       const MatchOptions& options = {});

// Where the beam of reflection (h k l) of the orientation meets the film plane, in mm in
// detector coordinates, by the rule of the simulation run (reflections closer than sin theta
// 0.0001 to grazing or 0.9999 to exact back reflection give none). The film's area is not
// checked. False when the reflection sends no beam to the film plane.
bool ReflectionOnFilmMm(const Mat3& orient, const FilmGeometry& film, double h, double k, double l,
                        double& xMm, double& yMm);

// A cheap score of candidate orientations that needs neither the spectrum nor the structure:
// how many observed diffraction directions lie within a tolerance of a lattice direction
// (h k l) with |h|, |k|, |l| inside limits. It is meant for sorting thousands of candidates
// before the few best are simulated in full.
class DirectionScorer {
public:
    // `directions` are the unit lab diffraction directions of the observed peaks.
    DirectionScorer(std::vector<Vec3> directions, std::array<int, 3> limits, double tolRad);

    // The number of directions explained by the lattice of `orient` (columns a*, b*, c*).
    // Directions `known1` and `known2` count as explained without a test (the candidate was
    // built on them); the count stops early with -1 once it cannot reach `atLeast`. With
    // `indexSum`, the largest index of each explaining lattice direction is added up there:
    // of two lattices that explain as many directions, the one with the lower indices is the
    // likelier (a coincidence lattice explains strong spots by high indices).
    int Score(const Mat3& orient, int known1 = -1, int known2 = -1, int atLeast = 0,
              int* indexSum = nullptr) const;
    // The largest index of the lowest lattice direction that explains direction i, 0 when none
    // does; `inverse` is the inverse of `orient`.
    int Explains(const Mat3& orient, const Mat3& inverse, int i) const;

private:
    std::vector<Vec3> dirs_;
    std::array<int, 3> limits_;
    int maxLimit_ = 0;
    double cosTol_ = 1;
};

// Runs the simulation of one parameter set at other orientations and detector settings with
// the absolute intensity levels fixed, so that every pattern keeps the spots a later run of
// the program would keep. A parameter set that is not normalised yet is normalised first at
// its own orientation.
class PatternSimulator {
public:
    explicit PatternSimulator(const CParameterSet& p);

    // The parameter set the next run uses; change orientation, distance, tilt or shift here.
    CParameterSet& Params() { return params_; }
    // Sets the orientation matrix as surface and horizontal planes with the rotations 0.
    bool SetOrientation(const Mat3& orient);
    // Runs the simulation and returns its spots (strongest first).
    const std::vector<CDot>& Run();
    const SimulationResult& Result() const { return result_; }
    int Runs() const { return runs_; }

private:
    CParameterSet params_;
    SimulationResult result_;
    double isat_ = -1, itrunc_ = 0, imax_ = 0, saturate_ = 1, truncate_ = 0.01;
    int runs_ = 0;
};

} // namespace xelmor
