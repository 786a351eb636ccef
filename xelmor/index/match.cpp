/*
 * Matches simulated spots to observed peaks. PeakGrid buckets the observed points by cell with a
 * counting sort, so MatchPoints can collect every spot–peak pair within the radius from 3 x 3
 * cells and then pair them greedily, nearest first. DirectionScorer counts the observed directions
 * that lie near a low-index lattice direction, working through the inverse of the orientation.
 * PatternSimulator works on its own copy of a parameter set, normalises it once when needed, and
 * restores the recorded intensity levels before every run.
 */
#include "xelmor/index/match.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "xelmor/core/lut.h"

namespace xelmor {

namespace {

// The simulation run's limits on sin theta: closer to grazing or to exact back reflection no
// reflection is tried.
constexpr double kSigmaMin = 0.0001;
constexpr double kSigmaMax = 0.9999;
// A grid never has more cells than this many per point (and at least kMinCells may be used):
// a far outlier then makes the cells coarser instead of the grid huge.
constexpr double kCellsPerPoint = 4;
constexpr double kMinCells = 4096;
constexpr double kCellGrowth = 1.5;
// Points farther out than this (mm) lie on no film; leaving them out keeps the grid's extent
// finite.
constexpr double kFarMm = 1e9;

// Nearest integer of a value far inside the int range, without a library call.
inline int RoundToInt(double v) {
    // Rounds half away from zero, as -2.5 to -3 and 2.5 to 3; the value must lie well inside the
    // int range for the cast.
    return static_cast<int>(v >= 0 ? v + 0.5 : v - 0.5);
}

// The adjugate divided by the determinant; Score uses it to take lab directions into
// reciprocal-lattice coordinates.
Mat3 Inverse(const Mat3& m) {
    const double det = Determinant(m);
    Mat3 inv{};
    inv[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) / det;
    inv[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det;
    inv[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det;
    inv[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) / det;
    inv[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det;
    inv[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det;
    inv[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) / det;
    inv[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det;
    inv[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det;
    return inv;
}

} // namespace

// --- The grid of observed points ----------------------------------------------------------------

PeakGrid::PeakGrid(const std::vector<PointMm>& points, double radiusMm)
    : points_(points), radius_(radiusMm > 0 ? radiusMm : 0) {
    std::vector<int> kept;
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    for (std::size_t i = 0; i < points_.size(); ++i) {
        const PointMm& p = points_[i];
        // The negated test also drops NaN coordinates, because any comparison with NaN is false.
        if (!(std::fabs(p.x) <= kFarMm && std::fabs(p.y) <= kFarMm))
            continue;
        // The first kept point seeds the bounds, so only kept points set the extent.
        if (kept.empty()) {
            xMin = xMax = p.x;
            yMin = yMax = p.y;
        }
        xMin = std::min(xMin, p.x), xMax = std::max(xMax, p.x);
        yMin = std::min(yMin, p.y), yMax = std::max(yMax, p.y);
        kept.push_back(static_cast<int>(i));
    }
    // An empty grid keeps one start entry with nx_ = ny_ = 0, so the cell loops in ForEachNear run
    // over nothing.
    start_.assign(1, 0);
    if (kept.empty())
        return;
    // Cells no smaller than the radius, so the 3 x 3 cells around a position hold every point
    // within the radius.
    cell_ = radius_ > 0 ? radius_ : 1;
    // With 100 points, maxCells = max(4096, 400) = 4096. Over a 100 x 100 mm extent with a 0.5 mm
    // radius, the cell grows 0.5, 0.75, 1.125 and stops at 1.6875 mm, giving 60 x 60 = 3600 cells.
    const double maxCells = std::max(kMinCells, kCellsPerPoint * static_cast<double>(kept.size()));
    auto cellsAlong = [&](double extent) { return std::floor(extent / cell_) + 1; };
    while (cellsAlong(xMax - xMin) * cellsAlong(yMax - yMin) > maxCells)
        cell_ *= kCellGrowth;
    x0_ = xMin, y0_ = yMin;
    nx_ = static_cast<long>(cellsAlong(xMax - xMin));
    ny_ = static_cast<long>(cellsAlong(yMax - yMin));
    // Counting sort of the points by cell.
    std::vector<std::size_t> cellOf(kept.size());
    // start_[c + 1] first counts the points of cell c; the prefix sums below turn the counts into
    // each cell's first slot in order_.
    start_.assign(static_cast<std::size_t>(nx_ * ny_ + 1), 0);
    for (std::size_t j = 0; j < kept.size(); ++j) {
        const PointMm& p = points_[static_cast<std::size_t>(kept[j])];
        // The clamp keeps a point at the far edge inside the last cell even if rounding would put
        // it one cell out.
        const long cx = std::min(nx_ - 1, static_cast<long>((p.x - x0_) / cell_));
        const long cy = std::min(ny_ - 1, static_cast<long>((p.y - y0_) / cell_));
        cellOf[j] = static_cast<std::size_t>(cy * nx_ + cx);
        ++start_[cellOf[j] + 1];
    }
    for (std::size_t c = 1; c < start_.size(); ++c)
        start_[c] += start_[c - 1];
    order_.resize(kept.size());
    // fill is each cell's next write slot, so order_ lists the original indices grouped by cell
    // and in input order within a cell.
    std::vector<int> fill(start_.begin(), start_.end() - 1);
    for (std::size_t j = 0; j < kept.size(); ++j)
        order_[static_cast<std::size_t>(fill[cellOf[j]]++)] = kept[j];
}

// --- Matching -----------------------------------------------------------------------------------

MatchResult MatchPoints(const PeakGrid& observed, const std::vector<PointMm>& spots) {
    struct Candidate {
        double d2;
        int peak, spot;
    };
    std::vector<Candidate> candidates;
    for (std::size_t s = 0; s < spots.size(); ++s) {
        observed.ForEachNear(spots[s].x, spots[s].y, [&](int p, double d2) {
            candidates.push_back({d2, p, static_cast<int>(s)});
        });
    }
    // The full tie order on distance, then peak, then spot makes the pairing independent of the
    // order of the spots.
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        return std::tie(a.d2, a.peak, a.spot) < std::tie(b.d2, b.peak, b.spot);
    });
    MatchResult r;
    r.peaks = observed.Count();
    // Sized by all points, including those the grid left out; those never appear as candidates.
    std::vector<char> peakUsed(static_cast<std::size_t>(observed.Count()), 0);
    std::vector<char> spotUsed(spots.size(), 0);
    double sum = 0;
    // A candidate is taken only if neither its peak nor its spot is taken yet. So if spot A is 0.1
    // mm from peak 1 and spot B is 0.15 mm from peak 1, B cannot have peak 1.
    for (const Candidate& c : candidates) {
        if (peakUsed[static_cast<std::size_t>(c.peak)] ||
            spotUsed[static_cast<std::size_t>(c.spot)])
            continue;
        peakUsed[static_cast<std::size_t>(c.peak)] = 1;
        spotUsed[static_cast<std::size_t>(c.spot)] = 1;
        const PointMm& s = spots[static_cast<std::size_t>(c.spot)];
        r.pairs.push_back({c.peak, c.spot, s.h, s.k, s.l, std::sqrt(c.d2)});
        sum += c.d2;
    }
    std::sort(r.pairs.begin(), r.pairs.end(),
              [](const MatchedPair& a, const MatchedPair& b) { return a.peak < b.peak; });
    r.matched = static_cast<int>(r.pairs.size());
    // The RMS runs over the accepted pairs only; for example, distances 0.1 and 0.3 give
    // sqrt(0.05) ≈ 0.224 mm.
    r.rmsMm = r.matched > 0 ? std::sqrt(sum / r.matched) : 0;
    return r;
}

std::vector<PointMm> SpotPointsMm(const std::vector<CDot>& spots) {
    std::vector<PointMm> points;
    points.reserve(spots.size());
    for (const CDot& s : spots)
        points.push_back({s.x / 10, s.y / 10, s.h, s.k, s.l});
    return points;
}

std::vector<PointMm> PeakPointsMm(const PeakList& peaks, double dx, double dy) {
    std::vector<PointMm> points;
    points.reserve(peaks.size());
    for (const ObservedPeak& p : peaks)
        points.push_back({p.x + dx, p.y + dy, 0, 0, 0});
    return points;
}

MatchResult MatchPeaks(const std::vector<CDot>& spots, const PeakList& peaks,
                       const MatchOptions& options) {
    const PeakGrid grid(PeakPointsMm(peaks), options.radiusMm);
    return MatchPoints(grid, SpotPointsMm(spots));
}

bool ReflectionOnFilmMm(const Mat3& orient, const FilmGeometry& film, double h, double k, double l,
                        double& xMm, double& yMm) {
    const Vec3 G = LabVector(orient, h, k, l);
    const double g = std::sqrt(Dot(G, G));
    // For (0 0 0), g is 0 and sigma is NaN, which the negated range test below rejects.
    const double sigma = G[2] / g;
    if (!(sigma >= kSigmaMin && sigma <= kSigmaMax))
        return false;
    // The incident direction -z' mirrored at the planes.
    const Vec3 s = {2 * sigma * G[0] / g, 2 * sigma * G[1] / g, 2 * sigma * sigma - 1};
    double x, y;
    if (!ProjectToFilm(film, s, x, y))
        return false;
    // Converted to mm the same way as the run's spots.
    xMm = x / 10;
    yMm = y / 10;
    return true;
}

// --- The lattice-direction score ----------------------------------------------------------------

DirectionScorer::DirectionScorer(std::vector<Vec3> directions, std::array<int, 3> limits,
                                 double tolRad)
    : dirs_(std::move(directions)), limits_(limits),
      maxLimit_(std::max({limits[0], limits[1], limits[2]})), cosTol_(std::cos(tolRad)) {}

int DirectionScorer::Explains(const Mat3& orient, const Mat3& inverse, int i) const {
    const Vec3& d = dirs_[static_cast<std::size_t>(i)];
    // The direction in reciprocal-lattice coordinates; a lattice direction parallel to it with
    // largest index m is this vector scaled to largest component m.
    const Vec3 v = LabVector(inverse, d[0], d[1], d[2]);
    // For example, v = (0.4, 1, 0) gives (0 1 0) at m = 1 and (1 2 0) at m = 2. Each candidate is
    // tested in turn, and the first within the tolerance returns its m.
    const double vMax = std::max({std::fabs(v[0]), std::fabs(v[1]), std::fabs(v[2])});
    if (!(vMax > 0))
        return 0;
    for (int m = 1; m <= maxLimit_; ++m) {
        const double scale = m / vMax;
        const int h = RoundToInt(v[0] * scale), k = RoundToInt(v[1] * scale),
                  l = RoundToInt(v[2] * scale);
        if (std::abs(h) > limits_[0] || std::abs(k) > limits_[1] || std::abs(l) > limits_[2])
            continue;
        // (0 0 0) has no direction, so it is skipped.
        if (h == 0 && k == 0 && l == 0)
            continue;
        const Vec3 G = LabVector(orient, h, k, l);
        const double g2 = Dot(G, G);
        const double c = Dot(G, d);
        // Compares squares to avoid a square root; this needs unit directions d. The test c > 0
        // rejects the antiparallel lattice direction.
        if (c > 0 && c * c >= cosTol_ * cosTol_ * g2)
            return m;
    }
    return 0;
}

int DirectionScorer::Score(const Mat3& orient, int known1, int known2, int atLeast,
                           int* indexSum) const {
    const Mat3 inverse = Inverse(orient);
    const int n = static_cast<int>(dirs_.size());
    int score = 0, missed = 0;
    for (int i = 0; i < n; ++i) {
        // The two known directions count as explained but add nothing to indexSum.
        if (i == known1 || i == known2) {
            ++score;
            continue;
        }
        const int m = Explains(orient, inverse, i);
        if (m > 0) {
            ++score;
            if (indexSum)
                *indexSum += m;
        } else if (n - ++missed < atLeast) {
            return -1;
        }
    }
    return score;
}

// --- Simulating at other orientations ------------------------------------------------------------

PatternSimulator::PatternSimulator(const CParameterSet& p) : params_(p) {
    // A parameter set whose m_Isat is not positive is run once at its own orientation to normalise
    // the copy; that run counts in Runs().
    if (!(params_.m_Isat > 0)) {
        RunSimulation(params_, result_);
        ++runs_;
    }
    // Records the levels used for every later run, whether they come from the normalising run or
    // from the pattern itself.
    isat_ = params_.m_Isat;
    itrunc_ = params_.m_Itrunc;
    imax_ = params_.m_Imax;
    saturate_ = params_.m_Saturate;
    truncate_ = params_.m_Truncate;
}

bool PatternSimulator::SetOrientation(const Mat3& orient) {
    const std::optional<RowOrientation> o = SurfaceAndHorizontalOf(orient);
    if (!o)
        return false;
    // When SurfaceAndHorizontalOf fails, the parameter set is left as it was and false is
    // returned.
    params_.m_H = o->H, params_.m_K = o->K, params_.m_L = o->L;
    params_.m_h = o->h, params_.m_k = o->k, params_.m_l = o->l;
    params_.m_Rot1 = params_.m_Rot2 = params_.m_Rot3 = 0;
    return true;
}

const std::vector<CDot>& PatternSimulator::Run() {
    // The same absolute levels for every run: the first (normalising) run's, or the pattern's.
    params_.m_Isat = isat_;
    params_.m_Itrunc = itrunc_;
    params_.m_Imax = imax_;
    params_.m_Saturate = saturate_;
    params_.m_Truncate = truncate_;
    RunSimulation(params_, result_);
    ++runs_;
    // The returned reference points into result_, which the next Run overwrites.
    return result_.spots;
}

} // namespace xelmor
