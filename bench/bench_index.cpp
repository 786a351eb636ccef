// Automatic indexing and least-squares refinement of synthetic recorded patterns (0.05 mm noise,
// the weakest 20 % of the spots missing, 20 % spurious peaks): a cubic pattern of about 100
// peaks and a triclinic one, indexed and refined (orientation, distance, shift), a refinement
// alone, and the pieces the time goes to.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "bench/index_cases.h"
#include "xelmor/core/film.h"
#include "xelmor/core/lut.h"
#include "xelmor/index/apply.h"
#include "xelmor/index/indexing.h"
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

Observed Make(const char* name) {
    Observed o;
    CParameterSet truth = IndexCase(name, kData);
    SimulationResult run;
    RunSimulation(truth, run);
    o.peaks = SyntheticPeaks(run);
    o.user = truth;
    o.user.m_Rot1 = o.user.m_Rot2 = o.user.m_Rot3 = 0;
    return o;
}

RefineOptions DetectorToo() {
    RefineOptions r;
    r.distance = r.shift = true;
    return r;
}

void IndexAndRefine(benchmark::State& state, const char* name) {
    const Observed o = Make(name);
    IndexResult index;
    RefineResult refined;
    for (auto _ : state) {
        index = IndexPeaks(o.user, o.peaks);
        if (index.solutions.empty()) {
            state.SkipWithError("no solution");
            return;
        }
        CParameterSet p = o.user;
        ApplySolution(p, index.solutions.front());
        refined = RefinePattern(p, o.peaks, DetectorToo());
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

} // namespace

int main(int argc, char** argv) {
    // The simulation run shares large patterns out over the cores: the CPU column counts every
    // thread of the process.
    auto add = [](const char* name, auto fn, auto... args) {
        benchmark::RegisterBenchmark(name, fn, args...)
            ->Unit(benchmark::kMillisecond)
            ->MeasureProcessCPUTime();
    };
    add("index+refine/cubic", IndexAndRefine, "cubic");
    add("index+refine/triclinic", IndexAndRefine, "triclinic");
    add("index/cubic", IndexOnly, "cubic");
    add("refine/cubic", RefineOnly, "cubic");
    add("refine/triclinic", RefineOnly, "triclinic");
    add("piece/pair_search", PairSearch);
    add("piece/cheap_score_of_a_pair", CheapScore);
    add("piece/simulation_and_match", FullScore);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
