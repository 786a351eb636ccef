// The fit of the look-up table's rows against observed peaks: each listed row simulated at its
// orientation and matched to the peaks, the order of the rows by that fit, and its text.
#pragma once

#include <string>
#include <vector>

#include "xelmor/core/lut.h"
#include "xelmor/core/params.h"
#include "xelmor/index/peaks.h"

namespace xelmor {

// How well the orientation of one row explains the peaks. `valid` is false for a row that
// fixes no orientation or was not fitted (the work was stopped).
struct RowFit {
    bool valid = false;
    int matched = 0, peaks = 0;
    double rmsMm = 0;
};

struct RowFitResult {
    std::vector<RowFit> fits; // one per shown row, in the table's order
    bool stopped = false;     // the progress callback asked to stop; rows not reached are not valid
};

// Simulates every shown row of `table` (pairs or triplets, swapped as shown) as "Simulate
// Pattern" would set it, with the crystal, spectrum, geometry and detector of `p` and its
// intensity levels, and matches the spots to the peaks within the radius (mm). The progress
// callback hears (rows done, rows) before each row and may stop.
RowFitResult FitShownRows(const CParameterSet& p, const CLookUpTable& table, const PeakList& peaks,
                          double matchRadiusMm, const SearchProgress& progress = {});

// The rows in the order of their fit: most peaks matched, then the smaller RMS; rows without a
// fit last; rows that fit alike keep their order.
std::vector<int> RowsByFit(const std::vector<RowFit>& fits);

// "matched/peaks  RMS mm", as "31/40  0.123 mm"; empty for a row without a fit.
std::string RowFitText(const RowFit& fit);

} // namespace xelmor
