// The scan indexer's work per image on one core: 2048 x 1536 16-bit frames of a synthetic scan
// (silicon in transmission, two grains, the boundary half way), each spot-searched, indexed,
// refined, simulated and written as its result's JSON text, in list order as one chain of a
// scan runs them: with the previous image's orientation tried first (the shortcut) and with a
// search on every image; and the orientation stages alone on the peaks found, where the
// shortcut's gain shows undiluted by the spot search. Images per second are the items per
// second. Everything runs on one thread, as on each thread of a scan, and the process is bound to
// one CPU.
#include <benchmark/benchmark.h>

#include <sched.h>

#include <string>
#include <vector>

#include "bench/scan_cases.h"
#include "cli/batch_index.h"
#include "cli/json_writer.h"
#include "cli/scan_image.h"
#include "xelmor/core/worker_pool.h"
#include "xelmor/index/peak_search.h"

using namespace xelmor;

namespace {

const std::string kData = XELMOR_DATA_DIR;
constexpr int kImages = 16;

struct Scan {
    ScanCase scan;
    std::vector<Frame> frames;
    std::vector<PeakList> peaks; // found on each frame
};

const Scan& TheScan() {
    static const Scan s = [] {
        Scan made;
        made.scan = MakeScanCase(kData, kImages, 2048, 1536, 180);
        for (int i = 0; i < kImages; ++i) {
            made.frames.push_back(RenderScanFrame(made.scan, i));
            made.peaks.push_back(
                SearchPeaks(made.frames.back().View(), made.scan.frame.placement).peaks);
        }
        return made;
    }();
    return s;
}

Mat3 StartOf(const CParameterSet& p) {
    return OrientationMatrix(p.m_Recip, p.m_H, p.m_K, p.m_L, p.m_h, p.m_k, p.m_l, p.m_RotCrystSeq,
                             p.m_Rot1, p.m_Rot2, p.m_Rot3);
}

void Chain(benchmark::State& state, bool shortcut) {
    const SingleThreadScope alone;
    const Scan& s = TheScan();
    ScanSetup setup;
    setup.pattern = s.scan.pattern;
    setup.placement = s.scan.frame.placement;
    setup.indexing.index = true;
    setup.indexing.refine = true;
    setup.shortcut = shortcut;
    const ScanFrameReader read = [&s](const ScanEntry& e) {
        RecordedFrameRead r;
        r.frame = s.frames[static_cast<std::size_t>(e.index)];
        return r;
    };
    const Mat3 start = OrientationMatrix(
        setup.pattern.m_Recip, setup.pattern.m_H, setup.pattern.m_K, setup.pattern.m_L,
        setup.pattern.m_h, setup.pattern.m_k, setup.pattern.m_l, setup.pattern.m_RotCrystSeq,
        setup.pattern.m_Rot1, setup.pattern.m_Rot2, setup.pattern.m_Rot3);
    int fromNeighbour = 0, failed = 0;
    for (auto _ : state) {
        fromNeighbour = failed = 0;
        std::optional<ScanOrientation> previous = ScanOrientation{start, -1, {}};
        for (int i = 0; i < kImages; ++i) {
            const ScanEntry entry{"frame", "frame", i, {}};
            const ScanImageResult r = IndexScanImage(setup, read, entry, previous);
            benchmark::DoNotOptimize(JsonText(r.json).size());
            if (r.orient)
                previous = ScanOrientation{*r.orient, i, {}};
            failed += r.failure ? 1 : 0;
            fromNeighbour += r.json.value("found_by", "") != "search" ? 1 : 0;
        }
    }
    state.SetItemsProcessed(state.iterations() * kImages);
    state.counters["from_neighbour"] = fromNeighbour;
    state.counters["failed"] = failed;
}

void OrientationStages(benchmark::State& state, bool shortcut) {
    const SingleThreadScope alone;
    const Scan& s = TheScan();
    BatchIndexOptions options;
    options.index = true;
    options.refine = true;
    const Mat3 start = StartOf(s.scan.pattern);
    int fromNeighbour = 0;
    for (auto _ : state) {
        fromNeighbour = 0;
        Mat3 previous = start;
        for (int i = 0; i < kImages; ++i) {
            CParameterSet p = s.scan.pattern;
            const BatchIndexOutcome out =
                shortcut
                    ? IndexAndRefineFrom(p, s.peaks[static_cast<std::size_t>(i)], options, previous)
                    : IndexAndRefine(p, s.peaks[static_cast<std::size_t>(i)], options);
            if (out.refined)
                previous = out.refined->orient;
            fromNeighbour += out.fromPrevious ? 1 : 0;
        }
    }
    state.SetItemsProcessed(state.iterations() * kImages);
    state.counters["from_neighbour"] = fromNeighbour;
}

} // namespace

int main(int argc, char** argv) {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    sched_setaffinity(0, sizeof one, &one);
    TheScan();
    auto add = [](const char* name, auto fn, bool shortcut) {
        benchmark::RegisterBenchmark(name, fn, shortcut)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MeasureProcessCPUTime();
    };
    add("scan_2048x1536/previous_orientation_first", Chain, true);
    add("scan_2048x1536/search_every_image", Chain, false);
    add("orientation_stages/previous_orientation_first", OrientationStages, true);
    add("orientation_stages/search_every_image", OrientationStages, false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
