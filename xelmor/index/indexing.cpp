#include "xelmor/index/indexing.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "xelmor/core/film.h"
#include "xelmor/core/intensity.h"
#include "xelmor/index/index_messages.h"

namespace xelmor {

namespace {

const double kDegToRad = std::acos(-1.0) / 180.0;

// Two spots closer than this many tolerances in angle measure no useful angle.
constexpr double kMinPairAngleTolerances = 2;
// A candidate must explain at least this many of the peaks used (its own pair included) by the
// cheap score before it is simulated.
constexpr int kMinDirections = 3;
// Candidates of one peak pair that explain this many directions fewer than the pair's best are
// not simulated.
constexpr int kScoreSlack = 2;
// An index change that is further than this from integers is no lattice symmetry.
constexpr double kIntegerSlack = 0.25;
// Structure factors of symmetric reflections agree to rounding.
constexpr double kF2Relative = 1e-6;
constexpr double kF2Absolute = 1e-9;

// Reflections of general indices on which a change of indices is checked to keep |F|^2.
constexpr int kProbes[][3] = {{1, 2, 3},  {3, -1, 2}, {-2, 3, 5}, {4, 1, -3},
                              {1, -4, 2}, {5, 2, 1},  {2, 5, -1}, {-3, 2, 4}};

Vec3 Unit(const Vec3& v) {
    const double n = std::sqrt(Dot(v, v));
    return {v[0] / n, v[1] / n, v[2] / n};
}

Mat3 Inverse(const Mat3& m) {
    Mat3 inv{};
    for (int c = 0; c < 3; ++c) {
        Vec3 e{};
        e[static_cast<std::size_t>(c)] = 1;
        const Vec3 col = SolveCramer3(m, e);
        for (int r = 0; r < 3; ++r)
            inv[r][c] = col[static_cast<std::size_t>(r)];
    }
    return inv;
}

double F2(const CParameterSet& p, int h, int k, int l) {
    const Vec3 G = ReciprocalVector(p.m_Recip, h, k, l);
    return StructureFactor(p.m_Elements, h, k, l, Dot(G, G) / 4).F2();
}

// The peaks that the pairs are made of: the strongest ones with a diffraction direction.
struct UsedPeak {
    int index;
    Vec3 direction;
};

// One candidate orientation of a peak pair: a row of the pair search, possibly swapped.
struct Candidate {
    int score;
    int indexSum; // of the lattice directions that explain the peaks: lower is likelier
    int row;
    bool swapped;
};

int LargestIndex(const HklTriple& t) {
    return std::max({std::abs(t.h), std::abs(t.k), std::abs(t.l)});
}

// A solution while the search runs.
struct Found {
    IndexSolution s;
    int usedMatched = 0; // of the peaks used
};

} // namespace

std::optional<Message> CheckPeaks(const PeakList& peaks, double radiusMm) {
    if (peaks.empty())
        return NoPeaksMessage();
    for (std::size_t i = 0; i < peaks.size(); ++i)
        if (!std::isfinite(peaks[i].x) || !std::isfinite(peaks[i].y))
            return PeakNotANumberMessage(static_cast<int>(i));
    if (peaks.size() == 1)
        return OnePeakMessage();
    const double r2 = radiusMm * radiusMm;
    for (const ObservedPeak& q : peaks) {
        const double dx = q.x - peaks[0].x, dy = q.y - peaks[0].y;
        if (dx * dx + dy * dy > r2)
            return std::nullopt;
    }
    return PeaksOnOneSpotMessage(static_cast<int>(peaks.size()), radiusMm);
}

bool SamePattern(const CParameterSet& p, const Mat3& a, const Mat3& b, double tolRad) {
    // a = b N with N integer: reflection t of a lies where reflection N t of b lies.
    const Mat3 m = Multiply(Inverse(b), a);
    Mat3 n{};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            n[r][c] = std::round(m[r][c]);
            if (!(std::fabs(m[r][c] - n[r][c]) <= kIntegerSlack))
                return false;
        }
    }
    if (std::fabs(std::fabs(Determinant(n)) - 1) > 0.5)
        return false;
    // The rotation left between a and b N.
    const Mat3 q = Multiply(a, Inverse(Multiply(b, n)));
    double off = 0;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            const double d = q[r][c] - (r == c ? 1 : 0);
            off += d * d;
        }
    // |Q - I| (Frobenius) of a rotation by phi is 2 sqrt(2) sin(phi / 2).
    if (!(std::sqrt(off) <= 2 * std::sqrt(2.0) * std::sin(tolRad / 2)))
        return false;
    for (const auto& t : kProbes) {
        const int h = t[0], k = t[1], l = t[2];
        const int nh = static_cast<int>(n[0][0] * h + n[0][1] * k + n[0][2] * l);
        const int nk = static_cast<int>(n[1][0] * h + n[1][1] * k + n[1][2] * l);
        const int nl = static_cast<int>(n[2][0] * h + n[2][1] * k + n[2][2] * l);
        const double f1 = F2(p, h, k, l), f2 = F2(p, nh, nk, nl);
        if (std::fabs(f1 - f2) > kF2Relative * std::max(f1, f2) + kF2Absolute)
            return false;
    }
    return true;
}

