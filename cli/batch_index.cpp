#include "cli/batch_index.h"

#include <cmath>
#include <sstream>
#include <vector>
#include <utility>

#include "structfile/text.h"
#include "xelmor/index/apply.h"
#include "xelmor/index/index_messages.h"

namespace xelmor {

namespace {

Json Real(double v) {
    return std::isfinite(v) ? Json(v) : Json(nullptr);
}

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
    out["planes"] = {s.plane1.h, s.plane1.k, s.plane1.l, s.plane2.h, s.plane2.k, s.plane2.l};
    out["orient"] = MatrixJson(s.orient);
    out["surface"] = {Real(s.H), Real(s.K), Real(s.L)};
    out["horizontal"] = {Real(s.h), Real(s.k), Real(s.l)};
    out["rotate"] = {Real(s.rot1), Real(s.rot2), Real(s.rot3)};
    return out;
}

Json RefinedJson(const RefineResult& r) {
    Json parameters;
    for (const RefinedValue& v : r.parameters)
        parameters[v.name] = {Real(v.value), Real(v.sigma)};
    Json out;
    out["parameters"] = std::move(parameters);
    out["rms_before_mm"] = Real(r.rmsBeforeMm);
    out["rms_after_mm"] = Real(r.rmsAfterMm);
    out["matched"] = r.matched;
    return out;
}

} // namespace

std::optional<std::string> ParseRefineList(std::string_view list, RefineOptions& options) {
    // The items are separated by commas (blanks and TABs are allowed too).
    std::vector<std::string> items;
    std::istringstream words(CleanLine(list));
    for (std::string item; words >> item;)
        items.push_back(item);
    if (items.empty())
        return "--refine: name what to refine: orient, distance, tilt, shift (separated by "
               "commas).";
    for (const std::string& item : items) {
        if (item == "orient")
            continue;
        if (item == "distance")
            options.distance = true;
        else if (item == "tilt")
            options.tilt = true;
        else if (item == "shift")
            options.shift = true;
        else
            return "--refine: '" + item + "' cannot be refined; use orient, distance, tilt or "
                   "shift, separated by commas.";
    }
    return {};
}

BatchIndexOutcome IndexAndRefine(CParameterSet& p, const PeakList& peaks,
                                 const BatchIndexOptions& options,
                                 const SearchProgress& progress) {
    BatchIndexOutcome out;
    if (options.index) {
        IndexResult indexed = IndexPeaks(p, peaks, options.indexing, progress);
        if (indexed.solutions.empty()) {
            out.failure = indexed.message ? indexed.message->text
                                          : NoSolutionMessage(options.indexing.minMatched,
                                                              static_cast<int>(peaks.size()),
                                                              options.indexing.matchRadiusMm)
                                                .text;
            return out;
        }
        ApplySolution(p, indexed.solutions.front());
        out.indexed = std::move(indexed);
    }
    if (options.refine) {
        RefineResult refined = RefinePattern(p, peaks, options.refinement);
        if (refined.message) {
            out.failure = refined.message->text;
            return out;
        }
        ApplyRefinement(p, refined);
        out.refined = std::move(refined);
    }
    return out;
}

void AddIndexJson(Json& value, const BatchIndexOutcome& outcome) {
    if (outcome.indexed) {
        Json solutions = Json::array();
        for (const IndexSolution& s : outcome.indexed->solutions)
            solutions.push_back(SolutionJson(s));
        value["solutions"] = std::move(solutions);
    }
    if (outcome.refined)
        value["refined"] = RefinedJson(*outcome.refined);
}

} // namespace xelmor
