// The JSON description of a simulated pattern that the batch simulator writes, built and
// written with nlohmann-json.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

#include "xelmor/core/lut.h"
#include "xelmor/core/params.h"
#include "xelmor/core/simulation.h"
#include "xelmor/index/peaks.h"

namespace xelmor {

// A JSON value whose objects keep their members in the order they were added.
using Json = nlohmann::ordered_json;

// One object: the spot list in list order (h k l x y lambda d intensity and the harmonics as
// n F2 intensity), the levels, spot 000 ([x, y] or null when it misses the film) and the
// orientation matrix by rows. Lengths in 0.1 mm as stored; a value that is not finite is null.
// With `lut`, the object also holds "lut": the measured angle in degrees and the pairs of the
// look-up table's search in list order, each [h1, k1, l1, h2, k2, l2].
Json PatternJson(const CParameterSet& params, const SimulationResult& result,
                 const CLookUpTable* lut = nullptr);

// The observed peaks as [x, y, intensity] in mm, in the order given.
Json PeaksJson(const PeakList& peaks);

// The text of a JSON value: every real in the shortest form that reads back as exactly the
// same number, strings escaped as JSON requires (UTF-8; invalid bytes become U+FFFD). The
// members of the outer object stand one a line, and so do the elements of a list of lists or
// objects within the first two levels (the spots, the look-up table's pairs); ends with a line
// end.
std::string JsonText(const Json& value);

} // namespace xelmor
