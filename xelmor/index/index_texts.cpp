/*
 * Turns the results of indexing, matching, refinement, grain finding and strain into the strings
 * the window shows. Summary lines are built from shared helpers that pick the singular when a
 * count is 1. Table rows are fixed-size arrays in the same order as the column titles in the
 * header. The strain report pads every number to a fixed number of decimals so its columns line
 * up.
 */
#include "xelmor/index/index_texts.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "structfile/number_format.h"
#include "xelmor/index/grains.h"
#include "xelmor/index/indexing.h"
#include "xelmor/index/match.h"
#include "xelmor/index/refine.h"

namespace xelmor {

namespace {

// Decimals of an RMS distance (mm), of a plane index scaled to +-1, of a refined value.
constexpr int kRmsDecimals = 4;
// Plane indices scaled to ±1 get four decimals, so a cell like "0.5774 0.5774 0.5774" stays short.
constexpr int kIndexDecimals = 4;
constexpr int kValueDecimals = 6;

// Three numbers joined by single spaces; used for both the surface and the horizontal plane
// columns.
std::string Triple(double a, double b, double c) {
    return FormatNumber(a, kIndexDecimals) + " " + FormatNumber(b, kIndexDecimals) + " " +
           FormatNumber(c, kIndexDecimals);
}

// `count` and the noun, plural unless the count is 1.
std::string Counted(long long count, const char* one, const char* many) {
    // Only a count of exactly 1 takes the singular noun: 0 gives "0 solutions" and 1 gives "1
    // solution".
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Shared by ResidualText and both RMS lines, so the wording of the matched count is the same in
// each.
std::string Matched(int matched, int peaks) {
    return std::to_string(matched) + " of " + std::to_string(peaks) + " peaks matched";
}

// What a refined value is, with its unit.
std::string RefinedName(const std::string& name) {
    // Pairs a refined value's internal name with the label shown in the Parameter column.
    struct Label {
        const char* name;
        const char* label;
    };
    static constexpr Label kLabels[] = {
        {"rot1", "Rotation 1 (deg)"},  {"rot2", "Rotation 2 (deg)"}, {"rot3", "Rotation 3 (deg)"},
        {"distance", "Distance (mm)"}, {"tilt", "Tilt (deg)"},       {"shift_x", "Shift x (mm)"},
        {"shift_y", "Shift y (mm)"},   {"b_over_a", "b/a"},          {"c_over_a", "c/a"},
        {"alpha", "Alpha (deg)"},      {"beta", "Beta (deg)"},       {"gamma", "Gamma (deg)"},
    };
    // A linear search over the twelve known names; a name not in the table is shown unchanged.
    for (const Label& l : kLabels)
        if (name == l.name)
            return l.label;
    return name;
}

// Decimals of a lattice length (Angstrom) and angle (degrees), and of a strain component in
// units of 1e-3 and its uncertainty.
constexpr int kLengthDecimals = 6;
constexpr int kAngleDecimals = 4;
constexpr int kStrainDecimals = 4;
// Width a strain component with its uncertainty is right-aligned in.
constexpr std::size_t kStrainColumnWidth = 22;

// `value` with exactly `decimals` decimals (C locale), so that columns of numbers align; a value
// that rounds to zero is written without a sign.
std::string Fixed(double value, int decimals) {
    // Values below half a unit in the last decimal become plain zero. With 4 decimals the
    // threshold is 0.00005, so -0.00003 prints "0.0000" and not "-0.0000".
    if (std::abs(value) < 0.5 * std::pow(10.0, -decimals))
        value = 0;
    char buffer[64];
    // Writes in fixed notation, independent of locale. A value too long for the 64-char buffer,
    // such as 1e300, makes to_chars fail, and FormatNumber is used instead.
    const auto r =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return r.ec == std::errc() ? std::string(buffer, r.ptr) : FormatNumber(value, decimals);
}

// The three rows of a tensor, each component "value +/- sigma", aligned in columns.
std::string TensorLines(const Mat3& t, const Mat3& sigma) {
    std::string text;
    for (std::size_t r = 0; r < 3; ++r) {
        for (std::size_t c = 0; c < 3; ++c) {
            // One tensor component with its uncertainty, for example "1.2345 +/- 0.0100" (17
            // chars).
            const std::string cell =
                Fixed(t[r][c], kStrainDecimals) + " +/- " + Fixed(sigma[r][c], kStrainDecimals);
            // Right-aligns the cell in 22 columns: a 17-char cell gets 5 leading spaces. A longer
            // cell gets none, because std::min keeps the unsigned subtraction from wrapping.
            text +=
                std::string(kStrainColumnWidth - std::min(cell.size(), kStrainColumnWidth), ' ') +
                cell;
        }
        text += "\n";
    }
    return text;
}

} // namespace

std::string PeakCountText(std::size_t peaks) {
    return std::to_string(peaks) + (peaks == 1 ? " peak" : " peaks");
}

std::string ResidualText(const MatchResult& match) {
    // The matched count always appears, even when nothing matched.
    std::string text = Matched(match.matched, match.peaks);
    // Without a matched peak there is no distance to speak of: an RMS of 0 would read as a
    // perfect fit.
    if (match.matched > 0)
        text += ", RMS " + FormatNumber(match.rmsMm, kRmsDecimals) + " mm";
    return text;
}

std::array<std::string, 6> SolutionTexts(const IndexSolution& s) {
    // The Planes cell comes from PairRowText; the last two cells are the surface (H K L) and
    // horizontal (h k l) triples.
    return {std::to_string(s.rank),
            std::to_string(s.matched) + " / " + std::to_string(s.peaks),
            FormatNumber(s.rmsMm, kRmsDecimals),
            PairRowText(s.plane1, s.plane2),
            Triple(s.H, s.K, s.L),
            Triple(s.h, s.k, s.l)};
}

std::string IndexSummaryText(const IndexResult& r, std::size_t peaks) {
    // The solution count is a size_t and is cast to long long so that all three counts share the
    // Counted helper.
    return Counted(static_cast<long long>(r.solutions.size()), "solution", "solutions") + " from " +
           PeakCountText(peaks) + ", " + Counted(r.pairsTried, "peak pair", "peak pairs") +
           " tried, " + Counted(r.simulations, "orientation", "orientations") + " simulated";
}

std::array<std::string, 3> RefinedValueTexts(const RefinedValue& v) {
    return {RefinedName(v.name), FormatNumber(v.value, kValueDecimals),
            FormatNumber(v.sigma, kValueDecimals)};
}

std::string RmsBeforeText(const RefineResult& r) {
    // Uses the matched count from before the refinement; RmsAfterText below uses the count after
    // it.
    return "RMS before: " + FormatNumber(r.rmsBeforeMm, kRmsDecimals) + " mm, " +
           Matched(r.matchedBefore, r.peaks);
}

std::string RmsAfterText(const RefineResult& r) {
    return "RMS after: " + FormatNumber(r.rmsAfterMm, kRmsDecimals) + " mm, " +
           Matched(r.matched, r.peaks);
}

std::array<std::string, 5> GrainTexts(const Grain& g, int number, const std::vector<Phase>& phases,
                                      std::size_t peaks) {
    // A phase index outside the phase list, such as -1, gives an empty name and is never used to
    // index the list.
    const auto name = [&phases](int phase) {
        return phase >= 0 && static_cast<std::size_t>(phase) < phases.size()
                   ? phases[static_cast<std::size_t>(phase)].name
                   : std::string();
    };
    std::string tied;
    // The tied phases' names are joined with ", ", with no separator before the first one.
    for (int t : g.tied)
        tied += (tied.empty() ? "" : ", ") + name(t);
    return {std::to_string(number), name(g.phase),
            std::to_string(g.matched) + " / " + std::to_string(peaks),
            FormatNumber(g.rmsMm, kRmsDecimals), tied};
}

std::string GrainsSummaryText(const GrainsResult& r, std::size_t peaks) {
    // Adds up the sizes of every grain's peak list to give the "explained" count.
    std::size_t explained = 0;
    for (const Grain& g : r.grains)
        explained += g.peaks.size();
    return Counted(static_cast<long long>(r.grains.size()), "grain", "grains") + " from " +
           PeakCountText(peaks) + ", " + PeakCountText(explained) + " explained";
}

std::string StrainReportText(const RefineResult& r) {
    // A refinement without a strain report gives an empty string, so the caller can hide the
    // block.
    if (!r.strain)
        return {};
    const StrainReport& s = *r.strain;
    const CellParameters& c = s.lattice;
    // The first three cell values are the lengths a, b and c, and the last three are the angles
    // alpha, beta and gamma.
    std::string text = "Lattice lengths (A):   a " + Fixed(c[0], kLengthDecimals) + "  b " +
                       Fixed(c[1], kLengthDecimals) + "  c " + Fixed(c[2], kLengthDecimals) + "\n";
    text += "Lattice angles (deg):  alpha " + Fixed(c[3], kAngleDecimals) + "  beta " +
            Fixed(c[4], kAngleDecimals) + "  gamma " + Fixed(c[5], kAngleDecimals) + "\n";
    text += "Deviatoric strain, lab frame (1e-3):\n" + TensorLines(s.lab, s.labSigma);
    text += "Deviatoric strain, crystal frame (1e-3):\n" + TensorLines(s.crystal, s.crystalSigma);
    return text;
}

Message NoRecordedImageMessage() {
    // Shown with an exclamation icon. The message names the menu command that loads the missing
    // image.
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
