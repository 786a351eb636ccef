// The texts the window shows of the indexing stages: the peak count, the residuals, the rows of
// the ranked solutions, the refined values with their uncertainties, and the window's messages.
#pragma once

#include <array>
#include <string>

#include "structfile/message.h"

namespace xelmor {

// The stages' results (indexing.h, match.h, refine.h), declared only: the window's code that
// shows these texts also names the pointer code's FilmPoint, which match.h names too.
struct IndexResult;
struct IndexSolution;
struct MatchResult;
struct RefinedValue;
struct RefineResult;

// "1 peak", "57 peaks".
std::string PeakCountText(std::size_t peaks);

// "38 of 40 peaks matched, RMS 0.0123 mm"; "0 of 40 peaks matched" without a match.
std::string ResidualText(const MatchResult& match);

// The columns of the solution list and the texts of one solution in them: rank, matched /
// peaks, RMS (mm), the pair's planes, the surface and the horizontal plane.
inline constexpr std::array<const char*, 6> kSolutionColumns = {
    "Rank", "Matched", "RMS (mm)", "Planes", "Surface (H K L)", "Horizontal (h k l)"};
std::array<std::string, 6> SolutionTexts(const IndexSolution& solution);

// "12 solutions from 45 peaks, 23 peak pairs tried, 140 orientations simulated" (a count of
// 1 takes the singular).
std::string IndexSummaryText(const IndexResult& result, std::size_t peaks);

// The columns of the refined values and the texts of one value: what it is with its unit, the
// value, its standard uncertainty.
inline constexpr std::array<const char*, 3> kRefinedColumns = {"Parameter", "Value", "Uncertainty"};
std::array<std::string, 3> RefinedValueTexts(const RefinedValue& value);

// "RMS before: 0.2345 mm, 31 of 40 peaks matched" and "RMS after: ..." of a refinement.
std::string RmsBeforeText(const RefineResult& refinement);
std::string RmsAfterText(const RefineResult& refinement);

// Find Spots without a recorded image.
Message NoRecordedImageMessage();
// Save Peaks with no peaks.
Message NoPeaksToSaveMessage();

} // namespace xelmor
