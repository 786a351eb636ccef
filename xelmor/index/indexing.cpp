#include "xelmor/index/indexing.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "xelmor/core/film.h"
#include "xelmor/core/intensity.h"
#include "xelmor/index/film_model.h"
#include "xelmor/index/index_messages.h"
#include "xelmor/index/strain.h"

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
// The quick fit: each round matches within this fraction of the last round's radius, and the
// solver evaluates the residuals at most this often in a round.
constexpr double kFitShrink = 0.6;
constexpr int kFitEvaluations = 12;
// The density of a candidate's spots around a peak is counted within this many match radii.
constexpr double kDensityRadii = 10;
// Matches a candidate has whatever its orientation: the two peaks of its pair and one more
// peak that the cheap score asked it to explain; and its quick fit can pull a chance pair
// within the radius for each two values it moves (a pair gives two coordinates) when its first
// round matches within kFitChoiceFactor match radii. A fit that starts wider picks the pairs it
// pulls in from more, and pulls in proportionally more (a silicon candidate whose distance and
// shift were fitted from 6 radii matched 11 peaks of a zinc oxide pattern where chance gave 0.05).
constexpr int kBuiltInMatches = 3;
constexpr double kFitChoiceFactor = 3;
// A detector known only roughly: a beam centre 2 mm off turns the directions of the peaks by
// up to 2.5 degrees and the angle between two of them by about 1 degree, and puts the spots of
// a candidate's orientation a few mm from their peaks.
constexpr double kRoughToleranceDeg = 1;
constexpr double kRoughDirectionTolDeg = 2.5;
constexpr int kRoughFitRounds = 5;
constexpr double kRoughFitStartFactor = 6;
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

double F2(const CParameterSet& p, int h, int k, int l) {
    const Vec3 G = ReciprocalVector(p.m_Recip, h, k, l);
    return StructureFactor(p.m_Elements, h, k, l, Dot(G, G) / 4).F2();
}

// The peaks that the pairs are made of: the strongest ones with a diffraction direction.
struct UsedPeak {
    int index;
    Vec3 direction;
};

// One candidate orientation of a peak pair: a row of the pair search.
struct Candidate {
    int score;
    int indexSum; // of the lattice directions that explain the peaks: lower is likelier
    int row;
};

int LargestIndex(const HklTriple& t) {
    return std::max({std::abs(t.h), std::abs(t.k), std::abs(t.l)});
}

// A solution while the search runs.
struct Found {
    IndexSolution s;
    int usedMatched = 0; // of the peaks used
};

// A candidate after its quick fit.
struct Fitted {
    FitState state;             // the orientation and the detector it ended at
    MatchResult match;          // within the match radius
    std::vector<PointMm> spots; // where its spots lie then
    std::vector<PointMm> peaks; // where the peaks lie then (they move with the shift)
};

template <class T> bool Better(const T& a, const T& b) {
    if (a.matched != b.matched)
        return a.matched > b.matched;
    return a.rmsMm < b.rmsMm;
}

// Fits candidates quickly to the peaks, and judges how many of the peaks their spots would
// meet by chance.
class QuickFitter {
public:
    QuickFitter(const CParameterSet& p, const PeakList& peaks, const IndexOptions& o)
        : peaks_(PeakPointsMm(peaks)),
          radius_(o.matchRadiusMm), freedom_{o.fitDistance, o.fitTilt, o.fitShift},
          matchGrid_(peaks_, o.matchRadiusMm) {
        start_.transOrBack = p.m_TransOrBack;
        start_.distanceMm = p.m_D / 10;
        start_.tiltDeg = p.m_Tilt;
        double factor = std::max(1.0, o.fitStartFactor);
        for (int round = 0; round < o.fitRounds; ++round) {
            radii_.push_back(radius_ * factor);
            factor = std::max(1.0, factor * kFitShrink);
        }
        // Without a shift to fit the peaks stay put: their grids are made once.
        if (!freedom_.shift)
            for (double r : radii_)
                grids_.emplace_back(peaks_, r);
    }

