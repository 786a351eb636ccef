// Setting an indexing solution or a refinement into the parameter set, as the look-up table's
// "Simulate Pattern" sets a row, so that the next run and every file show it.
#pragma once

#include "xelmor/core/params.h"
#include "xelmor/index/indexing.h"
#include "xelmor/index/refine.h"

namespace xelmor {

// Surface and horizontal planes of the solution, all rotation angles 0.
void ApplySolution(CParameterSet& p, const IndexSolution& solution);

// The refined rotation angles (the surface and horizontal planes stay), and the distance, tilt
// and shift where they were refined. A refused refinement changes nothing.
void ApplyRefinement(CParameterSet& p, const RefineResult& refinement);

} // namespace xelmor
