#include "xelmor/index/grains.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <utility>

#include <Eigen/Dense>

#include "xelmor/core/lut.h"
#include "xelmor/core/worker_pool.h"
#include "xelmor/index/apply.h"
#include "xelmor/index/index_messages.h"
#include "xelmor/index/strain.h"

namespace xelmor {

namespace {

const double kDegToRad = std::acos(-1.0) / 180.0;

// With several grains the strongest peaks belong to several of them, so a grain never explains
// most of them and the search of each grain ends only by its patience: a few pairs, as further
// pairs rarely find a grain better than the one found and the next round indexes the rest.
constexpr int kGrainPatiencePairs = 3;

// How often a round's search runs, each time with one more share of the options' strongest peaks
// (12, 24, 36 by default), before the round ends without a grain.
constexpr int kIndexPeakTries = 3;

// A seed's refinement that matches enough peaks but fits them this loosely (its RMS distance
// against the match radius) has paired spots and peaks that do not belong together: a grain that
// turned too far for the refinement to follow, or one no longer in the beam. The search finds it.
constexpr double kSeedRmsShare = 0.2;

// The detector as the parameter set holds it (0.1 mm, degrees).
struct Detector {
    double d = 0, tilt = 0, shiftX = 0, shiftY = 0;
};

Detector DetectorOf(const CParameterSet& p) {
    return {p.m_D, p.m_Tilt, p.m_ShiftX, p.m_ShiftY};
}

void SetDetector(CParameterSet& p, const Detector& d) {
    p.m_D = d.d, p.m_Tilt = d.tilt, p.m_ShiftX = d.shiftX, p.m_ShiftY = d.shiftY;
}

// Peak indices of an indexing of the peaks left, turned into indices of the full list.
void MapPeaks(std::vector<MatchedPair>& pairs, const std::vector<int>& left) {
    for (MatchedPair& pr : pairs)
        pr.peak = left[static_cast<std::size_t>(pr.peak)];
}

void MapPeaks(IndexResult& r, const std::vector<int>& left) {
    for (IndexSolution& s : r.solutions) {
        MapPeaks(s.pairs, left);
        s.peak1 = left[static_cast<std::size_t>(s.peak1)];
        s.peak2 = left[static_cast<std::size_t>(s.peak2)];
    }
}

// The peaks moved by (dx, dy) mm: they move with the film when its shift changes.
PeakList Moved(const PeakList& peaks, double dx, double dy) {
    PeakList moved = peaks;
    for (ObservedPeak& q : moved)
        q.x += dx, q.y += dy;
    return moved;
}

// How many of the solution's strongest spots (as many as half the peaks it matches) have no
// observed peak within the radius: a phase that predicts strong spots where nothing was observed
// explains the grain worse than one that does not. So a crystal whose reflections include
// another's (copper's face-centred lattice those of silicon's diamond structure) does not take
// the other's grain by a few peaks its further spots meet by chance.
int MissedStrongSpots(const CParameterSet& pattern, const IndexSolution& s, const PeakList& peaks,
                      double radiusMm) {
    PatternSimulator sim(pattern);
    ApplySolution(sim.Params(), s);
    const std::vector<CDot>& spots = sim.Run();
    const std::size_t count = std::min(spots.size(), static_cast<std::size_t>(s.matched / 2));
    const PeakGrid grid(PeakPointsMm(peaks), radiusMm);
    int missed = 0;
    for (std::size_t i = 0; i < count; ++i) {
        bool seen = false;
        grid.ForEachNear(spots[i].x / 10, spots[i].y / 10, [&](int, double) { seen = true; });
        missed += seen ? 0 : 1;
    }
    return missed;
}

// Whether phase result a (its best solution, with its evidence) explains a grain better than b.
bool EvidenceBetter(const IndexResult& a, int evidenceA, const IndexResult& b, int evidenceB) {
    if (a.solutions.empty())
        return false;
    if (b.solutions.empty())
        return true;
    return evidenceA > evidenceB ||
           (evidenceA == evidenceB && a.solutions.front().rmsMm < b.solutions.front().rmsMm);
}

// The phase whose best solution explains a grain best (the first of equals), or -1 for none.
int BestPhase(const std::vector<IndexResult>& results, const std::vector<int>& evidence) {
    int best = -1;
    for (std::size_t i = 0; i < results.size(); ++i)
        if (best < 0
                ? !results[i].solutions.empty()
                : EvidenceBetter(results[i], evidence[i], results[static_cast<std::size_t>(best)],
                                 evidence[static_cast<std::size_t>(best)]))
            best = static_cast<int>(i);
    return best;
}

// Whether a solution is strong with the first `used` of the peaks paired by its search.
bool Strong(const IndexSolution& s, int used, int peaks) {
    int usedMatched = 0;
    for (const MatchedPair& pr : s.pairs)
        usedMatched += pr.peak < used ? 1 : 0;
    return IsStrongSolution(usedMatched, used, s.matched, peaks);
}

// Indexes the peaks with every phase, the phases shared out over the cores (each search on one
// thread), and each best solution's evidence: the peaks it matches, less (with several phases)
// the strong spots it predicts where nothing was observed. The progress hears the first phase's
// search, on the calling thread; the others stop when it is stopped.
void IndexPhases(const std::vector<IndexTables>& tables, const PeakList& peaks,
                 const IndexOptions& options, const SearchProgress& progress,
                 std::vector<IndexResult>& results, std::vector<int>& evidence) {
    auto evidenceOf = [&](std::size_t i) {
        if (results[i].solutions.empty())
            return;
        const IndexSolution& s = results[i].solutions.front();
        evidence[i] =
            s.matched - (tables.size() > 1
                             ? MissedStrongSpots(tables[i].pattern, s, peaks, options.matchRadiusMm)
                             : 0);
    };
    if (tables.size() == 1) {
        results[0] = IndexPeaks(tables[0], peaks, options, progress);
        evidenceOf(0);
        return;
    }
    std::atomic<bool> stop{false};
    SearchProgress reporting, quiet;
    if (progress) {
        reporting = [&](long long done, long long total) {
            if (!progress(done, total))
                stop = true;
            return !stop.load();
        };
        quiet = [&](long long, long long) { return !stop.load(); };
    }
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<std::size_t> next{1};
    auto run = [&](std::size_t i, const SearchProgress& heard) {
        // Each search keeps to its own thread: the phases share the cores out.
        const SingleThreadScope single;
        results[i] = IndexPeaks(tables[i], peaks, options, heard);
        evidenceOf(i);
    };
    WorkerPool pool;
    pool.Run([&] {
        if (std::this_thread::get_id() == caller)
            run(0, reporting);
        for (std::size_t i = next++; i < tables.size(); i = next++)
            run(i, quiet);
    });
}

// The orientation of the reference cell (reciprocal basis `cell`) nearest to `orient`, which may
// be that of a strained cell in any of its settings: the rotation of the polar decomposition of
// orient B^-1, times B. Planes read off a strained basis would carry its distortion into the
// reference cell's orientation.
Mat3 ReferenceOrientation(const Mat3& orient, const ReciprocalBasis& cell) {
    const Mat3 b = ReciprocalMatrix(cell);
    const Mat3 m = Multiply(orient, Inverse3(b));
    Eigen::Matrix3d e;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            e(r, c) = m[r][c];
    const Eigen::JacobiSVD<Eigen::Matrix3d> svd(e, Eigen::ComputeFullU | Eigen::ComputeFullV);
    Eigen::Matrix3d rotation = svd.matrixU() * svd.matrixV().transpose();
    if (rotation.determinant() < 0) {
        Eigen::Matrix3d u = svd.matrixU();
        u.col(2) *= -1;
        rotation = u * svd.matrixV().transpose();
    }
    Mat3 out{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out[r][c] = rotation(r, c);
    return Multiply(out, b);
}

} // namespace

Phase MakePhase(const CParameterSet& p, const CrystalData& crystal, std::string name) {
    Phase phase;
    phase.name = std::move(name);
    phase.pattern = p;
    CParameterSet& q = phase.pattern;
    TakeOverCrystal(q, crystal);
    // The pattern's horizontal plane made perpendicular to its surface plane in this cell.
    CorrectHorizontal(q.m_Recip, q.m_H, q.m_K, q.m_L, q.m_h, q.m_k, q.m_l);
    q.m_Isat = -1;
    return phase;
}

GrainIndexer::GrainIndexer(std::vector<Phase> phases, const GrainOptions& options)
    : phases_(std::move(phases)), options_(options) {
    for (const Phase& phase : phases_)
        tables_.push_back(MakeIndexTables(phase.pattern, options_.indexing));
}

GrainsResult GrainIndexer::Index(const PeakList& peaks, const SearchProgress& progress) const {
    return Index(peaks, {}, progress);
}

GrainsResult GrainIndexer::Index(const PeakList& peaks, const std::vector<GrainSeed>& seeds,
                                 const SearchProgress& progress) const {
    GrainsResult out;
    if (phases_.empty())
        return out;
    // The detector moves as grains are refined: the tables' patterns follow it.
    std::vector<IndexTables> tables = tables_;
    const Detector start = DetectorOf(phases_.front().pattern);
    Detector detector = start;
    IndexOptions io = options_.indexing;
    io.minMatched = options_.minMatched;
    if (options_.grains > 1 || phases_.size() > 1)
        io.patiencePairs = std::min(io.patiencePairs, kGrainPatiencePairs);
    if (options_.refine) {
        // What the refinement is to refine is not trusted: each candidate's quick fit moves it.
        io.fitDistance = io.fitDistance || options_.refinement.distance;
        io.fitTilt = io.fitTilt || options_.refinement.tilt;
        io.fitShift = io.fitShift || options_.refinement.shift;
    }
    const double sameRad = io.sameOrientationDeg * kDegToRad;
    std::vector<char> claimed(peaks.size(), 0);
    std::vector<int> left;
    PeakList sub;
    // The peaks left, strongest first, where they lie with the film's present shift.
    auto takeLeft = [&] {
        left.clear();
        sub.clear();
        const double dx = (detector.shiftX - start.shiftX) / 10;
        const double dy = (detector.shiftY - start.shiftY) / 10;
        for (std::size_t i = 0; i < peaks.size(); ++i) {
            if (claimed[i])
                continue;
            left.push_back(static_cast<int>(i));
            sub.push_back({peaks[i].x + dx, peaks[i].y + dy, peaks[i].intensity});
        }
    };
    auto claim = [&](Grain& g, const std::vector<MatchedPair>& pairs) {
        for (const MatchedPair& pr : pairs) {
            claimed[static_cast<std::size_t>(pr.peak)] = 1;
            g.peaks.push_back(pr.peak);
        }
        std::sort(g.peaks.begin(), g.peaks.end());
    };

    for (std::size_t k = 0; k < seeds.size(); ++k) {
        const GrainSeed& seed = seeds[k];
        out.seedMatched.push_back(-1);
        if (!options_.refine || seed.phase < 0 || seed.phase >= static_cast<int>(phases_.size()) ||
            static_cast<int>(out.grains.size()) >= options_.grains)
            continue;
        CParameterSet from = phases_[static_cast<std::size_t>(seed.phase)].pattern;
        const std::optional<RowOrientation> planes =
            SurfaceAndHorizontalOf(ReferenceOrientation(seed.orient, from.m_Recip));
        if (!planes)
            continue;
        takeLeft();
        SetDetector(from, detector);
        from.m_H = planes->H, from.m_K = planes->K, from.m_L = planes->L;
        from.m_h = planes->h, from.m_k = planes->k, from.m_l = planes->l;
        from.m_Rot1 = from.m_Rot2 = from.m_Rot3 = 0;
        RefineResult r = RefinePattern(from, sub, options_.refinement);
        if (r.message)
            continue;
        out.seedMatched.back() = r.matched;
        if (r.matched < std::max(seed.minMatched, options_.minMatched) ||
            !(r.rmsAfterMm <= kSeedRmsShare * options_.refinement.matchRadiusMm))
            continue;
        // Two seeds that are one grain under the crystal's symmetry give it once.
        bool same = false;
        for (const Grain& e : out.grains)
            same =
                same || (e.phase == seed.phase && SamePattern(from, r.orient, e.orient, sameRad));
        if (same)
            continue;
        Grain g;
        g.phase = seed.phase;
        g.seed = static_cast<int>(k);
        MapPeaks(r.pairs, left);
        g.pattern = from;
        ApplyRefinement(g.pattern, r);
        detector = DetectorOf(g.pattern);
        g.matched = r.matched;
        g.rmsMm = r.rmsAfterMm;
        g.orient = r.orient;
        claim(g, r.pairs);
        g.refined = std::move(r);
        out.grains.push_back(std::move(g));
    }

    while (static_cast<int>(out.grains.size()) < options_.grains && !out.stopped) {
        takeLeft();
        if (static_cast<int>(sub.size()) < options_.minMatched) {
            if (out.grains.empty())
                out.message = TooFewPeaksMessage(options_.minMatched, static_cast<int>(sub.size()));
            break;
        }
        // Every phase indexes the peaks left; the best grain of each competes by the peaks it
        // explains less the strong spots it predicts where nothing was observed, then by RMS.
        for (IndexTables& t : tables)
            SetDetector(t.pattern, detector);
        std::vector<IndexResult> results;
        std::vector<int> evidence;
        int best = -1;
        // A grain whose strong peaks are outnumbered by strong peaks that belong to nothing the
        // phases have (dust, zingers, spots of other crystals) gives the strongest peaks too few
        // pairs of its own, and the best of them may be a wrong orientation that shares a zone
        // with a grain. When no phase finds a grain that explains half of the peaks used or a
        // third of the peaks left, the search runs again with more of the peaks (their new pairs
        // only), each try at a smaller share of the false-alarm chance so that the tries together
        // stay near one search's; the best grain of the tries is taken.
        IndexOptions tried = io;
        for (int attempt = 1;; ++attempt) {
            std::vector<IndexResult> r(tables.size());
            std::vector<int> e(tables.size(), 0);
            IndexPhases(tables, sub, tried, progress, r, e);
            for (const IndexResult& x : r)
                out.stopped = out.stopped || x.stopped;
            const int top = BestPhase(r, e);
            if (best < 0 ||
                (top >= 0 &&
                 EvidenceBetter(r[static_cast<std::size_t>(top)], e[static_cast<std::size_t>(top)],
                                results[static_cast<std::size_t>(best)],
                                evidence[static_cast<std::size_t>(best)]))) {
                results = std::move(r);
                evidence = std::move(e);
                best = top;
            }
            if (out.stopped || attempt >= kIndexPeakTries ||
                tried.indexPeaks >= static_cast<int>(sub.size()) ||
                (best >= 0 && Strong(results[static_cast<std::size_t>(best)].solutions.front(),
                                     tried.indexPeaks, static_cast<int>(sub.size()))))
                break;
            tried.triedPeaks = tried.indexPeaks;
            tried.indexPeaks = io.indexPeaks * (attempt + 1);
            tried.falseAlarm = io.falseAlarm / (attempt + 1);
        }
        if (best < 0) {
            if (out.grains.empty() && !out.stopped) {
                for (const IndexResult& r : results)
                    if (r.message && !out.message)
                        out.message = r.message;
            }
            break;
        }
        // Phases that explain it as well: the first in order is taken, the others reported.
        const std::size_t b = static_cast<std::size_t>(best);
        const double topRms = results[b].solutions.front().rmsMm;
        Grain g;
        g.phase = -1;
        for (std::size_t i = 0; i < results.size(); ++i) {
            if (results[i].solutions.empty() || evidence[i] != evidence[b])
                continue;
            if (results[i].solutions.front().rmsMm <= topRms + options_.tieRmsMm) {
                if (g.phase < 0)
                    g.phase = static_cast<int>(i);
                else
                    g.tied.push_back(static_cast<int>(i));
            }
        }
        const std::size_t ph = static_cast<std::size_t>(g.phase);
        g.indexed = std::move(results[ph]);
        MapPeaks(g.indexed, left);
        const IndexSolution& solution = g.indexed.solutions.front();

        // A grain found before, seen again through the crystal's symmetry, keeps these peaks.
        Grain* same = nullptr;
        for (Grain& e : out.grains)
            if (e.phase == g.phase &&
                SamePattern(tables[ph].pattern, solution.orient, e.orient, sameRad))
                same = &e;
        if (same) {
            for (const MatchedPair& pr : solution.pairs) {
                claimed[static_cast<std::size_t>(pr.peak)] = 1;
                same->peaks.push_back(pr.peak);
            }
            std::sort(same->peaks.begin(), same->peaks.end());
            continue;
        }

        g.pattern = tables[ph].pattern;
        ApplySolution(g.pattern, solution);
        // The peaks as they lie once the solution's quick fit has moved the film.
        const Detector fitted = DetectorOf(g.pattern);
        const PeakList observed = Moved(sub, (fitted.shiftX - detector.shiftX) / 10,
                                        (fitted.shiftY - detector.shiftY) / 10);
        detector = fitted;
        std::vector<MatchedPair> pairs = solution.pairs;
        g.matched = solution.matched;
        g.rmsMm = solution.rmsMm;
        g.orient = solution.orient;
        if (options_.refine) {
            RefineResult r = RefinePattern(g.pattern, observed, options_.refinement);
            if (r.message) {
                if (out.grains.empty()) {
                    out.message = r.message;
                    return out;
                }
                g.refineMessage = r.message;
            } else {
                MapPeaks(r.pairs, left);
                ApplyRefinement(g.pattern, r);
                // The refinement's shift is of the film the peaks were observed with.
                detector = DetectorOf(g.pattern);
                g.matched = r.matched;
                g.rmsMm = r.rmsAfterMm;
                g.orient = r.orient;
                pairs = r.pairs;
                g.refined = std::move(r);
            }
        }
        claim(g, pairs);
        out.grains.push_back(std::move(g));
    }
    return out;
}

GrainsResult IndexGrains(const std::vector<Phase>& phases, const PeakList& peaks,
                         const GrainOptions& options, const SearchProgress& progress) {
    return GrainIndexer(phases, options).Index(peaks, progress);
}

} // namespace xelmor