    // The values the quick fit moves: the orientation's three and the detector's freed ones.
    int FittedValues() const { return radii_.empty() ? 0 : FilmModel({}, freedom_).Parameters(); }

    Fitted Fit(const Mat3& orient, std::vector<PointMm> spots) const {
        FitStart start = start_;
        start.orient = orient;
        const FilmModel model(start, freedom_);
        Eigen::VectorXd x = Eigen::VectorXd::Zero(model.Parameters());
        // As the peak pair gives it.
        Fitted best;
        best.state = model.At(x);
        best.match = MatchPoints(matchGrid_, spots);
        best.spots = spots;
        best.peaks = peaks_;
        if (radii_.empty())
            return best;
        std::vector<PointMm> at = std::move(spots);
        std::vector<FitObservation> obs;
        for (std::size_t round = 0; round < radii_.size(); ++round) {
            const FitState st = model.At(x);
            const MatchResult m = grids_.empty()
                                      ? MatchPoints(PeakGrid(Moved(st), radii_[round]), at)
                                      : MatchPoints(grids_[round], at);
            if (m.matched <= model.Parameters())
                break;
            obs.clear();
            for (const MatchedPair& pr : m.pairs) {
                const PointMm& q = peaks_[static_cast<std::size_t>(pr.peak)];
                obs.push_back({q.x, q.y, pr.h, pr.k, pr.l});
            }
            Eigen::VectorXd trial = x;
            model.Fit(obs, kFitEvaluations, trial);
            if (!trial.allFinite() || !(model.At(trial).distanceMm > 0))
                break;
            x = trial;
            at = model.SpotsAt(at, x);
        }
        Fitted fitted;
        fitted.state = model.At(x);
        fitted.peaks = grids_.empty() ? Moved(fitted.state) : peaks_;
        fitted.match = grids_.empty() ? MatchPoints(PeakGrid(fitted.peaks, radius_), at)
                                      : MatchPoints(matchGrid_, at);
        fitted.spots = std::move(at);
        // A fit that lost pairs is not taken.
        return Better(best.match, fitted.match) ? best : fitted;
    }

    // How many of the peaks the spots would meet within the match radius by chance: each peak's
    // chance from the density of the spots around it (within kDensityRadii match radii).
    double Chance(const Fitted& f) const {
        const double wide = kDensityRadii * radius_;
        const PeakGrid spots(f.spots, wide);
        const double share = (radius_ * radius_) / (wide * wide);
        // A matched peak's own spot is not counted: it is what is being judged.
        std::vector<char> matched(f.peaks.size(), 0);
        for (const MatchedPair& pr : f.match.pairs)
            matched[static_cast<std::size_t>(pr.peak)] = 1;
        double chance = 0;
        for (std::size_t i = 0; i < f.peaks.size(); ++i) {
            int around = -matched[i];
            spots.ForEachNear(f.peaks[i].x, f.peaks[i].y, [&](int, double) { ++around; });
            chance += 1 - std::exp(-std::max(0, around) * share);
        }
        return chance;
    }

private:
    std::vector<PointMm> Moved(const FitState& st) const {
        std::vector<PointMm> moved = peaks_;
        for (PointMm& q : moved)
            q.x += st.dShiftX, q.y += st.dShiftY;
        return moved;
    }

    std::vector<PointMm> peaks_;
    double radius_;
    FitFreedom freedom_;
    FitStart start_;
    std::vector<double> radii_;
    std::vector<PeakGrid> grids_;
    PeakGrid matchGrid_;
};

// The chance that a Poisson count of mean `mean` reaches k or more.
double PoissonTail(double mean, int k) {
    if (k <= 0)
        return 1;
    // The terms from k on, summed until they no longer count.
    double term = std::exp(-mean);
    for (int j = 1; j <= k; ++j)
        term *= mean / j;
    double tail = 0;
    for (int j = k; j < k + 1000 && term > 1e-300; ++j) {
        tail += term;
        if (j > mean && term < tail * 1e-17)
            break;
        term *= mean / (j + 1);
    }
    return std::min(1.0, tail);
}

