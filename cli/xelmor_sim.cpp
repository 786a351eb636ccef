// xelmor-sim: simulates a Laue pattern without a window, from a pattern document or from a
// crystal and the options, and writes it as JSON, pattern text or a pattern document; reads
// observed peaks from a peak file or finds them on a recorded image.
#include <CLI/CLI.hpp>

#include <array>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "cli/batch_index.h"
#include "cli/json_writer.h"
#include "structfile/cif_file.h"
#include "structfile/struct_file.h"
#include "structfile/text_file.h"
#include "xelmor/core/geometry.h"
#include "xelmor/core/lattice.h"
#include "xelmor/core/lut.h"
#include "xelmor/core/params.h"
#include "xelmor/core/prompts.h"
#include "xelmor/core/simulation.h"
#include "xelmor/core/worker_pool.h"
#include "xelmor/files/pattern_doc.h"
#include "xelmor/files/pattern_text.h"
#include "xelmor/files/settings.h"
#include "xelmor/files/spectrum_file.h"
#include "xelmor/index/peak_file.h"
#include "xelmor/index/peak_search.h"
#include "xelmor/version.h"

#include "cli/recorded_input.h"
#ifdef XELMOR_SIM_IMAGE
#include "cli/image_output.h"
#endif

namespace xelmor {
namespace {

// Limits of the detector and spot sizes in mm, as the size dialogs take them.
constexpr double kFilmMin = 20, kFilmMax = 5000;
// Spot sizes are checked inclusively by CheckRange and then stored in p multiplied by 10, like the
// film size.
constexpr double kSpotMin = 0.01, kSpotMax = 20;
// The test is strict and written as a negated comparison: 360, -360 and NaN are all refused, while
// 359.9 passes.
constexpr double kAngleLimit = 360; // rotation angles lie in the open interval -360..360
// The real width of a recorded image, mm, as the recorded-image dialog takes it.
constexpr double kImageWidthMin = 0.1, kImageWidthMax = 10000;
// Bad observed-peak input (a peak file or a recorded image) and a failed indexing or
// refinement end the run with this code.
constexpr int kBadPeakInput = 2;
// Bounds of the indexing options.
constexpr int kIndexPeaksMin = 2, kIndexPeaksMax = 200;
// The match radius in mm is checked inclusively. One value sets both the indexing radius and the
// refinement radius in IndexOptionsOf.
constexpr double kMatchMmMin = 0.001, kMatchMmMax = 100;
// --solutions is checked against 1..kSolutionsMax.
constexpr int kSolutionsMax = 1000;

// CLI11 fills these fields in Run. An empty string, an empty vector or an unset optional means the
// option was not given, and the setup steps then leave p as it is. Vector options declared with
// expected(2) or expected(3) are read by index only when non-empty.
struct Options {
    std::string pattern; // the pattern form: a document replaces every option below
    std::string crystal;
    std::string spectrum;
    bool back = false;
    // When absent, SetUpGeometry keeps the distance already in p.
    std::optional<double> distance;
    std::vector<double> surface, horizontal;
    // Each limit must lie in 0..999; without --range the limits come from the lattice constants.
    std::vector<int> range;
    // This is matched exactly, case included, against the rotation sequence names by
    // SequenceIndex.
    std::string sequence;
    std::vector<double> rotate, shift, film, spot;
    std::optional<double> tilt;
    // These are given in percent and stored in p as fractions, so 50 becomes 0.5.
    std::optional<double> saturate, truncate;
    // These are output paths. For --json, "-" means standard output.
    std::string json, pdat, save;
    // The image: its file and its width in pixels (0: 10 pixels per mm of film).
    std::string image;
    int width = 0;
    // The look-up table: the two marked spots "x,y" in mm, the tolerance in degrees, the
    // limits and the 1-based row whose orientation is simulated.
    std::vector<std::string> lut;
    // Without --index this goes to the look-up table as text. With --index it is range-checked and
    // passed to the indexing instead.
    std::optional<double> tolerance;
    // These limits are shared by the look-up table and the indexing, in the same way as tolerance.
    std::vector<int> limits;
    // This row number is 1-based and is checked against the table's shown rows only after the pair
    // search.
    std::optional<int> pick;
    // The observed peaks: a peak file, or a recorded image and its real width in mm; the file
    // the peaks are written to.
    std::string peaks, recorded, writePeaks;
    // CLI11 only makes this need --recorded. CheckPeakOptions enforces the reverse, that
    // --recorded needs this.
    std::optional<double> imageWidth;
    bool progress = false; // show the progress of each run on stderr
    // Indexing and refinement against the observed peaks.
    bool index = false;
    bool roughDetector = false; // the distance and the beam centre are known only roughly
    // When unset, the BatchIndexOptions defaults stay in place.
    std::optional<int> indexPeaks, solutions;
    std::optional<double> matchMm;
    // This is a comma list that ParseRefineList validates first in CheckPeakOptions and then
    // parses for real in IndexOptionsOf.
    std::string refine;
    // Several grains and phases: grains sought, peaks a grain explains at least, further crystals.
    std::optional<int> grains, minMatched;
    // These are the further crystal files, and each one holds a single path because of expected(1)
    // with TakeAll.
    std::vector<std::string> phases;
};

// With --progress, each simulation run shows how far it has got on stderr: one line, rewritten
// in place, that ends when the run is over.
class TerminalProgress {
public:
    // When shown is false, Callback returns an empty RunProgress and nothing is ever printed.
    explicit TerminalProgress(bool shown) : shown_(shown) {}
    // percent_ stays -1 until the callback prints once. A run that never printed therefore leaves
    // stderr untouched, and one that did is closed with a final 100% and a newline, whatever
    // percentage was last shown.
    ~TerminalProgress() {
        if (percent_ >= 0)
            std::fputs("\rsimulating 100%\n", stderr);
    }
    // Copying is removed because the callback captures this, so the object must stay put and
    // outlive the run that calls it.
    TerminalProgress(const TerminalProgress&) = delete;
    TerminalProgress& operator=(const TerminalProgress&) = delete;

