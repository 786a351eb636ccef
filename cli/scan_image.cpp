/*
 * Indexes one scan image into its result JSON and the orientation it hands on. IndexScanImage
 * reads the frame with the caller's reader and searches its peaks. It then picks one of three
 * indexers: grains with seeds, refinement from the previous orientation, or a fresh search.
 * Finally it simulates the final parameters and merges that pattern into the JSON. Failed puts the
 * same message in the JSON and in the result. OrientationOfResult and GrainSeedsOfResult read a
 * written result back, so that a later image can start from it.
 */
#include "cli/scan_image.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "xelmor/core/simulation.h"

namespace xelmor {

namespace {

// The JSON keeps every field set so far. Because it contains "failure", OrientationOfResult later
// rejects it, and the result's orient and grains stay empty.
ScanImageResult Failed(Json json, std::string why) {
    json["failure"] = why;
    ScanImageResult r;
    r.json = std::move(json);
    r.failure = std::move(why);
    return r;
}

// Accepts only a 3×3 array of numbers; any other shape or entry gives nothing rather than a
// partial matrix.
std::optional<Mat3> MatrixOf(const Json& j) {
    if (!j.is_array() || j.size() != 3)
        return std::nullopt;
    Mat3 m{};
    for (std::size_t r = 0; r < 3; ++r) {
        const Json& row = j[r];
        if (!row.is_array() || row.size() != 3)
            return std::nullopt;
        for (std::size_t c = 0; c < 3; ++c) {
            if (!row[c].is_number())
                return std::nullopt;
            m[r][c] = row[c].get<double>();
        }
    }
    return m;
}

// The grains of the previous image as seeds: each is taken when it matches at least the share
// of what it matched there. Without them (the pattern's own orientation, or an image indexed
// without grains) the orientation is grain 1's, taken when it matches the share of the peaks
// its part of them would be.
std::vector<GrainSeed> SeedsOf(const ScanSetup& setup, const ScanOrientation& previous,
                               std::size_t peaks) {
    // Thresholds round up. With acceptShare 0.5, a grain that matched 7 peaks needs ceil(3.5) = 4.
    auto share = [&](double n) { return static_cast<int>(std::ceil(setup.acceptShare * n)); };
    // The copied minMatched still holds the count matched on the previous image and is replaced by
    // its threshold here.
    std::vector<GrainSeed> seeds = previous.grains;
    for (GrainSeed& s : seeds)
        s.minMatched = share(s.minMatched);
    // The fallback seed is phase 0 with the previous orientation. For example, 40 peaks,
    // grainCount 2 and acceptShare 0.5 give ceil(10) = 10 peaks needed.
    if (seeds.empty())
        seeds.push_back(
            {0, previous.orient, share(static_cast<double>(peaks) / setup.indexing.grainCount)});
    return seeds;
}

} // namespace

ScanImageResult IndexScanImage(const ScanSetup& setup, const ScanFrameReader& read,
                               const ScanEntry& entry,
                               const std::optional<ScanOrientation>& previous) {
    Json json;
    json["image"] = entry.name;
    json["index"] = entry.index;
    json["source"] = entry.source;
    if (entry.detector && entry.detector->frame)
        json["frame"] = *entry.detector->frame;

    const RecordedFrameRead image = read(entry);
    if (!image.frame)
        return Failed(std::move(json), image.failure.text);
    const PeakSearchResult found =
        SearchPeaks(image.frame->View(), setup.placement, setup.peakSearch);
    if (found.peaks.empty())
        return Failed(std::move(json), NoPeaksFoundMessage(entry.source).text);
    const PeakList& peaks = found.peaks;

    CParameterSet p = setup.pattern;
    // Without a previous orientation (the start of a chain), or with the shortcut off, every path
    // indexes from scratch.
    const bool tryPrevious = setup.shortcut && previous.has_value();
    BatchIndexOutcome outcome;
    if (setup.grains)
        outcome = IndexGrainsWith(p, peaks, setup.indexing, *setup.grains,
                                  tryPrevious ? SeedsOf(setup, *previous, peaks.size())
                                              : std::vector<GrainSeed>{});
    else if (tryPrevious)
        outcome = IndexAndRefineFrom(p, peaks, setup.indexing, previous->orient, setup.acceptShare);
    else
        outcome = IndexAndRefine(p, peaks, setup.indexing);
    if (outcome.failure)
        return Failed(std::move(json), *outcome.failure);

    // The spot list and every value written are those of the final orientation.
    SimulationResult run;
    // Runs on p as the indexer left it, so the spots and levels written belong to the final
    // orientation.
    RunSimulation(p, run);
    // A previous with index -1 is the pattern's own orientation, so success from it is reported as
    // "pattern".
    const char* fromPrevious = tryPrevious && previous->index < 0 ? "pattern" : "previous";
    json["found_by"] = outcome.fromPrevious ? fromPrevious : "search";
    // Null both when nothing was tried and when the orientation tried was the pattern's own.
    json["previous"] = tryPrevious && previous->index >= 0 ? Json(previous->index) : Json(nullptr);
    json["previous_matched"] =
        outcome.previousMatched >= 0 ? Json(outcome.previousMatched) : Json(nullptr);
    Json pattern = PatternJson(p, run);
    // The pattern's members are appended in their own order after the fields already set.
    for (auto& [key, value] : pattern.items())
        json[key] = std::move(value);
    json["peaks"] = PeaksJson(peaks);
    AddIndexJson(json, outcome);

    ScanImageResult r;
    if (outcome.grains) {
        // JSON grain i is paired with outcome grain i; a seed index of 0 or more marks a grain
        // taken from a seed.
        Json& grains = json["grains"];
        for (std::size_t i = 0; i < outcome.grains->grains.size(); ++i) {
            const Grain& g = outcome.grains->grains[i];
            grains[i]["found_by"] = g.seed >= 0 ? fromPrevious : "search";
            r.grains.push_back({g.phase, g.orient, g.matched});
        }
    }
    // Read back from the JSON, so the next image starts from exactly the numbers written.
    r.orient = OrientationOfResult(json);
    r.json = std::move(json);
    return r;
}

std::optional<Mat3> OrientationOfResult(const Json& result) {
    // A result with "failure" never hands on an orientation, even if it also has "orient".
    if (!result.is_object() || result.contains("failure"))
        return std::nullopt;
    const auto it = result.find("orient");
    if (it == result.end())
        return std::nullopt;
    return MatrixOf(*it);
}

std::vector<GrainSeed> GrainSeedsOfResult(const Json& result,
                                          const std::vector<std::string>& phaseNames) {
    std::vector<GrainSeed> seeds;
    // Grains are taken only from a result that has a valid orientation of its own.
    if (!OrientationOfResult(result))
        return seeds;
    const auto grains = result.find("grains");
    if (grains == result.end() || !grains->is_array())
        return seeds;
    for (const Json& g : *grains) {
        if (!g.is_object())
            continue;
        const auto phase = g.find("phase"), orient = g.find("orient"), matched = g.find("matched");
        // A malformed grain is skipped on its own; the rest still become seeds.
        if (phase == g.end() || !phase->is_string() || orient == g.end() || matched == g.end() ||
            !matched->is_number_integer())
            continue;
        const auto name =
            std::find(phaseNames.begin(), phaseNames.end(), phase->get<std::string>());
        const std::optional<Mat3> m = MatrixOf(*orient);
        if (name == phaseNames.end() || !m)
            continue;
        // The phase is the position of the first matching name. The matched count goes into
        // minMatched, where SeedsOf later turns it into a threshold.
        seeds.push_back({static_cast<int>(name - phaseNames.begin()), *m, matched->get<int>()});
    }
    return seeds;
}

} // namespace xelmor
