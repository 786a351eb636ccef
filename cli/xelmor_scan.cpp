// xelmor-scan: indexes the recorded images of a scan with one pattern's crystal and geometry,
// one result file an image, resumable, in interleaved chunks for a cluster engine and on several
// threads; and rebuilds the scan's summary table.
#include <CLI/CLI.hpp>

#include <charconv>
#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "cli/batch_index.h"
#include "cli/recorded_input.h"
#include "cli/scan_frames.h"
#include "cli/scan_image.h"
#include "cli/scan_list.h"
#include "cli/scan_run.h"
#include "cli/scan_summary.h"
#include "structfile/text_file.h"
#include "xelmor/core/prompts.h"
#include "xelmor/core/simulation.h"
#include "xelmor/files/pattern_doc.h"
#include "xelmor/files/settings.h"
#include "xelmor/version.h"

namespace xelmor {
namespace {

namespace fs = std::filesystem;

// Exit codes: some images have no orientation (their results say why); the scan could not run.
constexpr int kImagesFailed = 1;
// Returned for bad options, unreadable inputs, a refused folder, a stopped run or an unwritable
// summary.
constexpr int kCannotRun = 2;
// Bounds of the options, as xelmor-sim takes them.
constexpr double kImageWidthMin = 0.1, kImageWidthMax = 10000;
// Inclusive bounds; out-of-range values are rejected with the range prompt rather than clamped.
constexpr int kIndexPeaksMin = 2, kIndexPeaksMax = 200;
constexpr double kMatchMmMin = 0.001, kMatchMmMax = 100;
constexpr int kJobsMax = 1024;
// The settings a scan folder keeps beside its results.
constexpr const char* kSettingsFile = "scan.settings";

// `inputs` holds the pattern document first, then image arguments, which may be @LIST files.
struct Options {
    std::vector<std::string> inputs; // PATTERN.ptn, then the images
    std::optional<double> imageWidth;
    std::string out, refine, chunk, summary;
    std::optional<int> indexPeaks, jobs;
    std::optional<double> matchMm;
    bool retryFailed = false, alwaysSearch = false;
    // Several grains and phases: grains sought, peaks a grain explains at least, further crystals.
    std::optional<int> grains, minMatched;
    std::vector<std::string> phases;
};

using Failure = std::optional<std::string>;

// The executable's folder, read through /proc/self/exe and, where that link is missing, from
// argv[0] made absolute. It is passed to ReadPatternDocument.
std::string ProgramDir(const char* argv0) {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec)
        exe = fs::absolute(argv0, ec);
    return exe.parent_path().string();
}

// Shortest text that reads back as the same double, so equal settings always give byte-equal
// settings files.
std::string ExactText(double v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

Failure CheckRange(const char* option, double v, double lo, double hi) {
    // Written as a negated test so that NaN, which fails every comparison, is rejected too.
    if (!(v >= lo && v <= hi))
        return std::string(option) + ": " + NumberRangePrompt(lo, hi);
    return {};
}

Failure CheckOptions(const Options& o, BatchIndexOptions& b, ScanChunk& chunk) {
    // Run makes --image-width required before calling Scan, so the value is present here.
    if (Failure f = CheckRange("--image-width", *o.imageWidth, kImageWidthMin, kImageWidthMax))
        return f;
    // A scan always indexes and refines each image; --refine only adds parameters to the
    // refinement.
    b.index = true;
    b.refine = true;
    if (!o.refine.empty()) {
        if (Failure f = ParseRefineList(o.refine, b.refinement))
            return f;
    }
    if (o.indexPeaks) {
        if (*o.indexPeaks < kIndexPeaksMin || *o.indexPeaks > kIndexPeaksMax)
            return "--index-peaks: " + IntegerRangePrompt(kIndexPeaksMin, kIndexPeaksMax);
        b.indexing.indexPeaks = *o.indexPeaks;
    }
    if (o.matchMm) {
        if (Failure f = CheckRange("--match-mm", *o.matchMm, kMatchMmMin, kMatchMmMax))
            return f;
        b.indexing.matchRadiusMm = *o.matchMm;
        // One radius serves both the search's matching and the refinement's matching.
        b.refinement.matchRadiusMm = *o.matchMm;
    }
    // The grain options are checked before any are applied to the indexing options.
    if (Failure f = CheckGrainOptions(o.grains, o.minMatched))
        return f;
    SetGrainOptions(b, o.grains, o.minMatched, o.phases);
    if (!o.chunk.empty()) {
        if (Failure f = ParseChunk(o.chunk, chunk))
            return f;
    }
    // An absent --jobs passes; Scan then defaults to the core count.
    if (o.jobs && (*o.jobs < 1 || *o.jobs > kJobsMax))
        return "--jobs: " + IntegerRangePrompt(1, kJobsMax);
    return {};
}

// The settings that decide the results, as the folder keeps them: a rerun into the folder must
// use the same, or its results would mix with the old ones.
std::string SettingsText(const Options& o, const BatchIndexOptions& b) {
    // The refined parameters are listed in a fixed order, so the same set gives the same text
    // whatever order --refine named them in.
    std::string refine = "orient";
    if (b.refinement.strain)
        refine += ",strain";
    if (b.refinement.distance)
        refine += ",distance";
    if (b.refinement.tilt)
        refine += ",tilt";
    if (b.refinement.shift)
        refine += ",shift";
    // The values written are those in effect after CheckOptions, so defaults are recorded too;
    // --always-search changes where each search starts, so it is part of the settings.
    std::string text = "image-width " + ExactText(*o.imageWidth) + "\r\nrefine " + refine +
                       "\r\nindex-peaks " + std::to_string(b.indexing.indexPeaks) +
                       "\r\nmatch-mm " + ExactText(b.indexing.matchRadiusMm) + "\r\n" +
                       (o.alwaysSearch ? "always-search\r\n" : "");
    // The grain options only when given, so that a folder of a scan without them keeps its text.
    if (o.grains)
        text += "grains " + std::to_string(*o.grains) + "\r\n";
    if (o.minMatched)
        text += "min-matched " + std::to_string(*o.minMatched) + "\r\n";
    // Phases are kept in the order given, so the same phases named in another order count as other
    // settings.
    for (const std::string& phase : o.phases)
        text += "phase " + phase + "\r\n";
    return text;
}

// The folder keeps the pattern document and the settings of its results; a folder with those
// of another scan is refused. Runs that start together (the tasks of a job array) write the
// same bytes.
Failure PrepareFolder(const std::string& dir, const std::string& patternBytes,
                      const std::string& settings) {
    std::error_code ec;
    // A failure to create is judged by the is_directory test below, which also accepts a folder
    // that already exists.
    fs::create_directories(fs::path(dir), ec);
    if (!fs::is_directory(fs::path(dir), ec))
        return "--out: cannot make the folder " + dir + ".";
    const std::pair<std::string, const std::string*> kept[] = {{kScanPatternFile, &patternBytes},
                                                               {kSettingsFile, &settings}};
    for (const auto& [name, bytes] : kept) {
        const std::string path = (fs::path(dir) / name).string();
        std::string old;
        // An existing file must match byte for byte; any difference refuses the whole folder,
        // whatever the file.
        if (ReadFileBytes(path, old)) {
            if (old != *bytes)
                return "The folder " + dir +
                       " holds the results of another pattern document or other settings (" + path +
                       "); give another --out folder, or remove that one to start over.";
            continue;
        }
        // A missing file is written; the first run into an empty folder records both files.
        if (auto message = SaveFile(path, *bytes))
            return message->text;
    }
    return {};
}

// The run's progress on a terminal: one line rewritten in place with the images done, the
// rate and the time left; failures on lines of their own. Elsewhere (a batch log) only the
// failures.
class ScanProgress {
public:
    // `terminal` decides whether the progress line is drawn at all; failures are printed either
    // way.
    ScanProgress(int total, bool terminal)
        : total_(total), terminal_(terminal), start_(std::chrono::steady_clock::now()) {}

    // RunScan calls Done under its own mutex, one report at a time, so these counters need no
    // lock.
    void Done(const ScanImageDone& d) {
        ++done_;
        // Only images indexed by this run count toward the rate; skipped ones count as done, but
        // take no time.
        worked_ += d.skipped ? 0 : 1;
        failed_ += d.failure ? 1 : 0;
        // Failures read from earlier results are counted but not printed again.
        if (d.failure && !d.skipped) {
            Clear();
            std::fprintf(stderr, "%s: %s\n", d.entry->source.c_str(), d.failure->c_str());
        }
        const auto now = std::chrono::steady_clock::now();
        // Redraws at most every 250 ms, and always for the last image. `shown_` starts at the
        // clock's epoch, so the first image is drawn.
        if (terminal_ && (now - shown_ > std::chrono::milliseconds(250) || done_ == total_)) {
            shown_ = now;
            Show(now);
        }
    }
    void Finish() {
        if (terminal_ && done_ > 0)
            std::fputs("\n", stderr);
    }

private:
    // A carriage return plus the erase-line sequence, so a failure message does not run into the
    // progress line.
    void Clear() {
        if (terminal_)
            std::fputs("\r\033[K", stderr);
    }
    void Show(std::chrono::steady_clock::time_point now) {
        const double seconds = std::chrono::duration<double>(now - start_).count();
        const double rate = seconds > 0 ? worked_ / seconds : 0;
        std::string left = "";
        if (rate > 0 && done_ < total_) {
            // Time left is images remaining over the rate: 100 images at 2 images/s give 50 s,
            // shown as 0:00:50.
            const long s = std::lround((total_ - done_) / rate);
            char buf[64];
            std::snprintf(buf, sizeof buf, ", %ld:%02ld:%02ld left", s / 3600, s / 60 % 60, s % 60);
            left = buf;
        }
        Clear();
        std::fprintf(stderr, "%d of %d images (%d failed), %.2f images/s%s", done_, total_, failed_,
                     rate, left.c_str());
        std::fflush(stderr);
    }

    int total_, done_ = 0, worked_ = 0, failed_ = 0;
    bool terminal_;
    std::chrono::steady_clock::time_point start_, shown_{};
};

// Exit 0 when the table is written, kCannotRun when it cannot be built or saved.
int Summary(const std::string& dir) {
    const ScanSummaryWrite w = WriteScanSummary(dir);
    if (w.failure) {
        std::cerr << *w.failure << '\n';
        return kCannotRun;
    }
    // The count line is printed only to a terminal, keeping batch logs quiet on success.
    if (isatty(STDERR_FILENO))
        std::fprintf(stderr, "%s: %d images, %d indexed\n",
                     (fs::path(dir) / kScanSummaryFile).string().c_str(), w.rows, w.indexed);
    return 0;
}

// Options, list, pattern document and phases are all checked before PrepareFolder writes anything,
// and results are written only after the folder is accepted.
int Scan(const Options& o, const std::string& programDir) {
    BatchIndexOptions indexing;
    ScanChunk chunk;
    if (Failure f = CheckOptions(o, indexing, chunk)) {
        std::cerr << *f << '\n';
        return kCannotRun;
    }
    // Run refuses an empty input list before Scan is reached, so front() exists.
    const std::string& patternFile = o.inputs.front();
    ScanListRead list =
        ReadScanList(std::vector<std::string>(o.inputs.begin() + 1, o.inputs.end()));
    // Each step runs only while no earlier step has failed, so the first failure is the one
    // reported.
    if (!list.failure)
        OpenStacks(list.entries);
    if (!list.failure && list.entries.empty())
        list.failure = "No images to index: name them, or a list of them as @LIST.";
    if (!list.failure)
        list.failure = NameEntries(list.entries);
    if (list.failure) {
        std::cerr << *list.failure << '\n';
        return kCannotRun;
    }

    ScanSetup setup;
    ResetParameters(setup.pattern, DocumentDefaults{});
    SimulationResult run;
    std::string patternBytes;
    const MemorySettingsStore noSettings;
    // A file that cannot be read takes the same path as a document that does not open, with its
    // own message.
    const PatternOpenResult open =
        ReadFileBytes(patternFile, patternBytes)
            ? ReadPatternDocument(patternBytes, setup.pattern, run, noSettings, programDir)
            : PatternOpenResult{
                  PatternOpenStatus::NotOpened,
                  {MakeMessage("Failed to open " + patternFile + "!", MsgIcon::Stop)}};
    // Any status other than Read stops the scan, after printing every message the open produced.
    if (open.status != PatternOpenStatus::Read) {
        for (const Message& m : open.messages)
            std::cerr << m.text << '\n';
        return kCannotRun;
    }
    // The phases are read and their tables made once, before anything is written.
    std::shared_ptr<BatchGrains> grains;
    if (indexing.grains) {
        grains = std::make_shared<BatchGrains>();
        if (Failure f =
                PrepareGrains(setup.pattern, indexing, setup.pattern.m_strCrystalName, *grains)) {
            std::cerr << *f << '\n';
            return kCannotRun;
        }
    }
    if (Failure f = PrepareFolder(o.out, patternBytes, SettingsText(o, indexing))) {
        std::cerr << *f << '\n';
        return kCannotRun;
    }

    setup.placement = {*o.imageWidth, run.runShiftX / 10, run.runShiftY / 10};
    setup.indexing = indexing;
    // With --always-search, no image starts from the previous image's orientation.
    setup.shortcut = !o.alwaysSearch;
    setup.grains = grains;
    // Qt's image readers load their plugins on first use; decoding one picture at a time keeps
    // that out of the threads' way and costs little beside the indexing. Detector files are
    // read by each thread on its own, a stack kept open from one frame to the next.
    auto decoding = std::make_shared<std::mutex>();
    // A factory: RunScan calls it once per thread, so each thread gets its own ScanFrameFiles
    // while all of them share one decoding mutex.
    setup.reader = [decoding] {
        auto files = std::make_shared<ScanFrameFiles>([decoding](const std::string& source) {
            std::lock_guard<std::mutex> lock(*decoding);
            return ReadRecordedFrame(source);
        });
        return ScanFrameReader([files](const ScanEntry& entry) { return files->Read(entry); });
    };

    ScanRunOptions options;
    options.outDir = o.out;
    options.chunk = chunk;
    // hardware_concurrency may return 0 when the count is unknown; the max keeps one thread.
    options.jobs = o.jobs.value_or(std::max(1u, std::thread::hardware_concurrency()));
    options.retryFailed = o.retryFailed;
    // The chunk's image count is computed the same way as inside RunScan, so the progress total
    // matches the reports.
    const int images =
        static_cast<int>(ChunkPositions(static_cast<int>(list.entries.size()), chunk).size());
    ScanProgress progress(images, isatty(STDERR_FILENO) != 0);
    const ScanRunSummary done =
        RunScan(setup, list.entries, options, [&](const ScanImageDone& d) { progress.Done(d); });
    progress.Finish();
    // A stopped run leaves the summary table untouched and exits with kCannotRun.
    if (done.stopped) {
        std::cerr << *done.stopped << '\n';
        return kCannotRun;
    }
    // With onlyIfNotFewer, a run of one chunk finishing while others still run does not replace a
    // larger table.
    const ScanSummaryWrite table = WriteScanSummary(o.out, true);
    if (table.failure) {
        std::cerr << *table.failure << '\n';
        return kCannotRun;
    }
    // `failed` includes failures kept from earlier runs, so a resumed scan exits 1 until those
    // images are retried and indexed.
    if (done.failed > 0) {
        std::cerr << done.failed << " of " << done.images << " images failed; their results in "
                  << o.out << " say why.\n";
        return kImagesFailed;
    }
    return 0;
}

// Parses the command line, then either rebuilds a summary or runs a scan; parse errors and --help
// or --version exit through app.exit.
int Run(int argc, char** argv) {
    CLI::App app{"xelmor-scan: indexes the recorded images of a scan with the crystal, spectrum, "
                 "geometry and film of a pattern document, one result file an image, and keeps "
                 "the summary table DIR/orientations.csv. Lengths in mm."};
    app.get_formatter()->column_width(36);
    app.set_version_flag("--version", std::string("xelmor-scan ") + kVersion);
    Options o;
    CLI::Option* inputs =
        app.add_option("PATTERN.ptn IMAGE", o.inputs,
                       "the pattern document, then the images: grey BMP, PNG or JPEG, TIFF, EDF "
                       "or HDF5/NeXus, FILE[::PATH][#N] for a frame of a stack and FILE[::PATH] "
                       "for all of them; @LIST reads them from a file, one a line")
            ->option_text(" ");
    CLI::Option* width = app.add_option("--image-width", o.imageWidth, "real width of every image")
                             ->option_text("MM");
    CLI::Option* out =
        app.add_option("--out", o.out, "folder of the results: DIR/<image>.json, one an image")
            ->option_text("DIR");
    app.add_option("--refine", o.refine,
                   "refine besides the orientation any of strain (the cell's shape, a held), "
                   "distance, tilt, shift (each image on its own)")
        ->option_text("orient,strain,distance,tilt,shift");
    app.add_option("--grains", o.grains,
                   "index up to K grains an image: the best is refined, its peaks set aside, and "
                   "the rest indexed again (default 1); one row a grain in the summary")
        ->option_text("K");
    app.add_option("--min-matched", o.minMatched,
                   "a grain (a solution) explains at least this many peaks (default 8 with "
                   "grains, 6 without)")
        ->option_text("M");
    app.add_option("--phase", o.phases,
                   "a further crystal that may be in the beam (*.struct or *.cif; repeatable); "
                   "each grain takes the crystal that explains it best")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->option_text("FILE");
    app.add_option("--index-peaks", o.indexPeaks,
                   "the strongest peaks whose pairs a search tries (default 12)")
        ->option_text("N");
    app.add_option("--match-mm", o.matchMm,
                   "a peak and a simulated spot farther apart are not matched (default 0.5)")
        ->option_text("R");
    app.add_option("--chunk", o.chunk,
                   "index only the I-th of N interleaved slices of the list (I from 0), as a "
                   "task of a job array does")
        ->option_text("I/N");
    app.add_option("--jobs", o.jobs, "threads (default: the cores)")->option_text("J");
    app.add_flag("--retry-failed", o.retryFailed,
                 "index again the images whose result is a failure (others with a result are "
                 "skipped)")
        ->option_text(" ");
    app.add_flag("--always-search", o.alwaysSearch,
                 "search every image's orientation from scratch, never starting from the "
                 "previous image's")
        ->option_text(" ");
    CLI::Option* summary =
        app.add_option("--summary", o.summary,
                       "only rebuild DIR/orientations.csv from the results in DIR")
            ->option_text("DIR");
    // --summary cannot be combined with any other option except --help; CLI11 rejects such a
    // command line during parsing.
    for (CLI::Option* option : app.get_options()) {
        if (option != summary && option->get_name() != "--help")
            summary->excludes(option);
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e);
    }
    if (!o.summary.empty())
        return Summary(o.summary);
    // The inputs, --image-width and --out are checked here rather than marked required, because
    // --summary needs none of them.
    if (inputs->count() == 0)
        return app.exit(CLI::RequiredError("PATTERN.ptn IMAGE... or --summary DIR"));
    for (const CLI::Option* needed : {width, out}) {
        if (needed->count() == 0)
            return app.exit(CLI::RequiredError(needed->get_name()));
    }
    return Scan(o, ProgramDir(argv[0]));
}

} // namespace
} // namespace xelmor

int main(int argc, char** argv) {
    // The "C" locale makes the printf family and other locale-dependent functions use a point for
    // decimals.
    std::setlocale(LC_ALL, "C");
    return xelmor::Run(argc, argv);
}
