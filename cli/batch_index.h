// Indexing and refinement in batch: the options of the command line, the run of the indexing
// stages on a pattern and its observed peaks, and the JSON of their results. The batch
// simulator and the scan indexer share it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/json_writer.h"
#include "xelmor/core/lattice.h"
#include "xelmor/core/lut.h"
#include "xelmor/core/params.h"
#include "xelmor/index/grains.h"
#include "xelmor/index/indexing.h"
#include "xelmor/index/peaks.h"
#include "xelmor/index/refine.h"

namespace xelmor {

struct BatchIndexOptions {
    bool index = false;  // find the orientation from the peaks alone
    bool refine = false; // refine by least squares (the orientation always)
    IndexOptions indexing;
    RefineOptions refinement;
    // Several grains and phases (--grains, --phase): the grains sought, the peaks each explains
    // at least, and the files of the further crystals; adds "grains" to the JSON.
    bool grains = false;
    int grainCount = 1;
    int minMatched = 8;
    std::vector<std::string> phaseFiles;
};

// What the stages did. On a failure nothing else is to be written.
struct BatchIndexOutcome {
    std::optional<std::string> failure;
    std::optional<IndexResult> indexed;
    std::optional<RefineResult> refined;
    // With grains: every grain, and the names of the phases (the pattern's crystal first).
    std::optional<GrainsResult> grains;
    std::vector<std::string> phaseNames;
    // Messages that did not stop the work (a later grain that could not be refined).
    std::vector<std::string> notes;
    // A neighbour's orientation tried before the search: the peaks its refinement matched (-1
    // when none was tried or the refinement refused) and whether it was taken, the search then
    // skipped.
    int previousMatched = -1;
    bool fromPrevious = false;
};

// A neighbour's orientation is taken for an image when its refinement matches at least this
// share of the image's peaks (and at least the indexing's minimum for a solution): the share at
// which the search itself may stop early.
inline constexpr double kPreviousAcceptShare = 0.5;

// Bounds of --grains and --min-matched.
inline constexpr int kGrainsMax = 50;

// The checks of --grains and --min-matched as given (nothing when not given): a failure is the
// message naming the option.
std::optional<std::string> CheckGrainOptions(const std::optional<int>& grains,
                                             const std::optional<int>& minMatched);

// Sets the grain options as given into `options`: grains are indexed when --grains or a --phase
// is given.
void SetGrainOptions(BatchIndexOptions& options, const std::optional<int>& grains,
                     const std::optional<int>& minMatched, const std::vector<std::string>& phases);

// The phases of a run (the pattern's crystal first, then the --phase files) and their indexer,
// made once and shared by every indexing of the run (its tables are read only).
struct BatchGrains {
    std::vector<std::string> phaseNames;
    std::optional<GrainIndexer> indexer;
};

// Loads the further phases and makes their indexer for the pattern `p` and the options;
// `phaseName` names the pattern's crystal. A failure is LoadPhases' message.
std::optional<std::string> PrepareGrains(const CParameterSet& p, const BatchIndexOptions& options,
                                         const std::string& phaseName, BatchGrains& grains);

// Indexes the grains of the peaks with a prepared indexer, trying the seeds first (see
// GrainIndexer::Index), and sets the first grain's pattern into `p`. The outcome's
// previousMatched is the first seed's refinement's matched count, and fromPrevious says that the
// first grain came from a seed.
BatchIndexOutcome IndexGrainsWith(CParameterSet& p, const PeakList& peaks,
                                  const BatchIndexOptions& options, const BatchGrains& grains,
                                  const std::vector<GrainSeed>& seeds = {},
                                  const SearchProgress& progress = {});

// Reads the further phases' crystal files (.struct or .cif) into phases of the pattern `p`,
// each named by its file name. A failure is the reader's message naming the file.
std::optional<std::string> LoadPhases(const CParameterSet& p, const std::vector<std::string>& files,
                                      std::vector<Phase>& phases);

// Reads a --refine list such as "orient,strain,distance,shift" into the options: the orientation
// is always refined, the others only when named. A failure names what could not be read.
std::optional<std::string> ParseRefineList(std::string_view list, RefineOptions& options);

// Indexes the peaks with the pattern of `p` (its rotation is only the start) and sets the best
// solution into `p`, then refines from it (or, without indexing, from p's own orientation) and
// sets the refined values. The detector values the refinement is to refine are moved by the
// indexing's quick fit too, and a solution's film shift moves the peaks with the film. `p` is not
// simulated here: the caller runs the pattern of the final orientation. The progress callback hears
// the indexing's peak pairs and may stop it. With grains, `p` becomes the first grain's pattern
// (its phase's crystal, orientation and refined values); `phaseName` names the pattern's crystal.
BatchIndexOutcome IndexAndRefine(CParameterSet& p, const PeakList& peaks,
                                 const BatchIndexOptions& options,
                                 const SearchProgress& progress = {},
                                 const std::string& phaseName = {});

// As IndexAndRefine, trying first the orientation `previous` of a neighbouring image (a scan's
// points near each other usually lie in one grain): the pattern of `p` is set to it (surface
// and horizontal planes, rotations 0; p's detector) and refined with the options' refinement;
// when that matches at least `acceptShare` of the peaks and at least the indexing's minimum for
// a solution, it is the result and no search runs. Otherwise the peaks are indexed and refined
// from scratch as IndexAndRefine does. Needs options.refine.
BatchIndexOutcome IndexAndRefineFrom(CParameterSet& p, const PeakList& peaks,
                                     const BatchIndexOptions& options, const Mat3& previous,
                                     double acceptShare = kPreviousAcceptShare,
                                     const SearchProgress& progress = {});

// Adds "solutions" (best first), "refined" (and "strain" with the cell's shape refined) and
// "grains" to the pattern's JSON when the stages ran.
void AddIndexJson(Json& value, const BatchIndexOutcome& outcome);

} // namespace xelmor
