// xelmor-scan itself, run as a user runs it with one thread on one core, over 100 frames of a
// synthetic scan (2048 x 1536 16-bit pixels, silicon in two grains): once as one HDF5 stack
// compressed with bitshuffle-LZ4 (a frame a chunk) named by its dataset, once as the same frames
// in 100 TIFF files given as a list. Each iteration indexes the whole scan into an empty folder;
// images per second are the items per second of the wall time, and the program's own CPU time
// an image is a counter (the machine may be shared).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/frame_writers.h"
#include "bench/scan_cases.h"
#include "structfile/text_file.h"
#include "xelmor/files/pattern_doc.h"

extern char** environ;

using namespace xelmor;

namespace {

namespace fs = std::filesystem;

constexpr int kImages = 100;
constexpr int kWidth = 2048, kHeight = 1536;
constexpr double kImageWidthMm = 180;

// The scan's files, written once into a folder of this run and removed at exit.
struct Files {
    fs::path dir;
    std::string pattern, stack, list;
    std::uintmax_t stackBytes = 0, tiffBytes = 0;

    Files() {
        dir = fs::temp_directory_path() / ("bench_scan_stack_" + std::to_string(getpid()));
        fs::create_directories(dir);
        const ScanCase scan =
            MakeScanCase(XELMOR_DATA_DIR, kImages, kWidth, kHeight, kImageWidthMm);
        pattern = (dir / "pattern.ptn").string();
        if (SavePatternDocument(pattern, scan.pattern))
            throw std::runtime_error("cannot write " + pattern);
        std::vector<Frame> frames;
        std::string names;
        for (int i = 0; i < kImages; ++i) {
            frames.push_back(RenderScanFrame(scan, i));
            const std::string tiff =
                (dir / ("point_" + std::to_string(1000 + i) + ".tif")).string();
            if (!WriteBytes(tiff, TiffBytes({TiffPageOf(frames.back(), false)}, false)))
                throw std::runtime_error("cannot write " + tiff);
            tiffBytes += fs::file_size(tiff);
            names += tiff + "\n";
        }
        list = (dir / "images.txt").string();
        WriteBytes(list, names);
        const std::string file = (dir / "scan.h5").string();
        Hdf5Dataset set;
        set.compression = Hdf5Compression::BitshuffleLz4;
        if (std::string why = WriteHdf5Frames(file, frames, set); !why.empty())
            throw std::runtime_error(why);
        stackBytes = fs::file_size(file);
        stack = file + "::" + set.path;
    }
    ~Files() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

const Files& TheFiles() {
    static const Files files;
    return files;
}

// Runs xelmor-scan with `images` into an empty folder; its CPU seconds, or -1 when it failed.
double RunScan(const std::string& images, const std::string& out) {
    std::vector<std::string> args = {
        XELMOR_SCAN, TheFiles().pattern, images, "--image-width", "180", "--out",
        out,         "--jobs",           "1"};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, XELMOR_SCAN, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

void Scan(benchmark::State& state, bool stack) {
    const Files& files = TheFiles();
    const std::string images = stack ? files.stack : "@" + files.list;
    const std::string out = (files.dir / "results").string();
    double cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(out);
        state.ResumeTiming();
        const double seconds = RunScan(images, out);
        if (seconds < 0) {
            state.SkipWithError("xelmor-scan failed");
            return;
        }
        cpu += seconds;
    }
    state.SetItemsProcessed(state.iterations() * kImages);
    state.counters["cpu_ms_per_image"] =
        cpu * 1000 / static_cast<double>(state.iterations() * kImages);
    state.counters["file_MB"] =
        static_cast<double>(stack ? files.stackBytes : files.tiffBytes) / (1 << 20);
}

} // namespace

int main(int argc, char** argv) {
    // One core for the program too: it inherits the binding.
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    sched_setaffinity(0, sizeof one, &one);
    TheFiles();
    for (const auto& [name, stack] :
         {std::pair{"xelmor_scan_100_frames/bitshuffle_lz4_hdf5_stack", true},
          std::pair{"xelmor_scan_100_frames/tiff_files", false}}) {
        benchmark::RegisterBenchmark(name, Scan, stack)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(2);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
