// The spot search on a 2048 x 2048 16-bit CCD frame of the default silicon pattern (Gaussian
// spots on a sloping background with read and shot noise), on the calling thread alone and
// shared out over the worker pool; goal: 100 ms.
#include <benchmark/benchmark.h>

#include "bench/cases.h"
#include "xelmor/core/simulation.h"
#include "xelmor/core/worker_pool.h"
#include "xelmor/index/peak_search.h"

#include <memory>

using namespace xelmor;

namespace {

struct PeakCase {
    Frame frame;
    FramePlacement placement;
    std::size_t spots = 0;
};

const PeakCase& Case() {
    static const PeakCase c = [] {
        CParameterSet p = SimulationCase("si_default", XELMOR_DATA_DIR);
        SimulationResult r;
        RunSimulation(p, r);
        SyntheticFrameSettings s; // 2048 x 2048, 16 bits, 200 mm wide
        s.peakHeight = 30000;
        PeakCase out;
        out.frame = RenderSyntheticFrame(PeaksOfPattern(r.spots), s);
        out.placement = s.placement;
        out.spots = r.spots.size();
        return out;
    }();
    return c;
}

template <bool Pooled> void Search(benchmark::State& state) {
    const PeakCase& c = Case();
    std::unique_ptr<WorkerPool> pool = Pooled ? std::make_unique<WorkerPool>() : nullptr;
    PeakSearchResult r;
    for (auto _ : state) {
        r = SearchPeaks(c.frame.View(), c.placement, {}, pool.get());
        benchmark::DoNotOptimize(r.peaks.data());
    }
    state.counters["peaks"] = static_cast<double>(r.peaks.size());
    state.counters["simulated"] = static_cast<double>(c.spots);
    state.counters["threads"] = pool ? pool->Threads() : 1;
}

} // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("search/2048x2048/one_thread", Search<false>)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("search/2048x2048/pool", Search<true>)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
