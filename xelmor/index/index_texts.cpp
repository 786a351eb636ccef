#include "xelmor/index/index_texts.h"

#include "structfile/number_format.h"
#include "xelmor/index/indexing.h"
#include "xelmor/index/match.h"
#include "xelmor/index/refine.h"

namespace xelmor {

namespace {

// Decimals of an RMS distance (mm), of a plane index scaled to +-1, of a refined value.
constexpr int kRmsDecimals = 4;
constexpr int kIndexDecimals = 4;
constexpr int kValueDecimals = 6;

std::string Triple(double a, double b, double c) {
    return FormatNumber(a, kIndexDecimals) + " " + FormatNumber(b, kIndexDecimals) + " " +
           FormatNumber(c, kIndexDecimals);
}

// `count` and the noun, plural unless the count is 1.
std::string Counted(long long count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string Matched(int matched, int peaks) {
    return std::to_string(matched) + " of " + std::to_string(peaks) + " peaks matched";
}

// What a refined value is, with its unit.
std::string RefinedName(const std::string& name) {
    struct Label {
        const char* name;
        const char* label;
    };
    static constexpr Label kLabels[] = {
        {"rot1", "Rotation 1 (deg)"},  {"rot2", "Rotation 2 (deg)"}, {"rot3", "Rotation 3 (deg)"},
        {"distance", "Distance (mm)"}, {"tilt", "Tilt (deg)"},       {"shift_x", "Shift x (mm)"},
        {"shift_y", "Shift y (mm)"},
    };
    for (const Label& l : kLabels)
        if (name == l.name)
            return l.label;
    return name;
}

} // namespace

std::string PeakCountText(std::size_t peaks) {
    return std::to_string(peaks) + (peaks == 1 ? " peak" : " peaks");
}

std::string ResidualText(const MatchResult& match) {
    std::string text = Matched(match.matched, match.peaks);
    // Without a matched peak there is no distance to speak of: an RMS of 0 would read as a
    // perfect fit.
    if (match.matched > 0)
        text += ", RMS " + FormatNumber(match.rmsMm, kRmsDecimals) + " mm";
    return text;
}

std::array<std::string, 6> SolutionTexts(const IndexSolution& s) {
    return {std::to_string(s.rank),
            std::to_string(s.matched) + " / " + std::to_string(s.peaks),
            FormatNumber(s.rmsMm, kRmsDecimals),
            PairRowText(s.plane1, s.plane2),
            Triple(s.H, s.K, s.L),
            Triple(s.h, s.k, s.l)};
}

std::string IndexSummaryText(const IndexResult& r, std::size_t peaks) {
    return Counted(static_cast<long long>(r.solutions.size()), "solution", "solutions") + " from " +
           PeakCountText(peaks) + ", " + Counted(r.pairsTried, "peak pair", "peak pairs") +
           " tried, " + Counted(r.simulations, "orientation", "orientations") + " simulated";
}

std::array<std::string, 3> RefinedValueTexts(const RefinedValue& v) {
    return {RefinedName(v.name), FormatNumber(v.value, kValueDecimals),
            FormatNumber(v.sigma, kValueDecimals)};
}

std::string RmsBeforeText(const RefineResult& r) {
    return "RMS before: " + FormatNumber(r.rmsBeforeMm, kRmsDecimals) + " mm, " +
           Matched(r.matchedBefore, r.peaks);
}

std::string RmsAfterText(const RefineResult& r) {
    return "RMS after: " + FormatNumber(r.rmsAfterMm, kRmsDecimals) + " mm, " +
           Matched(r.matched, r.peaks);
}

Message NoRecordedImageMessage() {
    return MakeMessage("Find Spots searches the recorded image: import one with \"Import "
                       "Recorded Laue Image...\" first.",
                       MsgIcon::Exclamation);
}

Message NoPeaksToSaveMessage() {
    return MakeMessage("There are no peaks to save: find the spots of a recorded image or load "
                       "a peak file first.",
                       MsgIcon::Exclamation);
}

} // namespace xelmor