    // The returned lambda refers to this object, so the caller keeps the object alive across the
    // whole run, as Simulate and OpenPattern do.
    RunProgress Callback() {
        if (!shown_)
            return {};
        return [this](long long done, long long total) {
            // Integer percent, truncated: done 3 of total 8 gives 300 / 8 = 37. A total of zero or
            // less is shown as 100.
            const int percent = total > 0 ? static_cast<int>(100 * done / total) : 100;
            // The line is rewritten only when the whole percent changes, which gives at most about
            // a hundred writes per run however often the callback fires.
            if (percent != percent_) {
                percent_ = percent;
                std::fprintf(stderr, "\rsimulating %3d%%", percent);
                std::fflush(stderr);
            }
            // The callback returns true on every call.
            return true;
        };
    }

private:
    bool shown_;
    // A value of -1 means nothing has been printed yet; the destructor relies on it.
    int percent_ = -1;
};

// Each call builds its own TerminalProgress, so every run gets its own line. That line is closed
// when this function returns, after RunSimulation.
void Simulate(CParameterSet& p, SimulationResult& r, const Options& o) {
    TerminalProgress line(o.progress);
    RunSimulation(p, r, line.Callback());
}

// A step's failure: the program's own message, printed on stderr with a non-zero exit.
using Failure = std::optional<std::string>;

// /proc/self/exe gives the real executable where it exists. Otherwise argv0 is made absolute
// against the current directory. If both fail the path is empty, and so is the returned folder.
std::string ProgramDir(const char* argv0) {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        exe = std::filesystem::absolute(argv0, ec);
    return exe.parent_path().string();
}

// Returns 0..kRotationSequenceCount-1 for a known name and -1 for anything else.
int SequenceIndex(const std::string& name) {
    for (int i = 0; i < kRotationSequenceCount; ++i)
        if (RotationSequenceName(i) == name)
            return i;
    return -1;
}

// The negated test also rejects NaN. The bounds are inclusive, so --film 10 fails with "--film: "
// followed by the range prompt, while 20 passes.
Failure CheckRange(const char* option, double v, double lo, double hi) {
    if (!(v >= lo && v <= hi))
        return std::string(option) + ": " + NumberRangePrompt(lo, hi);
    return {};
}

Failure SetUpCrystal(CParameterSet& p, const Options& o) {
    // A structure file, or a CIF file by its extension; how a CIF file was read is told on
    // stderr, where messages that do not stop the run go.
    const StructReadResult read = ReadCrystalFile(o.crystal, StructDialect::Xelmor);
    // The reader's own message becomes the failure, and p is not touched.
    if (!read.data)
        return read.message.text;
    // A note, such as how a CIF file was read, does not stop the run.
    if (!read.note.empty())
        std::cerr << read.note << '\n';
    const StructureData& d = *read.data;
    // The crystal's name, cell constants, angles and atoms are handed over in one step.
    TakeOverCrystal(p, {d.name, d.a, d.b, d.c, d.alpha, d.beta, d.gamma, d.atoms});
    MarkCrystalChanged(p);
    return {};
}

// Run calls this before SetUpCrystal. An empty --spectrum loads the program folder's default
// through an empty settings store.
Failure SetUpSpectrum(CParameterSet& p, const Options& o, const std::string& programDir) {
    if (o.spectrum.empty()) {
        // No stored settings in batch: the delivered default spectrum of the program folder.
        const MemorySettingsStore noSettings;
        if (auto message = LoadDefaultSpectrum(p, noSettings, programDir))
            return message->text;
    } else {
        SpectrumReadResult read = ReadSpectrumFile(o.spectrum);
        if (!read.spectrum)
            return read.message.text;
        // The file's path is passed along with the spectrum it was read from.
        InstallSpectrum(p, std::move(*read.spectrum), o.spectrum);
    }
    return {};
}

// The values start from p or from the options, are checked as a whole by CheckGeometry, and only
// then copied into p. A rejected geometry therefore leaves p unchanged.
Failure SetUpGeometry(CParameterSet& p, const Options& o) {
    GeometryValues g;
    g.transOrBack = o.back ? 1 : 0;
    // p.m_D is held at ten times the mm value, so it is divided by 10 to compare with --distance
    // and multiplied back when stored.
    g.D = o.distance.value_or(p.m_D / 10);
    if (!o.surface.empty())
        g.H = o.surface[0], g.K = o.surface[1], g.L = o.surface[2];
    if (!o.horizontal.empty())
        g.h = o.horizontal[0], g.k = o.horizontal[1], g.l = o.horizontal[2];
    if (!o.range.empty()) {
        // Every limit is checked before any of them is used.
        for (int limit : o.range)
            if (limit < 0 || limit > 999)
                return "--range: " + IntegerRangePrompt(0, 999);
        g.Hmax = o.range[0], g.Kmax = o.range[1], g.Lmax = o.range[2];
    } else {
        // Without --range each limit is derived from its lattice constant by DefaultIndexLimit.
        g.Hmax = DefaultIndexLimit(p.m_a);
        g.Kmax = DefaultIndexLimit(p.m_b);
        g.Lmax = DefaultIndexLimit(p.m_c);
    }
    // The check reads p.m_Recip, which is why Run sets up the crystal before the geometry.
    const GeometryCheck check = CheckGeometry(p.m_Recip, g);
    if (check.kind != GeometryCheck::Accepted)
        return check.message.text;
    p.m_TransOrBack = g.transOrBack;
    // The distance is scaled back to p's units, so --distance 50 is stored as 500.
    p.m_D = g.D * 10;
    p.m_H = g.H, p.m_K = g.K, p.m_L = g.L;
    p.m_h = g.h, p.m_k = g.k, p.m_l = g.l;
    p.m_Hmax = g.Hmax, p.m_Kmax = g.Kmax, p.m_Lmax = g.Lmax;
    MarkGeometryConfirmed(p);
    return {};
}

// Each option changes p only when given. The checks run in order and the first failure returns,
// but any failure ends the run, so fields written earlier are never used.
Failure SetUpDetectorAndRotation(CParameterSet& p, const Options& o) {
    if (!o.sequence.empty()) {
        // A name that is not known gives -1, which the next test turns into the failure.
        p.m_RotCrystSeq = SequenceIndex(o.sequence);
        if (p.m_RotCrystSeq < 0)
            return "--sequence: use one of YXZ, YZX, XYZ, XZY, ZXY, ZYX.";
    }
    if (!o.rotate.empty()) {
        for (double angle : o.rotate)
            if (!(std::fabs(angle) < kAngleLimit))
                return "--rotate: angles lie between -360 and 360 degrees.";
        p.m_Rot1 = o.rotate[0], p.m_Rot2 = o.rotate[1], p.m_Rot3 = o.rotate[2];
    }
    if (o.tilt) {
        // Only finiteness is checked here; the tilt has no range of its own.
        if (!std::isfinite(*o.tilt))
            return "--tilt: " + std::string(kNumberPrompt);
        p.m_Tilt = *o.tilt;
    }
    if (!o.shift.empty()) {
        for (double v : o.shift)
            if (!std::isfinite(v))
                return "--shift: " + std::string(kNumberPrompt);
        // The shift is given in mm and stored at ten times that value, like the film and spot
        // sizes.
        p.m_ShiftX = o.shift[0] * 10, p.m_ShiftY = o.shift[1] * 10;
    }
    if (!o.film.empty()) {
        if (Failure f = CheckRange("--film", o.film[0], kFilmMin, kFilmMax))
            return f;
        if (Failure f = CheckRange("--film", o.film[1], kFilmMin, kFilmMax))
            return f;
        p.m_FilmWidth = o.film[0] * 10, p.m_FilmHeight = o.film[1] * 10;
    }
    if (!o.spot.empty()) {
        if (Failure f = CheckRange("--spot", o.spot[0], kSpotMin, kSpotMax))
            return f;
        if (Failure f = CheckRange("--spot", o.spot[1], kSpotMin, kSpotMax))
            return f;
        p.m_SpotWidth = o.spot[0] * 10, p.m_SpotHeight = o.spot[1] * 10;
    }
    if (o.saturate) {
        if (Failure f = CheckRange("--saturate", *o.saturate, 0.1, 100))
            return f;
        // The percentage is stored as a fraction, so 100 becomes 1.
        p.m_Saturate = *o.saturate / 100;
    }
    if (o.truncate) {
        if (Failure f = CheckRange("--truncate", *o.truncate, 0, 100))
            return f;
        p.m_Truncate = *o.truncate / 100;
        // The comparison is against p.m_Saturate, which is either the new --saturate or the value
        // already in p. With --saturate 10 --truncate 10, 0.1 is not below 0.1, so the run fails.
        if (!(p.m_Truncate < p.m_Saturate))
            return "--truncate: the truncation level must lie below the saturation.";
    }
    return {};
}

// The shortest text that reads back as exactly this number.
std::string ExactText(double v) {
    // std::to_chars with no format gives the shortest round-trip form, and 64 chars hold any
    // double.
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// The look-up table on the simulated pattern: the spots are marked where the options say, the
// pair search runs as the table's "Search Pairs" does, and with --pick the orientation of that
// row is simulated as "Simulate Pattern" sets it. A message that stops the table's work is a
// failure; "Too many pairs! ..." is printed and the work goes on with the rows found.
Failure RunLookUpTable(CParameterSet& p, SimulationResult& r, const Options& o,
                       CLookUpTable& table) {
    // The two --lut texts set the Major and the 2nd spot fields of p before the search reads them.
    ParseSpotPosition(o.lut[0], p.m_MajorX, p.m_MajorY);
    ParseSpotPosition(o.lut[1], p.m_SecondX, p.m_SecondY);
    PairSearchTexts texts;
    // The table takes its inputs as dialog texts. The shortest exact form makes 0.2 pass as "0.2"
    // without any digits being added or lost.
    texts.tolerance = ExactText(o.tolerance.value_or(kStartTolDeg));
    for (std::size_t i = 0; i < 3; ++i)
        texts.limits[i] = std::to_string(o.limits.empty() ? kStartSearchLimit : o.limits[i]);
    const PairSearchOutcome out = table.SearchPairs(p, texts);
    if (out.message) {
        // Only "too many pairs" with rows already listed is a note. Any other message, or "too
        // many pairs" with nothing listed, stops the run.
        if (out.end != PairSearchEnd::TooMany || !out.listed)
            return out.message->text;
        std::cerr << out.message->text << '\n';
    }
    if (!o.pick)
        return {};
    // Example: with 5 rows shown, --pick 6 fails with "--pick: the look-up table lists 5 pairs."
    const int rows = table.ShownCount();
    if (*o.pick < 1 || *o.pick > rows)
        return "--pick: the look-up table lists " + std::to_string(rows) + " pairs.";
    // A row that ApplyRow refuses gives the parallel-row message.
    if (!table.ApplyRow(p, *o.pick - 1))
        return ParallelRowMessage().text;
    // This simulates again, so r and every output now show the picked orientation and not the
    // first run.
    Simulate(p, r, o);
    return {};
}

// The checks of the peak options that need no file: a failure ends the run with
// kBadPeakInput before anything is simulated or written.
Failure CheckPeakOptions(const Options& o) {
    // This is done by hand because CLI11 only ties --image-width to --recorded and not the other
    // way round.
    if (!o.recorded.empty()) {
        if (!o.imageWidth)
            return "--recorded: give the image's real width with --image-width MM.";
        if (Failure f = CheckRange("--image-width", *o.imageWidth, kImageWidthMin, kImageWidthMax))
            return f;
    }
    // Writing peaks needs a source, since WriteOutputs only writes them when peaks were loaded.
    if (!o.writePeaks.empty() && o.peaks.empty() && o.recorded.empty())
        return "--write-peaks: give the peaks with --peaks or --recorded.";
    // Example: --index without peaks fails with "--index: give the observed peaks with --peaks or
    // --recorded."
    if ((o.index || !o.refine.empty()) && o.peaks.empty() && o.recorded.empty())
        return std::string(o.index ? "--index" : "--refine") +
               ": give the observed peaks with --peaks or --recorded.";
    if (o.indexPeaks && (*o.indexPeaks < kIndexPeaksMin || *o.indexPeaks > kIndexPeaksMax))
        return "--index-peaks: " + IntegerRangePrompt(kIndexPeaksMin, kIndexPeaksMax);
    if (o.solutions && (*o.solutions < 1 || *o.solutions > kSolutionsMax))
        return "--solutions: " + IntegerRangePrompt(1, kSolutionsMax);
    if (o.matchMm) {
        if (Failure f = CheckRange("--match-mm", *o.matchMm, kMatchMmMin, kMatchMmMax))
            return f;
    }
    if (Failure f = CheckGrainOptions(o.grains, o.minMatched))
        return f;
    // Tolerance and limits are range-checked here only for indexing. With --lut alone they reach
    // the table as text and meet its own checks.
    if (o.index) {
        if (o.tolerance) {
            if (Failure f = CheckRange("--tolerance", *o.tolerance, 0.001, 10))
                return f;
        }
        for (int limit : o.limits)
            if (limit < 0 || limit > kLimitMax)
                return "--limits: " + IntegerRangePrompt(0, kLimitMax);
        // Three zero limits are refused with the table's own message.
        if (!o.limits.empty() && o.limits[0] == 0 && o.limits[1] == 0 && o.limits[2] == 0)
            return AllLimitsZeroMessage().text;
    }
    if (!o.refine.empty()) {
        // The list is parsed into a throwaway only to find a bad entry early. IndexOptionsOf
        // parses it again into the real options.
        RefineOptions unused;
        if (auto f = ParseRefineList(o.refine, unused))
            return f;
    }
    return {};
}

// The indexing and refinement options of the command line.
BatchIndexOptions IndexOptionsOf(const Options& o) {
    // Options that were not given keep the defaults of BatchIndexOptions.
    BatchIndexOptions b;
    b.index = o.index;
    b.refine = !o.refine.empty();
    if (o.indexPeaks)
        b.indexing.indexPeaks = *o.indexPeaks;
    if (o.solutions)
        b.indexing.solutions = *o.solutions;
    b.indexing.roughDetector = o.roughDetector;
    // One radius serves both the indexing and the refinement.
    if (o.matchMm) {
        b.indexing.matchRadiusMm = *o.matchMm;
        b.refinement.matchRadiusMm = *o.matchMm;
    }
    // Without --index, tolerance and limits belong to the look-up table and are not passed on.
    if (o.index && o.tolerance)
        b.indexing.toleranceDeg = *o.tolerance;
    if (o.index && !o.limits.empty())
        b.indexing.limits = {o.limits[0], o.limits[1], o.limits[2]};
    // The result is not checked again because CheckPeakOptions has already refused a bad list.
    if (b.refine)
        ParseRefineList(o.refine, b.refinement);
    SetGrainOptions(b, o.grains, o.minMatched, o.phases);
    return b;
}

// With --progress, the indexing shows the peak pairs it has tried on stderr.
SearchProgress IndexProgress(bool shown) {
    // Unlike TerminalProgress, this prints on every call and never ends its line. Run adds the
    // newline after IndexAndRefine returns.
    if (!shown)
        return {};
    return [](long long done, long long total) {
        std::fprintf(stderr, "\rindexing %lld of %lld peak pairs", done, total);
        std::fflush(stderr);
        return true;
    };
}

// The observed peaks, strongest first: read from the peak file, or found on the recorded image
// placed as the view places it (its real width, centred on the film centre of the run). No
// peaks is a failure.
Failure LoadObservedPeaks(const Options& o, const SimulationResult& r, PeakList& peaks) {
    // --recorded excludes --peaks, so exactly one source reaches this function.
    if (!o.peaks.empty()) {
        PeakFileRead read = ReadPeakFile(o.peaks);
        if (read.failure)
            return read.failure->text;
        peaks = std::move(read.peaks);
        return {};
    }
    const RecordedFrameRead read = ReadRecordedFrame(o.recorded);
    // The reader's notes are printed even when the read fails.
    for (const Message& note : read.notes)
        std::cerr << note.text << '\n';
    if (!read.frame)
        return read.failure.text;
    // The run's film shift is held at ten times the mm value. Dividing by 10 centres the image,
    // which is given in mm, where the view would put it.
    const FramePlacement placement{*o.imageWidth, r.runShiftX / 10, r.runShiftY / 10};
    // The pool lives only for this search.
    WorkerPool pool;
    PeakSearchResult found = SearchPeaks(read.frame->View(), placement, {}, &pool);
    if (found.peaks.empty())
        return NoPeaksFoundMessage(o.recorded).text;
    // Example: 120 found with 20 dropped gives a message with 140 and 120, and the 120 kept peaks
    // are used.
    if (found.dropped > 0)
        std::cerr
            << PeaksDroppedMessage(found.peaks.size() + found.dropped, found.peaks.size()).text
            << '\n';
    peaks = std::move(found.peaks);
    return {};
}

// Outputs are written in a fixed order: JSON, pattern text, document, image, then peaks. The first
// failure returns, so later files are not written while earlier ones stay on disk.
Failure WriteOutputs(const CParameterSet& p, const SimulationResult& r, const Options& o,
                     const CLookUpTable* lut, const PeakList* peaks,
                     const BatchIndexOutcome& indexing) {
    if (!o.json.empty()) {
        Json value = PatternJson(p, r, lut);
        // The "peaks" key is added only when observed peaks were loaded.
        if (peaks)
            value["peaks"] = PeaksJson(*peaks);
        // This is called even without indexing; in that case indexing is the default-constructed
        // outcome.
        AddIndexJson(value, indexing);
        const std::string json = JsonText(value);
        // With "-" the JSON goes to stdout and is flushed, so nothing is written to a file named
        // "-".
        if (o.json == "-") {
            std::fwrite(json.data(), 1, json.size(), stdout);
            std::fflush(stdout);
        } else if (auto message = SaveFile(o.json, json)) {
            return message->text;
        }
    }
    if (!o.pdat.empty()) {
        // The spot size and shift are passed in p's units, at ten times the mm value.
        if (auto message = SavePatternText(o.pdat, r.spots, p.m_SpotWidth, p.m_SpotHeight,
                                           p.m_ShiftX, p.m_ShiftY))
            return message->text;
    }
    if (!o.save.empty()) {
        if (auto message = SavePatternDocument(o.save, p))
            return message->text;
    }
    if (!o.image.empty()) {
#ifdef XELMOR_SIM_IMAGE
        if (auto message = WritePatternImage(p, r, o.image, o.width))
            return *message;
#else
        // Without image support, asking for --image is a failure, not something silently skipped.
        return "--image: this xelmor-sim was built without the Qt image output.";
#endif
    }
    // The peaks pointer is non-null only when --peaks or --recorded was given, which
    // CheckPeakOptions already demands for --write-peaks.
    if (!o.writePeaks.empty() && peaks) {
        if (auto message = SavePeakFile(o.writePeaks, *peaks))
            return message->text;
    }
    return {};
}

// The pattern form: the document is read as the program opens one, including its run. A file
// that cannot be read leaves an empty pattern, which is a failure here.
Failure OpenPattern(CParameterSet& p, SimulationResult& r, const Options& o,
                    const std::string& programDir) {
    const MemorySettingsStore noSettings;
    // The progress line also covers the simulation run that opening the document performs.
    TerminalProgress line(o.progress);
    const PatternOpenResult open =
        OpenPatternDocument(o.pattern, p, r, noSettings, programDir, line.Callback());
    // Only the Read status counts as success. Any other status joins the messages with newlines;
    // even with no messages the result is an empty but present Failure, so Run prints an empty
    // line and exits 1.
    if (open.status == PatternOpenStatus::Read)
        return {};
    std::string text;
    for (const Message& m : open.messages)
        text += (text.empty() ? "" : "\n") + m.text;
    return text;
}

// Exit codes are 0 on success, 1 for a failed setup, run or output, kBadPeakInput for peak,
// indexing and refinement failures, and CLI11's own code for parse and option-combination errors.
int Run(int argc, char** argv) {
    CLI::App app{"xelmor-sim: simulates the Laue pattern of a pattern document (*.ptn) or of a "
                 "crystal and writes it as JSON, pattern text or a pattern document. Lengths in "
                 "mm, angles in degrees."};
    app.get_formatter()->column_width(36);
    app.set_version_flag("--version", std::string("xelmor-sim ") + kVersion);
    Options o;
    // This is the positional document. When it is given, every option collected in patternOptions
    // is refused after parsing.
    CLI::Option* pattern =
        app.add_option("PATTERN.ptn", o.pattern,
                       "pattern document to read and simulate, in place of the options up to "
                       "--truncate");
    app.add_option("--crystal", o.crystal, "crystal structure file (*.struct) or CIF file (*.cif)")
        ->option_text("FILE.struct|.cif");
    app.add_option("--spectrum", o.spectrum,
                   "incident spectrum (*.spct or *.spectrum); default: the delivered NSLS-BM.spct")
        ->option_text("FILE");
    app.add_flag("--back", o.back, "back reflection (default: transmission)");
    app.add_option("--distance", o.distance, "imaging distance (default 50)")->option_text("MM");
    app.add_option("--surface", o.surface, "surface plane facing the beam (default 0 0 1)")
        ->expected(3)
        ->option_text("H K L");
    app.add_option("--horizontal", o.horizontal, "plane facing the viewer (default 1 0 0)")
        ->expected(3)
        ->option_text("h k l");
    app.add_option("--range", o.range, "index ranges (default: 3 x the lattice constants)")
        ->expected(3)
        ->option_text("HMAX KMAX LMAX");
    app.add_option("--sequence", o.sequence, "rotation sequence (default YXZ)")
        ->option_text("YXZ|YZX|XYZ|XZY|ZXY|ZYX");
    app.add_option("--rotate", o.rotate, "the three rotation angles")
        ->expected(3)
        ->option_text("R1 R2 R3");
    app.add_option("--tilt", o.tilt, "tilt of the detector about its x axis")->option_text("DEG");
    app.add_option("--shift", o.shift, "shift of the film centre")->expected(2)->option_text("X Y");
    app.add_option("--film", o.film, "detector size (default 200 150)")
        ->expected(2)
        ->option_text("W H");
    app.add_option("--spot", o.spot, "drawn spot size (default 3 3)")
        ->expected(2)
        ->option_text("W H");
    app.add_option("--saturate", o.saturate, "saturation level, percent (default 100)")
        ->option_text("PCT");
    app.add_option("--truncate", o.truncate, "truncation level, percent (default 1)")
        ->option_text("PCT");
    // Every option so far describes the pattern, which a document already holds.
    std::vector<const CLI::Option*> patternOptions;
    // The list is built here, before the output options are added, so it holds only the options
    // that describe a pattern. --help is left out so that it still works alongside a document.
    for (const CLI::Option* option : app.get_options()) {
        if (option != pattern && option->get_name() != "--help")
            patternOptions.push_back(option);
    }
    app.add_option("--json", o.json, "write the pattern as JSON (- for standard output)")
        ->option_text("FILE|-");
    app.add_option("--pdat", o.pdat, "write the pattern text file")->option_text("FILE.pdat");
    app.add_option("--save", o.save, "write the pattern document")->option_text("FILE.ptn");
    CLI::Option* image =
        app.add_option("--image", o.image,
                       "draw the pattern as the image export does (labels off, information line "
                       "on)")
            ->option_text("FILE.png|.bmp|.jpg|.tif");
    // The width only matters for the image, hence needs(image).
    app.add_option("--width", o.width, "width of the image (default: 10 pixels per mm of film)")
        ->needs(image)
        ->option_text("PX");
    CLI::Option* lut =
        app.add_option("--lut", o.lut,
                       "mark the Major and the 2nd spot at these film positions (mm) and search "
                       "the look-up table's plane pairs; adds \"lut\" to the JSON")
            ->expected(2)
            ->option_text("X1,Y1 X2,Y2");
    CLI::Option* tolerance =
        app.add_option("--tolerance", o.tolerance,
                       "angular tolerance of the look-up table's pair search (default 0.2)")
            ->option_text("DEG");
    CLI::Option* limits =
        app.add_option("--limits", o.limits,
                       "index limits of the look-up table's pair search (default 5 5 5)")
            ->expected(3)
            ->option_text("HMAX KMAX LMAX");
    app.add_option("--pick", o.pick,
                   "simulate the orientation of this row of the look-up table (1 = first)")
        ->needs(lut)
        ->option_text("N");
    CLI::Option* peakFile =
        app.add_option("--peaks", o.peaks,
                       "observed peaks: x y [intensity] in film mm, one a line; adds \"peaks\" "
                       "to the JSON")
            ->option_text("FILE.peaks");
    CLI::Option* recorded =
        app.add_option("--recorded", o.recorded,
                       "find the observed peaks on this recorded image, placed as the view shows "
                       "it: a grey BMP, PNG or JPEG, a TIFF (8, 16, 32-bit or real; MarCCD), an "
                       "EDF or an HDF5/NeXus file; FILE.h5::/entry/data/data names a dataset, "
                       "#N its frame N (from 0); adds \"peaks\" to the JSON")
            ->excludes(peakFile)
            ->option_text("FILE[::PATH][#N]");
    // Only this direction can be stated in CLI11; the reverse requirement is checked in
    // CheckPeakOptions.
    app.add_option("--image-width", o.imageWidth, "real width of the recorded image")
        ->needs(recorded)
        ->option_text("MM");
    app.add_option("--write-peaks", o.writePeaks, "write the observed peaks, strongest first")
        ->option_text("FILE.peaks");
    CLI::Option* index =
        app.add_flag("--index", o.index,
                     "find the orientation from the observed peaks alone (the pattern's rotation "
                     "is only the start); adds \"solutions\" to the JSON, and every output is "
                     "that of the best solution")
            ->excludes(lut);
    app.add_option("--index-peaks", o.indexPeaks,
                   "the strongest peaks whose pairs the indexing tries (default 12)")
        ->needs(index)
        ->option_text("N");
    app.add_option("--solutions", o.solutions, "solutions listed, best first (default 10)")
        ->needs(index)
        ->option_text("K");
    app.add_flag("--rough-detector", o.roughDetector,
                 "the distance is known only to a few per cent and the beam centre (the film "
                 "shift) to about 2 mm: the indexing searches wider and fits them too")
        ->needs(index);
    app.add_option("--match-mm", o.matchMm,
                   "a peak and a simulated spot farther apart are not matched (default 0.5)")
        ->option_text("R");
    app.add_option("--refine", o.refine,
                   "refine by least squares against the matched peaks: orient (always) and any "
                   "of strain (the cell's shape, a held), distance, tilt, shift; adds "
                   "\"refined\" (and \"strain\") to the JSON")
        ->option_text("orient,strain,distance,tilt,shift");
    app.add_option("--grains", o.grains,
                   "index up to K grains: the best is refined, its peaks set aside, and the rest "
                   "indexed again (default 1); adds \"grains\" to the JSON")
        ->needs(index)
        ->option_text("K");
    app.add_option("--min-matched", o.minMatched,
                   "a grain (a solution) explains at least this many peaks (default 8 with "
                   "grains, 6 without)")
        ->needs(index)
        ->option_text("M");
    app.add_option("--phase", o.phases,
                   "a further crystal that may be in the beam (*.struct or *.cif; repeatable); "
                   "each grain takes the crystal that explains it best")
        ->needs(index)
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->option_text("FILE");
    app.add_flag("--progress", o.progress, "show the progress of long runs on stderr");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e);
    }
    if (o.pattern.empty() && o.crystal.empty())
        return app.exit(CLI::RequiredError("PATTERN.ptn or --crystal"));
    // These options may go with either --lut or --index, a choice that a single needs() cannot
    // express, so it is checked by hand.
    for (const CLI::Option* option : {tolerance, limits}) {
        if (option->count() > 0 && o.lut.empty() && !o.index)
            return app.exit(CLI::RequiresError(option->get_name(), "--lut or --index"));
    }
    // The match radius is used only by indexing and refinement.
    if (o.matchMm && !o.index && o.refine.empty())
        return app.exit(CLI::RequiresError("--match-mm", "--index or --refine"));
    if (!o.pattern.empty()) {
        // A document already holds every pattern setting, so any of them given together with it is
        // an error.
        for (const CLI::Option* option : patternOptions) {
            if (option->count() > 0)
                return app.exit(CLI::ExcludesError(pattern->get_name(), option->get_name()));
        }
    }

