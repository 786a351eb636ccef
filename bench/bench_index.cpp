// Automatic indexing and least-squares refinement of synthetic recorded patterns (0.05 mm noise,
// the weakest 20 % of the spots missing, 20 % spurious peaks): a cubic pattern of about 100
// peaks and a triclinic one, indexed and refined (orientation, distance, shift), also with the
// distance 2 % off and, searched with a rough detector, the beam centre 1 mm off as well; a
// refinement alone, and the pieces the time goes to.
#include <benchmark/benchmark.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "bench/index_cases.h"
#include "xelmor/core/film.h"
#include "xelmor/core/lut.h"
#include "xelmor/core/worker_pool.h"
#include "xelmor/index/apply.h"
#include "xelmor/index/grains.h"
#include "xelmor/index/indexing.h"
#include "xelmor/index/pattern_symmetry.h"
#include "xelmor/index/refine.h"

using namespace xelmor;

namespace {

const std::string kData = XELMOR_DATA_DIR;

// A pattern as the user has it before indexing: the true crystal and detector, the orientation
// unknown (rotations 0), the levels of the pattern shown so far, and its observed peaks.
struct Observed {
    CParameterSet user;
    PeakList peaks;
};

// The detector as the user believes it: the distance off by this fraction, the film centre
// (and with it the image and its peaks) off by this much (mm).
struct DetectorError {
    double distance = 0;
    double shiftXMm = 0, shiftYMm = 0;
};

Observed Make(const char* name, const DetectorError& off = {}) {
    Observed o;
    CParameterSet truth = IndexCase(name, kData);
    SimulationResult run;
    RunSimulation(truth, run);
    o.peaks = SyntheticPeaks(run);
    o.user = truth;
    o.user.m_Rot1 = o.user.m_Rot2 = o.user.m_Rot3 = 0;
    o.user.m_D *= 1 + off.distance;
    o.user.m_ShiftX += off.shiftXMm * 10;
    o.user.m_ShiftY += off.shiftYMm * 10;
    for (ObservedPeak& q : o.peaks)
        q.x += off.shiftXMm, q.y += off.shiftYMm;
    return o;
}

RefineOptions DetectorToo() {
    RefineOptions r;
    r.distance = r.shift = true;
    return r;
}

void IndexAndRefine(benchmark::State& state, const char* name, DetectorError off,
                    bool roughDetector) {
    const Observed o = Make(name, off);
    IndexOptions options;
    options.roughDetector = roughDetector;
    IndexResult index;
    RefineResult refined;
    for (auto _ : state) {
        index = IndexPeaks(o.user, o.peaks, options);
        if (index.solutions.empty()) {
            state.SkipWithError("no solution");
            return;
        }
        CParameterSet p = o.user;
        const IndexSolution& best = index.solutions.front();
        // A solution's fitted shift moves the image, and its peaks, with the film.
        PeakList peaks = o.peaks;
        if (best.shiftFitted)
            for (ObservedPeak& q : peaks)
                q.x += best.shiftXMm - p.m_ShiftX / 10, q.y += best.shiftYMm - p.m_ShiftY / 10;
        ApplySolution(p, best);
        refined = RefinePattern(p, peaks, DetectorToo());
        benchmark::DoNotOptimize(refined.pairs.data());
    }
    state.counters["peaks"] = static_cast<double>(o.peaks.size());
    state.counters["pairs"] = index.pairsTried;
    state.counters["candidates"] = static_cast<double>(index.candidates);
    state.counters["simulations"] = index.simulations;
    state.counters["matched"] = refined.matched;
    state.counters["rms_um"] = 1000 * refined.rmsAfterMm;
}

void IndexOnly(benchmark::State& state, const char* name) {
    const Observed o = Make(name);
    for (auto _ : state) {
        const IndexResult index = IndexPeaks(o.user, o.peaks);
        benchmark::DoNotOptimize(index.solutions.data());
    }
}

void RefineOnly(benchmark::State& state, const char* name) {
    const Observed o = Make(name);
    const IndexResult index = IndexPeaks(o.user, o.peaks);
    if (index.solutions.empty()) {
        state.SkipWithError("no solution");
        return;
    }
    CParameterSet p = o.user;
    ApplySolution(p, index.solutions.front());
    RefineResult r;
    for (auto _ : state) {
        r = RefinePattern(p, o.peaks, DetectorToo());
        benchmark::DoNotOptimize(r.pairs.data());
    }
    state.counters["rounds"] = r.rounds;
    state.counters["matched"] = r.matched;
}

// The pieces of one peak pair of the cubic pattern: the look-up table's pair search, the cheap
// score of all its candidates, and one full simulation with the match.
struct Pieces {
    Observed o = Make("cubic");
    FilmGeometry film = MakeFilmGeometry(o.user.m_TransOrBack, o.user.m_D, o.user.m_Tilt);
    Vec3 g1 = *SpotDirection(film, o.peaks[0].x * 10, o.peaks[0].y * 10);
    Vec3 g2 = *SpotDirection(film, o.peaks[1].x * 10, o.peaks[1].y * 10);
    double angle = std::acos(Dot(g1, g2));
    HklList planes;
    Pieces() { BuildCandidatePlanes(5, 5, 5, planes); }
};

void PairSearch(benchmark::State& state) {
    const Pieces c;
    HklList first, second;
    for (auto _ : state) {
        SearchPlanePairs(c.o.user.m_Recip, c.planes, c.angle, 0.2 * std::acos(-1.0) / 180, first,
                         second);
        benchmark::DoNotOptimize(first.Items().data());
    }
    state.counters["rows"] = first.Count();
}

// The same peak pair as indexing searches it: each candidate once up to the crystal's rotations.
void SymmetricPairSearch(benchmark::State& state) {
    const Pieces c;
    const SymmetricPlanes symmetry = MakeSymmetricPlanes(c.o.user, c.planes);
    std::vector<PlanePair> rows;
    for (auto _ : state) {
        SearchSymmetricPairs(c.o.user.m_Recip, c.planes, symmetry, c.angle,
                             0.2 * std::acos(-1.0) / 180, rows);
        benchmark::DoNotOptimize(rows.data());
    }
    state.counters["rows"] = static_cast<double>(rows.size());
    state.counters["rotations"] = static_cast<double>(symmetry.ops.size());
}

void CheapScore(benchmark::State& state) {
    const Pieces c;
    HklList first, second;
    SearchPlanePairs(c.o.user.m_Recip, c.planes, c.angle, 0.2 * std::acos(-1.0) / 180, first,
                     second);
    std::vector<Vec3> dirs;
    for (int i = 0; i < 12; ++i)
        dirs.push_back(*SpotDirection(c.film, c.o.peaks[static_cast<std::size_t>(i)].x * 10,
                                      c.o.peaks[static_cast<std::size_t>(i)].y * 10));
    const DirectionScorer scorer(dirs, {5, 5, 5}, 0.5 * std::acos(-1.0) / 180);
    const Vec3 n = [&] {
        Vec3 v = Cross(c.g1, c.g2);
        const double l = std::sqrt(Dot(v, v));
        return Vec3{v[0] / l, v[1] / l, v[2] / l};
    }();
    const Vec3 m = Cross(c.g1, n);
    for (auto _ : state) {
        int total = 0;
        for (int r = 0; r < first.Count(); ++r)
            if (auto o = OrientationMatrixOfRow(c.o.user.m_Recip, first[r], second[r], c.g1, n, m))
                total += scorer.Score(*o, 0, 1);
        benchmark::DoNotOptimize(total);
    }
    state.counters["candidates"] = first.Count();
    state.SetItemsProcessed(state.iterations() * first.Count());
}

void FullScore(benchmark::State& state) {
    const Observed o = Make("cubic");
    PatternSimulator sim(o.user);
    const PeakGrid grid(PeakPointsMm(o.peaks), 0.5);
    for (auto _ : state) {
        const MatchResult m = MatchPoints(grid, SpotPointsMm(sim.Run()));
        benchmark::DoNotOptimize(m.matched);
    }
}

// The two-phase, two-grain pattern: a silicon substrate and a strained copper grain, indexed
// against both crystals with both grains refined with their strain. The tables of the phases are
// made in each iteration, as a run makes them.
GrainsCase CopperOnSilicon() {
    return TwoGrainCase("copper-on-silicon", kData);
}

std::vector<Phase> PhasesOf(const GrainsCase& c) {
    return {{"Silicon.struct", c.user}, MakePhase(c.user, CopperCrystal(), "Copper.struct")};
}

GrainOptions TwoWithStrain() {
    GrainOptions o;
    o.grains = 2;
    o.refine = true;
    o.refinement.strain = true;
    return o;
}

// The phases share the cores out; on one thread alone (as in a scan, where every image has a
// thread of its own) the wall time is the CPU time.
void Grains(benchmark::State& state, bool oneThread) {
    std::optional<SingleThreadScope> scope;
    if (oneThread)
        scope.emplace();
    const GrainsCase c = CopperOnSilicon();
    const std::vector<Phase> phases = PhasesOf(c);
    GrainsResult r;
    for (auto _ : state) {
        r = IndexGrains(phases, c.peaks, TwoWithStrain());
        benchmark::DoNotOptimize(r.grains.data());
    }
    if (r.grains.size() != 2) {
        state.SkipWithError("not two grains");
        return;
    }
    state.counters["peaks"] = static_cast<double>(c.peaks.size());
    state.counters["matched1"] = r.grains[0].matched;
    state.counters["matched2"] = r.grains[1].matched;
    state.counters["pairs1"] = r.grains[0].indexed.pairsTried;
    state.counters["pairs2"] = r.grains[1].indexed.pairsTried;
    state.counters["simulations1"] = r.grains[0].indexed.simulations;
    state.counters["simulations2"] = r.grains[1].indexed.simulations;
}

// The pieces of it: the tables of both phases, and one indexing of all the peaks with each.
void GrainTables(benchmark::State& state) {
    const GrainsCase c = CopperOnSilicon();
    const std::vector<Phase> phases = PhasesOf(c);
    for (auto _ : state) {
        for (const Phase& phase : phases) {
            const IndexTables t = MakeIndexTables(phase.pattern);
            benchmark::DoNotOptimize(t.planes.Items().data());
        }
    }
}

void GrainIndexing(benchmark::State& state, int phase) {
    const GrainsCase c = CopperOnSilicon();
    const IndexTables t = MakeIndexTables(PhasesOf(c)[static_cast<std::size_t>(phase)].pattern);
    IndexOptions o;
    o.minMatched = 8;
    IndexResult r;
    for (auto _ : state) {
        r = IndexPeaks(t, c.peaks, o);
        benchmark::DoNotOptimize(r.solutions.data());
    }
    state.counters["pairs"] = r.pairsTried;
    state.counters["simulations"] = r.simulations;
}

// One refinement of the orientation and the cell's shape against about 150 matched peaks: a
// strained silicon grain of about 190 spots, the weakest 20 % of them not observed, 0.03 mm of
// noise.
void RefineStrain(benchmark::State& state) {
    CrystalData si = CrystalFromFile(kData + "/Silicon.struct").value_or(CrystalData{});
    const CrystalData reference = si;
    si.b *= 1.002;
    si.gamma += 0.1;
    PatternSetup s;
    s.distanceMm = 40;
    s.rot1 = 12, s.rot2 = -17, s.rot3 = 33;
    s.truncate = 0.00006;
    CParameterSet truth = SyntheticPattern(si, s, kData);
    SimulationResult run;
    RunSimulation(truth, run);
    SyntheticPeakOptions po;
    po.noiseMm = 0.03;
    po.spurious = 0;
    const PeakList peaks = SyntheticPeaks(run, po);
    CParameterSet user = SyntheticPattern(reference, s, kData);
    RunSimulation(user, run);
    RefineOptions o;
    o.strain = true;
    RefineResult r;
    for (auto _ : state) {
        r = RefinePattern(user, peaks, o);
        benchmark::DoNotOptimize(r.pairs.data());
    }
    state.counters["matched"] = r.matched;
    state.counters["rounds"] = r.rounds;
}

} // namespace

