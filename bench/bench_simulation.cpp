// The simulation run in the steady state that the automatic rotation and every typed angle
// produce (levels already normalised, one pass): the plain transcription against the program's
// run, in the same program. Then the large cell: the first run of a new pattern (tables built,
// levels normalised in two passes) against the steady run of the same pattern, with the largest
// amount of heap memory either run held at once.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "bench/cases.h"
#include "bench/literal_simulation.h"
#include "xelmor/core/simulation.h"

using namespace xelmor;

// Every allocation of the program is counted, so that a run can report the most heap memory it
// held at once. The replaced operators allocate with malloc and free, which the compiler cannot
// see through when it inlines them.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {

std::atomic<long long> g_heapNow{0}, g_heapPeak{0};

void* Counted(void* block) {
    if (!block)
        throw std::bad_alloc();
    const long long now = g_heapNow.fetch_add(static_cast<long long>(malloc_usable_size(block))) +
                          static_cast<long long>(malloc_usable_size(block));
    long long peak = g_heapPeak.load();
    while (now > peak && !g_heapPeak.compare_exchange_weak(peak, now)) {
    }
    return block;
}

void Uncounted(void* block) {
    if (block) {
        g_heapNow.fetch_sub(static_cast<long long>(malloc_usable_size(block)));
        std::free(block);
    }
}

} // namespace

void* operator new(std::size_t size) {
    return Counted(std::malloc(size));
}
void* operator new[](std::size_t size) {
    return Counted(std::malloc(size));
}
void operator delete(void* block) noexcept {
    Uncounted(block);
}
void operator delete[](void* block) noexcept {
    Uncounted(block);
}
void operator delete(void* block, std::size_t) noexcept {
    Uncounted(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    Uncounted(block);
}

namespace {

constexpr double kMiB = 1024.0 * 1024.0;

template <bool Fast> void Run(benchmark::State& state, const char* name) {
    CParameterSet p = SimulationCase(name, XELMOR_DATA_DIR);
    SimulationResult r;
    RunSimulation(p, r); // normalise once
    for (auto _ : state) {
        if constexpr (Fast)
            RunSimulation(p, r);
        else
            RunSimulationLiteral(p, r);
        benchmark::DoNotOptimize(r.spots.data());
    }
    state.counters["spots"] = static_cast<double>(r.spots.size());
}

// The heap memory one run holds beyond what was held before it, at its largest.
class HeapPeak {
public:
    HeapPeak() : before_(g_heapNow.load()) { g_heapPeak = before_; }
    double MiB() const { return static_cast<double>(g_heapPeak.load() - before_) / kMiB; }

private:
    long long before_;
};

void ReportMemory(benchmark::State& state, double heapPeakMiB, std::size_t spots) {
    state.counters["spots"] = static_cast<double>(spots);
    state.counters["heap_peak_MiB"] = heapPeakMiB;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["process_peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// A new pattern: nothing of an earlier run is reused, the levels are normalised.
void First(benchmark::State& state, const char* name) {
    const CParameterSet fresh = SimulationCase(name, XELMOR_DATA_DIR);
    double peak = 0;
    std::size_t spots = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CParameterSet p = fresh;
        state.ResumeTiming();
        SimulationResult r;
        HeapPeak heap;
        RunSimulation(p, r);
        peak = std::max(peak, heap.MiB());
        spots = r.spots.size();
        benchmark::DoNotOptimize(r.spots.data());
    }
    ReportMemory(state, peak, spots);
}

// The same pattern turned by a typed angle: one pass with the levels of the first run.
void Steady(benchmark::State& state, const char* name) {
    CParameterSet p = SimulationCase(name, XELMOR_DATA_DIR);
    SimulationResult r;
    RunSimulation(p, r);
    double peak = 0;
    for (auto _ : state) {
        HeapPeak heap;
        RunSimulation(p, r);
        peak = std::max(peak, heap.MiB());
        benchmark::DoNotOptimize(r.spots.data());
    }
    ReportMemory(state, peak, r.spots.size());
}

} // namespace

int main(int argc, char** argv) {
    for (const char* name : {"si_reference", "si_default", "large_cell"}) {
        benchmark::RegisterBenchmark((std::string("literal/") + name).c_str(), Run<false>, name)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("fast/") + name).c_str(), Run<true>, name)
            ->Unit(benchmark::kMillisecond);
    }
    for (const char* name : {"cubic50", "cubic100"}) {
        benchmark::RegisterBenchmark((std::string("first/") + name).c_str(), First, name)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("steady/") + name).c_str(), Steady, name)
            ->Unit(benchmark::kMillisecond);
    }
    // The largest cell is measured once: it shows that a first run of it completes.
    benchmark::RegisterBenchmark("first/cubic200", First, "cubic200")
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
