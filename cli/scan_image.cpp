#include "cli/scan_image.h"

#include <utility>

#include "xelmor/core/simulation.h"

namespace xelmor {

namespace {

ScanImageResult Failed(Json json, std::string why) {
    json["failure"] = why;
    ScanImageResult r;
    r.json = std::move(json);
    r.failure = std::move(why);
    return r;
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
    const bool tryPrevious = setup.shortcut && previous.has_value();
    BatchIndexOutcome outcome =
        tryPrevious
            ? IndexAndRefineFrom(p, peaks, setup.indexing, previous->orient, setup.acceptShare)
            : IndexAndRefine(p, peaks, setup.indexing);
    if (outcome.failure)
        return Failed(std::move(json), *outcome.failure);

    // The spot list and every value written are those of the final orientation.
    SimulationResult run;
    RunSimulation(p, run);
    json["found_by"] = !outcome.fromPrevious ? "search"
                       : previous->index < 0 ? "pattern"
                                             : "previous";
    json["previous"] = tryPrevious && previous->index >= 0 ? Json(previous->index) : Json(nullptr);
    json["previous_matched"] =
        outcome.previousMatched >= 0 ? Json(outcome.previousMatched) : Json(nullptr);
    Json pattern = PatternJson(p, run);
    for (auto& [key, value] : pattern.items())
        json[key] = std::move(value);
    json["peaks"] = PeaksJson(peaks);
    AddIndexJson(json, outcome);

    ScanImageResult r;
    r.orient = OrientationOfResult(json);
    r.json = std::move(json);
    return r;
}

std::optional<Mat3> OrientationOfResult(const Json& result) {
    if (!result.is_object() || result.contains("failure"))
        return std::nullopt;
    const auto it = result.find("orient");
    if (it == result.end() || !it->is_array() || it->size() != 3)
        return std::nullopt;
    Mat3 m{};
    for (std::size_t r = 0; r < 3; ++r) {
        const Json& row = (*it)[r];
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

} // namespace xelmor