IndexResult IndexPeaks(const CParameterSet& p, const PeakList& peaks, const IndexOptions& o,
                       const SearchProgress& progress) {
    IndexResult result;
    if (auto message = CheckPeaks(peaks, o.matchRadiusMm)) {
        result.message = message;
        return result;
    }
    if (static_cast<int>(peaks.size()) < o.minMatched) {
        result.message = TooFewPeaksMessage(o.minMatched, static_cast<int>(peaks.size()));
        return result;
    }
    if (const SimulateBlock block = CanSimulate(p); block != SimulateBlock::None) {
        result.message = SimulateBlockMessage(block);
        return result;
    }
    // Planes beyond the index ranges make no spot: the limits never exceed them.
    const std::array<int, 3> ranges{p.m_Hmax, p.m_Kmax, p.m_Lmax};
    std::array<int, 3> limits{};
    for (std::size_t i = 0; i < 3; ++i)
        limits[i] = std::clamp(std::min(o.limits[i], ranges[i]), 0, kLimitMax);
    if (limits[0] == 0 && limits[1] == 0 && limits[2] == 0) {
        result.message = AllLimitsZeroMessage();
        return result;
    }

    const FilmGeometry film = MakeFilmGeometry(p.m_TransOrBack, p.m_D, p.m_Tilt);
    std::vector<UsedPeak> used;
    for (std::size_t i = 0; i < peaks.size() && static_cast<int>(used.size()) < o.indexPeaks; ++i) {
        if (auto d = SpotDirection(film, peaks[i].x * 10, peaks[i].y * 10))
            used.push_back({static_cast<int>(i), *d});
    }
    std::vector<Vec3> directions;
    for (const UsedPeak& u : used)
        directions.push_back(u.direction);
    const int nUsed = static_cast<int>(used.size());

    HklList planes;
    BuildCandidatePlanes(limits[0], limits[1], limits[2], planes);
    const DirectionScorer scorer(directions, limits, o.directionTolDeg * kDegToRad);
    PatternSimulator sim(p);
    const PeakGrid grid(PeakPointsMm(peaks), o.matchRadiusMm);
    const double tolRad = o.toleranceDeg * kDegToRad;
    const double sameRad = o.sameOrientationDeg * kDegToRad;
    const int stopAt = static_cast<int>(std::ceil(o.stopFraction * nUsed - 1e-9));

    // Pairs strongest first: (0 1), (0 2), (1 2), (0 3), ...
    long long totalPairs = static_cast<long long>(nUsed) * (nUsed - 1) / 2;
    if (o.maxPairs > 0)
        totalPairs = std::min<long long>(totalPairs, o.maxPairs);
    std::vector<Found> found;
    HklList first, second;
    std::vector<Candidate> candidates;
    bool done = false;
    // The most peaks a solution matches so far, and the pair that found it.
    int bestMatched = -1, bestUsedMatched = 0, bestAtPair = 0;
    for (int b = 1; b < nUsed && !done; ++b) {
        for (int a = 0; a < b && !done; ++a) {
            if (result.pairsTried >= totalPairs || result.simulations >= o.maxSimulations) {
                done = true;
                break;
            }
            if (o.patiencePairs > 0 && 2 * bestUsedMatched >= nUsed &&
                result.pairsTried - bestAtPair >= o.patiencePairs) {
                done = true;
                break;
            }
            if (progress && !progress(result.pairsTried, totalPairs)) {
                result.stopped = true;
                done = true;
                break;
            }
            ++result.pairsTried;
            const Vec3& g1 = used[static_cast<std::size_t>(a)].direction;
            const Vec3& g2 = used[static_cast<std::size_t>(b)].direction;
            const double angle = std::acos(std::clamp(Dot(g1, g2), -1.0, 1.0));
            if (angle < kMinPairAngleTolerances * tolRad ||
                angle > std::acos(-1.0) - kMinPairAngleTolerances * tolRad)
                continue;
            const Vec3 n = Unit(Cross(g1, g2));
            const Vec3 m = Cross(g1, n);
            // A long pair search (large limits) hears the progress too, and may be stopped.
            SearchProgress inner;
            if (progress) {
                const long long pairsDone = result.pairsTried - 1;
                inner = [&progress, pairsDone, totalPairs](long long, long long) {
                    return progress(pairsDone, totalPairs);
                };
            }
            // A search that ends at the row limit still gives its rows.
            if (SearchPlanePairs(p.m_Recip, planes, angle, tolRad, first, second, inner) ==
                PairSearchEnd::Stopped) {
                result.stopped = true;
                done = true;
                break;
            }
            candidates.clear();
            // Only candidates near the best of this pair are simulated: the score of the rest
            // stops early.
            int best = 0;
            for (int r = 0; r < first.Count(); ++r) {
                for (bool swapped : {false, true}) {
                    const HklTriple& p1 = swapped ? second[r] : first[r];
                    const HklTriple& p2 = swapped ? first[r] : second[r];
                    const std::optional<Mat3> orient =
                        OrientationMatrixOfRow(p.m_Recip, p1, p2, g1, n, m);
                    if (!orient)
                        continue;
                    ++result.candidates;
                    const int floor = std::max(kMinDirections, best - kScoreSlack);
                    int indexSum = LargestIndex(p1) + LargestIndex(p2);
                    const int score = scorer.Score(*orient, a, b, floor, &indexSum);
                    if (score < floor)
                        continue;
                    best = std::max(best, score);
                    candidates.push_back({score, indexSum, r, swapped});
                }
            }
            std::stable_sort(candidates.begin(), candidates.end(),
                             [](const Candidate& x, const Candidate& y) {
                                 if (x.score != y.score)
                                     return x.score > y.score;
                                 return x.indexSum < y.indexSum;
                             });
            int simulated = 0;
            for (const Candidate& c : candidates) {
                if (c.score < std::max(kMinDirections, best - kScoreSlack) ||
                    simulated >= o.simulationsPerPair || result.simulations >= o.maxSimulations)
                    break;
                const HklTriple& p1 = c.swapped ? second[c.row] : first[c.row];
                const HklTriple& p2 = c.swapped ? first[c.row] : second[c.row];
                const Mat3 orient = *OrientationMatrixOfRow(p.m_Recip, p1, p2, g1, n, m);
                bool merged = false;
                for (Found& f : found) {
                    if (SamePattern(p, orient, f.s.orient, sameRad)) {
                        ++f.s.merged;
                        merged = true;
                        break;
                    }
                }
                if (merged)
                    continue;
                if (!sim.SetOrientation(orient))
                    continue;
                const std::vector<CDot>& spots = sim.Run();
                ++result.simulations;
                ++simulated;
                MatchResult match = MatchPoints(grid, SpotPointsMm(spots));
                Found f;
                f.s.matched = match.matched;
                f.s.peaks = match.peaks;
                f.s.rmsMm = match.rmsMm;
                f.s.plane1 = p1;
                f.s.plane2 = p2;
                f.s.peak1 = used[static_cast<std::size_t>(a)].index;
                f.s.peak2 = used[static_cast<std::size_t>(b)].index;
                f.s.orient = orient;
                f.s.pairs = std::move(match.pairs);
                for (const MatchedPair& mp : f.s.pairs)
                    for (const UsedPeak& u : used)
                        f.usedMatched += u.index == mp.peak ? 1 : 0;
                // Enough to stop: most of the peaks used and at least half of all peaks.
                const bool enough = f.usedMatched >= stopAt && f.s.matched >= o.minMatched &&
                                    2 * f.s.matched >= f.s.peaks;
                if (f.s.matched > bestMatched && f.s.matched >= o.minMatched) {
                    bestMatched = f.s.matched;
                    bestUsedMatched = f.usedMatched;
                    bestAtPair = result.pairsTried;
                }
                found.push_back(std::move(f));
                // The pair's other best candidates are still simulated: one of them may
                // explain more.
                if (enough)
                    done = true;
            }
        }
    }

    std::vector<IndexSolution> solutions;
    for (Found& f : found)
        if (f.s.matched >= o.minMatched)
            solutions.push_back(std::move(f.s));
    std::stable_sort(solutions.begin(), solutions.end(),
                     [](const IndexSolution& x, const IndexSolution& y) {
                         if (x.matched != y.matched)
                             return x.matched > y.matched;
                         return x.rmsMm < y.rmsMm;
                     });
    if (static_cast<int>(solutions.size()) > o.solutions)
        solutions.resize(static_cast<std::size_t>(std::max(0, o.solutions)));
    for (std::size_t i = 0; i < solutions.size(); ++i) {
        IndexSolution& s = solutions[i];
        s.rank = static_cast<int>(i) + 1;
        if (const std::optional<RowOrientation> sh = SurfaceAndHorizontalOf(s.orient)) {
            s.H = sh->H, s.K = sh->K, s.L = sh->L;
            s.h = sh->h, s.k = sh->k, s.l = sh->l;
        }
    }
    result.solutions = std::move(solutions);
    if (result.solutions.empty() && !result.stopped)
        result.message =
            NoSolutionMessage(o.minMatched, static_cast<int>(peaks.size()), o.matchRadiusMm);
    return result;
}

} // namespace xelmor
