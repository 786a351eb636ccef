// Reading one 2048 x 2048 16-bit frame of the default silicon pattern (Gaussian spots on a
// sloping background with read and shot noise) from a detector file opened once, as a scan reads
// frame after frame (into the pixels of the frame before): from an uncompressed and from a
// bitshuffle-LZ4 HDF5 stack, from an EDF and from a TIFF file; goal: 10 ms each. The
// bitshuffle-LZ4 frame is read by the reader's own decoder and, to compare, through the HDF5
// library's filter plugin.
#include <benchmark/benchmark.h>

#include "bench/cases.h"
#include "bench/frame_writers.h"
#include "xelmor/core/simulation.h"
#include "xelmor/files/frame_file.h"

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using namespace xelmor;

namespace {

constexpr int kStackFrames = 4;

// The files, written once into a folder of this run and removed at exit.
struct Files {
    std::filesystem::path dir;
    std::string plain, bitshuffle, edf, tiff;
    std::uintmax_t bitshuffleBytes = 0;

    Files() {
        dir = std::filesystem::temp_directory_path() / ("bench_frames_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        CParameterSet p = SimulationCase("si_default", XELMOR_DATA_DIR);
        SimulationResult r;
        RunSimulation(p, r);
        std::vector<Frame> frames;
        for (int i = 0; i < kStackFrames; ++i) {
            SyntheticFrameSettings s; // 2048 x 2048, 16 bits
            s.peakHeight = 30000;
            s.seed = 17 + static_cast<unsigned>(i);
            frames.push_back(RenderSyntheticFrame(PeaksOfPattern(r.spots), s));
        }
        plain = (dir / "plain.h5").string();
        bitshuffle = (dir / "bitshuffle.h5").string();
        edf = (dir / "frame.edf").string();
        tiff = (dir / "frame.tif").string();
        Hdf5Dataset set;
        if (std::string why = WriteHdf5Frames(plain, frames, set); !why.empty())
            throw std::runtime_error(why);
        set.compression = Hdf5Compression::BitshuffleLz4;
        if (std::string why = WriteHdf5Frames(bitshuffle, frames, set); !why.empty())
            throw std::runtime_error(why);
        WriteBytes(edf, EdfOfFrame(frames[1], false));
        WriteBytes(tiff, TiffBytes({TiffPageOf(frames[1], false)}, false));
        bitshuffleBytes = std::filesystem::file_size(bitshuffle);
    }
    ~Files() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

const Files& TheFiles() {
    static const Files files;
    return files;
}

// Reads the frame again and again; with `recycle` into the pixels of the frame read before, as a
// scan reads frame after frame, else into a new frame each time.
void ReadOneFrame(benchmark::State& state, const std::string& path, const std::string& dataset,
                  std::int64_t frame, bool recycle = true, const FrameReadOptions& options = {}) {
    Message failure;
    const std::unique_ptr<FrameFile> file = FrameFile::Open({path, dataset, {}}, failure, options);
    if (!file) {
        state.SkipWithError(failure.text.c_str());
        return;
    }
    Frame last;
    for (auto _ : state) {
        FrameRead r = file->Read(frame, std::move(last));
        if (!r.frame) {
            state.SkipWithError(r.failure.text.c_str());
            return;
        }
        benchmark::DoNotOptimize(r.frame->pixels);
        if (recycle)
            last = std::move(*r.frame);
    }
    state.SetBytesProcessed(state.iterations() * 2048 * 2048 * 2);
}

void Hdf5Plain(benchmark::State& state) {
    ReadOneFrame(state, TheFiles().plain, "/entry/data/data", 1);
}
void Hdf5BitshuffleLz4(benchmark::State& state) {
    ReadOneFrame(state, TheFiles().bitshuffle, "/entry/data/data", 1);
    state.counters["file_MB"] = static_cast<double>(TheFiles().bitshuffleBytes) / 1e6;
}
void Hdf5BitshuffleLz4NewFrame(benchmark::State& state) {
    ReadOneFrame(state, TheFiles().bitshuffle, "/entry/data/data", 1, false);
}
void Hdf5BitshuffleLz4Plugin(benchmark::State& state) {
    ReadOneFrame(state, TheFiles().bitshuffle, "/entry/data/data", 1, true,
                 {.hdf5FilterPlugins = true});
}
void Edf(benchmark::State& state) {
    ReadOneFrame(state, TheFiles().edf, "", 0);
}
void Tiff(benchmark::State& state) {
    ReadOneFrame(state, TheFiles().tiff, "", 0);
}

} // namespace

BENCHMARK(Hdf5Plain)->Unit(benchmark::kMillisecond);
// The reader's own decoder shares a frame's blocks out over threads: CPU time is the process's.
BENCHMARK(Hdf5BitshuffleLz4)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(Hdf5BitshuffleLz4NewFrame)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(Hdf5BitshuffleLz4Plugin)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(Edf)->Unit(benchmark::kMillisecond);
BENCHMARK(Tiff)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