// The matched count a solution needs so that chance alone reaches it with a probability below
// `level`, on top of the matches it has whatever its orientation.
int CredibleCount(double chance, int builtIn, double level) {
    int k = 0;
    while (PoissonTail(chance, k) > level)
        ++k;
    return builtIn + k;
}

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
    const Mat3 m = Multiply(Inverse3(b), a);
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
    const Mat3 q = Multiply(a, Inverse3(Multiply(b, n)));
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

bool IsStrongSolution(int usedMatched, int used, int matched, int peaks) {
    return 2 * usedMatched >= std::min(used, peaks) || 3 * matched >= peaks;
}

IndexOptions SearchOptions(const IndexOptions& options) {
    IndexOptions o = options;
    if (o.roughDetector) {
        o.toleranceDeg = std::max(o.toleranceDeg, kRoughToleranceDeg);
        o.directionTolDeg = std::max(o.directionTolDeg, kRoughDirectionTolDeg);
        o.fitRounds = std::max(o.fitRounds, kRoughFitRounds);
        o.fitStartFactor = std::max(o.fitStartFactor, kRoughFitStartFactor);
        o.fitDistance = o.fitShift = true;
    }
    return o;
}

IndexTables MakeIndexTables(const CParameterSet& p, const IndexOptions& options) {
    IndexTables t;
    if (const SimulateBlock block = CanSimulate(p); block != SimulateBlock::None) {
        t.message = SimulateBlockMessage(block);
        return t;
    }
    // Planes beyond the index ranges make no spot: the limits never exceed them.
    const std::array<int, 3> ranges{p.m_Hmax, p.m_Kmax, p.m_Lmax};
    for (std::size_t i = 0; i < 3; ++i)
        t.limits[i] = std::clamp(std::min(options.limits[i], ranges[i]), 0, kLimitMax);
    if (t.limits[0] == 0 && t.limits[1] == 0 && t.limits[2] == 0) {
        t.message = AllLimitsZeroMessage();
        return t;
    }
    BuildCandidatePlanes(t.limits[0], t.limits[1], t.limits[2], t.planes);
    t.symmetry = MakeSymmetricPlanes(p, t.planes);
    // The levels of the pattern, normalised here once when they are not yet.
    t.pattern = PatternSimulator(p).Params();
    return t;
}

IndexResult IndexPeaks(const CParameterSet& p, const PeakList& peaks, const IndexOptions& options,
                       const SearchProgress& progress) {
    const IndexOptions o = SearchOptions(options);
    IndexResult result;
    if (auto message = CheckPeaks(peaks, o.matchRadiusMm)) {
        result.message = message;
        return result;
    }
    if (static_cast<int>(peaks.size()) < o.minMatched) {
        result.message = TooFewPeaksMessage(o.minMatched, static_cast<int>(peaks.size()));
        return result;
    }
    return IndexPeaks(MakeIndexTables(p, options), peaks, options, progress);
}