int main(int argc, char** argv) {
    // The simulation run shares large patterns out over the cores: the CPU column counts every
    // thread of the process.
    auto add = [](const char* name, auto fn, auto... args) {
        benchmark::RegisterBenchmark(name, fn, args...)
            ->Unit(benchmark::kMillisecond)
            ->MeasureProcessCPUTime();
    };
    add("index+refine/cubic", IndexAndRefine, "cubic", DetectorError{}, false);
    add("index+refine/triclinic", IndexAndRefine, "triclinic", DetectorError{}, false);
    // A detector known less well: the distance 2 % off; then with --rough-detector the beam
    // centre 1 mm off as well (and the same cubic pattern with a rough detector but none off,
    // the price of the wider search when it is not needed).
    add("index+refine/cubic_distance_2pc", IndexAndRefine, "cubic", DetectorError{0.02, 0, 0},
        false);
    add("index+refine/triclinic_distance_2pc", IndexAndRefine, "triclinic",
        DetectorError{0.02, 0, 0}, false);
    add("index+refine/cubic_rough_detector", IndexAndRefine, "cubic",
        DetectorError{0.02, 0.8, -0.6}, true);
    add("index+refine/triclinic_rough_detector", IndexAndRefine, "triclinic",
        DetectorError{0.02, 0.8, -0.6}, true);
    add("index+refine/cubic_rough_detector_none_off", IndexAndRefine, "cubic", DetectorError{},
        true);
    add("index/cubic", IndexOnly, "cubic");
    add("refine/cubic", RefineOnly, "cubic");
    add("refine/triclinic", RefineOnly, "triclinic");
    add("grains/copper-on-silicon", Grains, false);
    add("grains/copper-on-silicon_one_thread", Grains, true);
    add("refine+strain/silicon", RefineStrain);
    add("piece/grain_tables_of_both_phases", GrainTables);
    add("piece/grain_indexing_silicon", GrainIndexing, 0);
    add("piece/grain_indexing_copper", GrainIndexing, 1);
    add("piece/pair_search", PairSearch);
    add("piece/pair_search_up_to_rotations", SymmetricPairSearch);
    add("piece/cheap_score_of_a_pair", CheapScore);
    add("piece/simulation_and_match", FullScore);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
