/*
 * Runs the indexing stages for batch commands and turns their results into JSON. Command-line
 * grain options are checked and stored first. IndexAndRefine either hands over to the grain
 * indexer (grains with indexing) or indexes, applies the best solution and refines, writing each
 * result into the caller's parameter set. IndexAndRefineFrom tries a neighbour's orientation by
 * refinement alone before falling back to IndexAndRefine. PrepareGrains builds the grain indexer
 * once so IndexGrainsWith can reuse it, and AddIndexJson writes whichever results the outcome
 * holds, with non-finite numbers as null.
 */
#include "cli/batch_index.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <utility>
#include <vector>

#include "structfile/cif_file.h"
#include "structfile/struct_file.h"
#include "structfile/text.h"
#include "xelmor/core/prompts.h"
#include "xelmor/index/apply.h"
#include "xelmor/index/index_messages.h"

namespace xelmor {

namespace {

// JSON has no NaN or infinity, so such values are written as null.
Json Real(double v) {
    return std::isfinite(v) ? Json(v) : Json(nullptr);
}

// A matrix is written as an array of three rows of three numbers.
Json MatrixJson(const Mat3& m) {
    Json rows = Json::array();
    for (const auto& row : m)
        rows.push_back({Real(row[0]), Real(row[1]), Real(row[2])});
    return rows;
}

Json SolutionJson(const IndexSolution& s) {
    Json out;
    out["rank"] = s.rank;
    out["matched"] = s.matched;
    out["peaks"] = s.peaks;
    out["rms_mm"] = Real(s.rmsMm);
    // Both planes are flattened into six integers: h k l of the first plane, then of the second.
    out["planes"] = {s.plane1.h, s.plane1.k, s.plane1.l, s.plane2.h, s.plane2.k, s.plane2.l};
    out["orient"] = MatrixJson(s.orient);
    out["surface"] = {Real(s.H), Real(s.K), Real(s.L)};
    out["horizontal"] = {Real(s.h), Real(s.k), Real(s.l)};
    out["rotate"] = {Real(s.rot1), Real(s.rot2), Real(s.rot3)};
    // The detector values the quick fit moved: the solution's figures are of them.
    if (s.distanceFitted || s.tiltFitted || s.shiftFitted) {
        // Only the values that were fitted appear: with only the tilt fitted this is {"tilt":
        // value}.
        Json detector = Json::object();
        if (s.distanceFitted)
            detector["distance"] = Real(s.distanceMm);
        if (s.tiltFitted)
            detector["tilt"] = Real(s.tiltDeg);
        if (s.shiftFitted)
            detector["shift"] = {Real(s.shiftXMm), Real(s.shiftYMm)};
        out["detector"] = std::move(detector);
    }
    return out;
}

Json StrainJson(const StrainReport& s) {
    Json out;
    out["crystal"] = MatrixJson(s.crystal);
    out["lab"] = MatrixJson(s.lab);
    out["crystal_sigma"] = MatrixJson(s.crystalSigma);
    out["lab_sigma"] = MatrixJson(s.labSigma);
    Json lattice = Json::array();
    for (double v : s.lattice)
        lattice.push_back(Real(v));
    out["lattice"] = std::move(lattice);
    return out;
}

Json RefinedJson(const RefineResult& r) {
    Json parameters;
    // Each parameter becomes "name": [value, sigma]; a repeated name keeps only the last entry.
    for (const RefinedValue& v : r.parameters)
        parameters[v.name] = {Real(v.value), Real(v.sigma)};
    Json out;
    out["parameters"] = std::move(parameters);
    out["rms_before_mm"] = Real(r.rmsBeforeMm);
    out["rms_after_mm"] = Real(r.rmsAfterMm);
    out["matched"] = r.matched;
    return out;
}

std::string FileName(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

Json GrainJson(const Grain& g, int number, const std::vector<std::string>& names) {
    Json out;
    out["grain"] = number;
    // Phase indices are positions in `names`, which PrepareGrains fills with the pattern's crystal
    // first, so every index must lie within it.
    out["phase"] = names[static_cast<std::size_t>(g.phase)];
    Json tied = Json::array();
    for (int t : g.tied)
        tied.push_back(names[static_cast<std::size_t>(t)]);
    out["tied"] = std::move(tied);
    out["matched"] = g.matched;
    out["rms_mm"] = Real(g.rmsMm);
    out["peaks"] = g.peaks;
    out["orient"] = MatrixJson(g.orient);
    // The angles come from the grain's own pattern, not the caller's.
    out["rotate"] = {Real(g.pattern.m_Rot1), Real(g.pattern.m_Rot2), Real(g.pattern.m_Rot3)};
    if (g.refined) {
        out["refined"] = RefinedJson(*g.refined);
        if (g.refined->strain)
            out["strain"] = StrainJson(*g.refined->strain);
    }
    return out;
}

} // namespace

std::optional<std::string> LoadPhases(const CParameterSet& p, const std::vector<std::string>& files,
                                      std::vector<Phase>& phases) {
    for (const std::string& file : files) {
        const StructReadResult read = ReadCrystalFile(file, StructDialect::Xelmor);
        if (!read.data) {
            // The reader's message, with the file named where it does not name it itself.
            const std::string& text = read.message.text;
            // A message that already contains the file name is returned as it is, so the name is
            // not given twice.
            if (text.find(FileName(file)) != std::string::npos)
                return text;
            return "--phase " + file + ": " + text;
        }
        const StructureData& d = *read.data;
        // Phases are appended after those already in `phases` and named by file name without
        // directory. On a failure, the phases loaded before it stay appended.
        phases.push_back(MakePhase(p, {d.name, d.a, d.b, d.c, d.alpha, d.beta, d.gamma, d.atoms},
                                   FileName(file)));
    }
    return {};
}

std::optional<std::string> ParseRefineList(std::string_view list, RefineOptions& options) {
    // The items are separated by commas (blanks and TABs are allowed too).
    std::vector<std::string> items;
    // Items are read as whitespace-separated words from the cleaned line, so an empty or all-blank
    // list yields no items.
    std::istringstream words(CleanLine(list));
    for (std::string item; words >> item;)
        items.push_back(item);
    if (items.empty())
        return "--refine: name what to refine: orient, strain, distance, tilt, shift (separated "
               "by commas).";
    for (const std::string& item : items) {
        // "orient" is accepted but sets nothing, because the orientation is always refined;
        // repeated items are harmless.
        if (item == "orient")
            continue;
        if (item == "strain")
            options.strain = true;
        else if (item == "distance")
            options.distance = true;
        else if (item == "tilt")
            options.tilt = true;
        else if (item == "shift")
            options.shift = true;
        else
            return "--refine: '" + item +
                   "' cannot be refined; use orient, strain, distance, tilt or shift, separated "
                   "by commas.";
    }
    return {};
}

namespace {

BatchIndexOutcome IndexGrainsOf(CParameterSet& p, const PeakList& peaks,
                                const BatchIndexOptions& options, const SearchProgress& progress,
                                const std::string& phaseName) {
    BatchGrains grains;
    if (auto failure = PrepareGrains(p, options, phaseName, grains)) {
        BatchIndexOutcome out;
        out.failure = failure;
        return out;
    }
    // No seeds are given, so the grain search starts from scratch.
    return IndexGrainsWith(p, peaks, options, grains, {}, progress);
}

} // namespace

std::optional<std::string> CheckGrainOptions(const std::optional<int>& grains,
                                             const std::optional<int>& minMatched) {
    // Both ranges are inclusive; an option that was not given is not checked.
    if (grains && (*grains < 1 || *grains > kGrainsMax))
        return "--grains: " + IntegerRangePrompt(1, kGrainsMax);
    if (minMatched && (*minMatched < kMinMatchedMin || *minMatched > kMinMatchedMax))
        return "--min-matched: " + IntegerRangePrompt(kMinMatchedMin, kMinMatchedMax);
    return {};
}

void SetGrainOptions(BatchIndexOptions& options, const std::optional<int>& grains,
                     const std::optional<int>& minMatched, const std::vector<std::string>& phases) {
    // A --phase without --grains still turns grain indexing on, with one grain.
    options.grains = grains.has_value() || !phases.empty();
    options.grainCount = grains.value_or(1);
    if (minMatched) {
        options.minMatched = *minMatched;
        // The minimum goes to both the grain options and the single-solution indexing options, so
        // both paths use the same threshold.
        options.indexing.minMatched = *minMatched;
    }
    options.phaseFiles = phases;
}

std::optional<std::string> PrepareGrains(const CParameterSet& p, const BatchIndexOptions& options,
                                         const std::string& phaseName, BatchGrains& grains) {
    // The pattern's own crystal is phase 0, which keeps `phaseNames` and the grain phase indices
    // in the same order.
    std::vector<Phase> phases = {{phaseName, p}};
    if (auto failure = LoadPhases(p, options.phaseFiles, phases))
        return failure;
    GrainOptions go;
    go.grains = options.grainCount;
    go.minMatched = options.minMatched;
    go.indexing = options.indexing;
    go.refine = options.refine;
    go.refinement = options.refinement;
    // Cleared so that preparing again does not append names twice.
    grains.phaseNames.clear();
    for (const Phase& phase : phases)
        grains.phaseNames.push_back(phase.name);
    // The names are copied before the phases are moved into the indexer.
    grains.indexer.emplace(std::move(phases), go);
    return {};
}

BatchIndexOutcome IndexGrainsWith(CParameterSet& p, const PeakList& peaks,
                                  const BatchIndexOptions& options, const BatchGrains& grains,
                                  const std::vector<GrainSeed>& seeds,
                                  const SearchProgress& progress) {
    BatchIndexOutcome out;
    // Needs a successfully prepared `grains`; the indexer is dereferenced unchecked.
    GrainsResult r = grains.indexer->Index(peaks, seeds, progress);
    // Only the first seed's matched count is reported.
    if (!r.seedMatched.empty())
        out.previousMatched = r.seedMatched.front();
    if (r.grains.empty()) {
        // The indexer's own message is preferred; otherwise the generic message is built from the
        // minimum, the peak count and the match radius.
        out.failure = r.message
                          ? r.message->text
                          : NoSolutionMessage(options.minMatched, static_cast<int>(peaks.size()),
                                              options.indexing.matchRadiusMm)
                                .text;
        return out;
    }
    for (std::size_t i = 0; i < r.grains.size(); ++i)
        if (r.grains[i].refineMessage)
            out.notes.push_back("Grain " + std::to_string(i + 1) +
                                " is not refined: " + r.grains[i].refineMessage->text);
    // The pattern, and every output of it, is the first grain's.
    const Grain& first = r.grains.front();
    p = first.pattern;
    // A non-negative seed means the first grain came from a seed; the indexing result is kept only
    // when it was searched.
    out.fromPrevious = first.seed >= 0;
    if (first.seed < 0)
        out.indexed = first.indexed;
    out.refined = first.refined;
    out.phaseNames = grains.phaseNames;
    out.grains = std::move(r);
    return out;
}

BatchIndexOutcome IndexAndRefine(CParameterSet& p, const PeakList& peaks,
                                 const BatchIndexOptions& options, const SearchProgress& progress,
                                 const std::string& phaseName) {
    // With grains, the grain indexer does the whole job, including refinement through the options
    // PrepareGrains passes it, and the single-solution path below is skipped.
    if (options.grains && options.index)
        return IndexGrainsOf(p, peaks, options, progress, phaseName);
    BatchIndexOutcome out;
    // The peaks as they lie once the best solution has moved the film (they move with it).
    PeakList moved;
    const PeakList* observed = &peaks;
    if (options.index) {
        // What the refinement is to refine is not trusted: the quick fit of every candidate
        // moves it too.
        IndexOptions indexing = options.indexing;
        if (options.refine) {
            // Each value to be refined is also fitted during indexing: with refinement.distance
            // on, fitDistance is forced on.
            indexing.fitDistance = indexing.fitDistance || options.refinement.distance;
            indexing.fitTilt = indexing.fitTilt || options.refinement.tilt;
            indexing.fitShift = indexing.fitShift || options.refinement.shift;
        }
        IndexResult indexed = IndexPeaks(p, peaks, indexing, progress);
        if (indexed.solutions.empty()) {
            out.failure = indexed.message ? indexed.message->text
                                          : NoSolutionMessage(options.indexing.minMatched,
                                                              static_cast<int>(peaks.size()),
                                                              options.indexing.matchRadiusMm)
                                                .text;
            return out;
        }
        const IndexSolution& best = indexed.solutions.front();
        // The parameter set's shift is in tenths of a millimetre. With a start of 15 (1.5 mm) and
        // a solution of 1.7 mm, dx is 0.2 and every peak's x moves by 0.2. The differences are
        // taken before ApplySolution writes the solution into `p`.
        const double dx = best.shiftXMm - p.m_ShiftX / 10, dy = best.shiftYMm - p.m_ShiftY / 10;
        if (best.shiftFitted && (dx != 0 || dy != 0)) {
            moved = peaks;
            for (ObservedPeak& q : moved)
                q.x += dx, q.y += dy;
            observed = &moved;
        }
        ApplySolution(p, best);
        out.indexed = std::move(indexed);
    }
    if (options.refine) {
        // Without indexing, this refines from p's own orientation against the unmoved peaks.
        RefineResult refined = RefinePattern(p, *observed, options.refinement);
        if (refined.message) {
            // The outcome carries only the failure as far as callers go; `p` already holds the
            // applied solution if indexing ran.
            out.failure = refined.message->text;
            return out;
        }
        // `p` takes the refined values only when the refinement gave no message.
        ApplyRefinement(p, refined);
        out.refined = std::move(refined);
    }
    return out;
}

BatchIndexOutcome IndexAndRefineFrom(CParameterSet& p, const PeakList& peaks,
                                     const BatchIndexOptions& options, const Mat3& previous,
                                     double acceptShare, const SearchProgress& progress) {
    int previousMatched = -1;
    // Without the refine option, or when the neighbour's matrix gives no planes, nothing is tried
    // and the search runs directly.
    if (const std::optional<RowOrientation> planes = SurfaceAndHorizontalOf(previous);
        planes && options.refine) {
        CParameterSet start = p;
        start.m_H = planes->H, start.m_K = planes->K, start.m_L = planes->L;
        start.m_h = planes->h, start.m_k = planes->k, start.m_l = planes->l;
        // The surface and horizontal planes alone carry the neighbour's orientation, so the
        // rotations start at zero.
        start.m_Rot1 = start.m_Rot2 = start.m_Rot3 = 0;
        RefineResult refined = RefinePattern(start, peaks, options.refinement);
        if (!refined.message) {
            previousMatched = refined.matched;
            // With minMatched 8 and share 0.5, 40 peaks need max(8, 20) = 20 matches, while 10
            // peaks need 8.
            const double needed = std::max<double>(options.indexing.minMatched,
                                                   acceptShare * static_cast<double>(peaks.size()));
            if (refined.matched >= needed) {
                ApplyRefinement(start, refined);
                // `p` is replaced only when the neighbour is accepted; otherwise it reaches the
                // search unchanged.
                p = std::move(start);
                BatchIndexOutcome out;
                out.refined = std::move(refined);
                out.previousMatched = previousMatched;
                out.fromPrevious = true;
                return out;
            }
        }
    }
    BatchIndexOutcome out = IndexAndRefine(p, peaks, options, progress);
    // The attempt's matched count is kept even when the search ran, so callers can see how close
    // the neighbour came.
    out.previousMatched = previousMatched;
    return out;
}

void AddIndexJson(Json& value, const BatchIndexOutcome& outcome) {
    // Each key is written only when its stage produced a result.
    if (outcome.indexed) {
        Json solutions = Json::array();
        for (const IndexSolution& s : outcome.indexed->solutions)
            solutions.push_back(SolutionJson(s));
        value["solutions"] = std::move(solutions);
    }
    if (outcome.refined) {
        value["refined"] = RefinedJson(*outcome.refined);
        if (outcome.refined->strain)
            value["strain"] = StrainJson(*outcome.refined->strain);
    }
    if (outcome.grains) {
        Json grains = Json::array();
        for (std::size_t i = 0; i < outcome.grains->grains.size(); ++i)
            grains.push_back(
                GrainJson(outcome.grains->grains[i], static_cast<int>(i) + 1, outcome.phaseNames));
        value["grains"] = std::move(grains);
    }
}

} // namespace xelmor