IndexResult IndexPeaks(const IndexTables& tables, const PeakList& peaks,
                       const IndexOptions& options, const SearchProgress& progress) {
    const IndexOptions o = SearchOptions(options);
    IndexResult result;
    if (auto message = CheckPeaks(peaks, o.matchRadiusMm)) {
        result.message = message;
        return result;
    }
    if (static_cast<int>(peaks.size()) < o.minMatched) {
        result.message = TooFewPeaksMessage(o.minMatched, static_cast<int>(peaks.size()));
        return result;
    }
    if (tables.message) {
        result.message = tables.message;
        return result;
    }
    const CParameterSet& p = tables.pattern;
    const std::array<int, 3>& limits = tables.limits;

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

    const HklList& planes = tables.planes;
    const DirectionScorer scorer(directions, limits, o.directionTolDeg * kDegToRad);
    PatternSimulator sim(p);
    const QuickFitter fitter(p, peaks, o);
    std::vector<char> isUsed(peaks.size(), 0);
    for (const UsedPeak& u : used)
        isUsed[static_cast<std::size_t>(u.index)] = 1;
    // The chance level of a single candidate: the search's false alarm shared out over every
    // candidate it may simulate.
    const double level = o.falseAlarm / std::max(1, o.maxSimulations);
    const int builtIn =
        kBuiltInMatches +
        static_cast<int>(std::ceil(fitter.FittedValues() * std::max(1.0, o.fitStartFactor) /
                                       (2 * kFitChoiceFactor) -
                                   1e-9));
    auto setFigures = [&](Found& f, Fitted&& fit) {
        f.s.matched = fit.match.matched;
        f.s.peaks = fit.match.peaks;
        f.s.rmsMm = fit.match.rmsMm;
        f.s.orient = fit.state.orient;
        f.s.distanceMm = fit.state.distanceMm;
        f.s.tiltDeg = fit.state.tiltDeg;
        f.s.shiftXMm = p.m_ShiftX / 10 + fit.state.dShiftX;
        f.s.shiftYMm = p.m_ShiftY / 10 + fit.state.dShiftY;
        f.s.distanceFitted = o.fitDistance;
        f.s.tiltFitted = o.fitTilt;
        f.s.shiftFitted = o.fitShift;
        f.s.chanceMatched = fitter.Chance(fit);
        f.s.credibleMatched =
            std::max(o.minMatched, CredibleCount(f.s.chanceMatched, builtIn, level));
        f.usedMatched = 0;
        for (const MatchedPair& mp : fit.match.pairs)
            f.usedMatched += isUsed[static_cast<std::size_t>(mp.peak)];
        f.s.pairs = std::move(fit.match.pairs);
    };
    const double tolRad = o.toleranceDeg * kDegToRad;
    const double sameRad = o.sameOrientationDeg * kDegToRad;
    const int stopAt = static_cast<int>(std::ceil(o.stopFraction * nUsed - 1e-9));

    // Pairs strongest first: (0 1), (0 2), (1 2), (0 3), ...
    const int tried = std::clamp(o.triedPeaks, 0, nUsed);
    long long totalPairs = static_cast<long long>(nUsed) * (nUsed - 1) / 2 -
                           static_cast<long long>(tried) * (tried - 1) / 2;
    if (o.maxPairs > 0)
        totalPairs = std::min<long long>(totalPairs, o.maxPairs);
    std::vector<Found> found;
    std::vector<PlanePair> rows;
    std::vector<Candidate> candidates;
    bool done = false;
    // The most peaks a credible solution matches so far, whether it is strong enough to end the
    // search after a while without a better one, and the pair that found it.
    int bestMatched = -1, bestAtPair = 0, bestUsed = 0;
    bool bestIsStrong = false;
    for (int b = std::max(1, tried); b < nUsed && !done; ++b) {
        for (int a = 0; a < b && !done; ++a) {
            if (result.pairsTried >= totalPairs || result.simulations >= o.maxSimulations) {
                done = true;
                break;
            }
            if (o.patiencePairs > 0 && bestIsStrong &&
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
            // Each assignment of two planes to the two peaks once up to the crystal's symmetry:
            // the other assignments give the same patterns.
            if (SearchSymmetricPairs(p.m_Recip, planes, tables.symmetry, angle, tolRad, rows,
                                     inner) == PairSearchEnd::Stopped) {
                result.stopped = true;
                done = true;
                break;
            }
            candidates.clear();
            // Only candidates near the best of this pair are simulated: the score of the rest
            // stops early.
            // Once a strong solution stands, a candidate that explains fewer of the peaks used
            // than it does is not simulated: its pattern would rarely explain more peaks, and a
            // second grain it might belong to is the next round's.
            const int bar = bestIsStrong ? bestUsed : 0;
            int best = 0;
            for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
                const HklTriple& p1 = rows[static_cast<std::size_t>(r)].first;
                const HklTriple& p2 = rows[static_cast<std::size_t>(r)].second;
                const std::optional<Mat3> orient =
                    OrientationMatrixOfRow(p.m_Recip, p1, p2, g1, n, m);
                if (!orient)
                    continue;
                ++result.candidates;
                const int floor = std::max({kMinDirections, best - kScoreSlack, bar});
                int indexSum = LargestIndex(p1) + LargestIndex(p2);
                const int score = scorer.Score(*orient, a, b, floor, &indexSum);
                if (score < floor)
                    continue;
                best = std::max(best, score);
                candidates.push_back({score, indexSum, r});
            }
            std::stable_sort(candidates.begin(), candidates.end(),
                             [](const Candidate& x, const Candidate& y) {
                                 if (x.score != y.score)
                                     return x.score > y.score;
                                 return x.indexSum < y.indexSum;
                             });
            int simulated = 0;
            for (const Candidate& c : candidates) {
                if (c.score < std::max({kMinDirections, best - kScoreSlack, bar}) ||
                    simulated >= o.simulationsPerPair || result.simulations >= o.maxSimulations)
                    break;
                const HklTriple& p1 = rows[static_cast<std::size_t>(c.row)].first;
                const HklTriple& p2 = rows[static_cast<std::size_t>(c.row)].second;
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
                Found f;
                f.s.plane1 = p1;
                f.s.plane2 = p2;
                f.s.peak1 = used[static_cast<std::size_t>(a)].index;
                f.s.peak2 = used[static_cast<std::size_t>(b)].index;
                setFigures(f, fitter.Fit(orient, SpotPointsMm(spots)));
                // The quick fit may bring a candidate onto a solution found before.
                Found* same = nullptr;
                for (Found& g : found) {
                    if (SamePattern(p, f.s.orient, g.s.orient, sameRad)) {
                        same = &g;
                        break;
                    }
                }
                if (same) {
                    f.s.merged = same->s.merged + 1;
                    if (Better(f.s, same->s))
                        *same = std::move(f);
                    else
                        ++same->s.merged;
                } else {
                    found.push_back(std::move(f));
                    same = &found.back();
                }
                const Found& g = *same;
                const bool credible = g.s.matched >= g.s.credibleMatched;
                // Enough to stop: most of the peaks used and at least half of all peaks.
                const bool enough =
                    credible && g.usedMatched >= stopAt && 2 * g.s.matched >= g.s.peaks;
                if (credible && g.s.matched > bestMatched) {
                    bestMatched = g.s.matched;
                    bestUsed = g.usedMatched;
                    bestIsStrong = IsStrongSolution(g.usedMatched, nUsed, g.s.matched, g.s.peaks);
                    bestAtPair = result.pairsTried;
                }
                // The pair's other best candidates are still simulated: one of them may
                // explain more.
                if (enough)
                    done = true;
            }
        }
    }

    std::vector<IndexSolution> solutions;
    const Found* bestRejected = nullptr;
    for (Found& f : found) {
        if (f.s.matched >= f.s.credibleMatched) {
            solutions.push_back(std::move(f.s));
        } else if (f.s.matched >= o.minMatched) {
            ++result.rejected;
            if (!bestRejected || Better(f.s, bestRejected->s))
                bestRejected = &f;
        }
    }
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
    if (result.solutions.empty() && !result.stopped) {
        result.message =
            bestRejected
                ? NoCredibleSolutionMessage(bestRejected->s.matched, bestRejected->s.peaks,
                                            o.matchRadiusMm, bestRejected->s.credibleMatched)
                : NoSolutionMessage(o.minMatched, static_cast<int>(peaks.size()), o.matchRadiusMm);
    }
    return result;
}

} // namespace xelmor
