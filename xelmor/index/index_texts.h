// The texts the window shows of the indexing stages: the peak count, the residuals, the rows of
// the ranked solutions, the refined values with their uncertainties, and the window's messages.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "structfile/message.h"

namespace xelmor {

// The stages' results (indexing.h, match.h, refine.h), declared only: the window's code that
// shows these texts also names the pointer code's PointMm, which match.h names too.
struct IndexResult;
struct IndexSolution;
struct MatchResult;
struct RefinedValue;
struct RefineResult;
struct Grain;
struct GrainsResult;
struct Phase;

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

// The columns of the grain list and the texts of grain `number` (1-based) in them: its number,
// its phase's name, matched / peaks, RMS (mm), and the phases that explain it as well.
inline constexpr std::array<const char*, 5> kGrainColumns = {"Grain", "Phase", "Matched",
                                                             "RMS (mm)", "Tied with"};
std::array<std::string, 5> GrainTexts(const Grain& grain, int number,
                                      const std::vector<Phase>& phases, std::size_t peaks);

// "2 grains from 80 peaks, 71 peaks explained" (a count of 1 takes the singular).
std::string GrainsSummaryText(const GrainsResult& result, std::size_t peaks);

// The refined lattice parameters and the deviatoric strain tensor in the lab and in the crystal
// frame (units of 1e-3), each component with its standard uncertainty, as plain text lines;
// empty when the cell's shape was not refined.
std::string StrainReportText(const RefineResult& refinement);

// Find Spots without a recorded image.
Message NoRecordedImageMessage();
// Save Peaks with no peaks.
Message NoPeaksToSaveMessage();

} // namespace xelmor