    // These checks run before any simulation, so a bad peak option costs no run and exits with
    // kBadPeakInput.
    if (Failure f = CheckPeakOptions(o)) {
        std::cerr << *f << '\n';
        return kBadPeakInput;
    }

    CParameterSet p;
    // Every field starts from the document defaults, which the setup steps then change piece by
    // piece.
    ResetParameters(p, DocumentDefaults{});
    SimulationResult result;
    const std::string programDir = ProgramDir(argv[0]);
    Failure failure;
    if (!o.pattern.empty()) {
        // With a document the setup steps are skipped, because the document supplies and runs
        // everything.
        failure = OpenPattern(p, result, o, programDir);
    } else {
        // Setup runs in a fixed order, spectrum, crystal, geometry, then detector and rotation,
        // and the first failure skips the rest. The simulation runs only if every step succeeded.
        failure = SetUpSpectrum(p, o, programDir);
        if (!failure)
            failure = SetUpCrystal(p, o);
        if (!failure)
            failure = SetUpGeometry(p, o);
        if (!failure)
            failure = SetUpDetectorAndRotation(p, o);
        if (!failure)
            Simulate(p, result, o);
    }
    CLookUpTable table;
    // The table works on the pattern already simulated, so it must come after the run.
    if (!failure && !o.lut.empty())
        failure = RunLookUpTable(p, result, o, table);
    PeakList peaks;
    const bool observed = !o.peaks.empty() || !o.recorded.empty();
    if (!failure && observed) {
        // Peaks are loaded after the simulation because the recorded image is placed using the
        // run's film shift. A failure here exits at once with kBadPeakInput.
        if (Failure f = LoadObservedPeaks(o, result, peaks)) {
            std::cerr << *f << '\n';
            return kBadPeakInput;
        }
    }
    BatchIndexOutcome indexing;
    if (!failure && (o.index || !o.refine.empty())) {
        // The pattern's crystal is phase 1, named by its file.
        const std::string phaseName = o.crystal.empty()
                                          ? p.m_strCrystalName
                                          : std::filesystem::path(o.crystal).filename().string();
        indexing =
            IndexAndRefine(p, peaks, IndexOptionsOf(o), IndexProgress(o.progress), phaseName);
        // This ends the line that IndexProgress left open.
        if (o.progress && o.index)
            std::fputs("\n", stderr);
        if (indexing.failure) {
            std::cerr << *indexing.failure << '\n';
            return kBadPeakInput;
        }
        for (const std::string& note : indexing.notes)
            std::cerr << note << '\n';
        // The pattern is simulated again after indexing or refinement changed p, so every output
        // shows that result.
        Simulate(p, result, o);
    }
    if (!failure)
        failure = WriteOutputs(p, result, o, o.lut.empty() ? nullptr : &table,
                               observed ? &peaks : nullptr, indexing);
    if (failure) {
        std::cerr << *failure << '\n';
        return 1;
    }
    return 0;
}

} // namespace
} // namespace xelmor

int main(int argc, char** argv) {
    // The "C" locale keeps the decimal point as '.' for C number formatting and parsing, whatever
    // the environment's locale.
    std::setlocale(LC_ALL, "C");
    return xelmor::Run(argc, argv);
}
