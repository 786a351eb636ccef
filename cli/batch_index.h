// Indexing and refinement in batch: the options of the command line, the run of the indexing
// stages on a pattern and its observed peaks, and the JSON of their results. The batch
// simulator and the scan indexer share it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "cli/json_writer.h"
#include "xelmor/core/lut.h"
#include "xelmor/core/params.h"
#include "xelmor/index/indexing.h"
#include "xelmor/index/peaks.h"
#include "xelmor/index/refine.h"

namespace xelmor {

struct BatchIndexOptions {
    bool index = false;  // find the orientation from the peaks alone
    bool refine = false; // refine by least squares (the orientation always)
    IndexOptions indexing;
    RefineOptions refinement;
};

// What the stages did. On a failure nothing else is to be written.
struct BatchIndexOutcome {
    std::optional<std::string> failure;
    std::optional<IndexResult> indexed;
    std::optional<RefineResult> refined;
};

// Reads a --refine list such as "orient,distance,shift" into the options: the orientation is
// always refined, the others only when named. A failure names what could not be read.
std::optional<std::string> ParseRefineList(std::string_view list, RefineOptions& options);

// Indexes the peaks with the pattern of `p` (its rotation is only the start) and sets the best
// solution into `p`, then refines from it (or, without indexing, from p's own orientation) and
// sets the refined values. `p` is not simulated here: the caller runs the pattern of the final
// orientation. The progress callback hears the indexing's peak pairs and may stop it.
BatchIndexOutcome IndexAndRefine(CParameterSet& p, const PeakList& peaks,
                                 const BatchIndexOptions& options,
                                 const SearchProgress& progress = {});

// Adds "solutions" (best first) and "refined" to the pattern's JSON when the stages ran.
void AddIndexJson(Json& value, const BatchIndexOutcome& outcome);

} // namespace xelmor
