// The summary of a scan: orientations.csv, one row a result in list order, the table a user
// plots as an orientation map.
#pragma once

#include <optional>
#include <string>

namespace xelmor {

// The pattern document a scan folder keeps: the crystal, geometry and start of its results.
inline constexpr const char* kScanPatternFile = "scan.ptn";
inline constexpr const char* kScanSummaryFile = "orientations.csv";

struct ScanSummaryWrite {
    int rows = 0;    // results listed
    int indexed = 0; // of them with an orientation
    bool written = false;
    std::optional<std::string> failure;
};

// Rebuilds <dir>/orientations.csv from every result in the folder (files *.json whose object
// has "image" and "index"), ordered by index. Columns: index, image, matched, peaks, rms_mm (of
// the refinement), orient_11 ... orient_33 (the orientation matrix by rows: lab components of
// a*, b*, c* as columns), rot1, rot2, rot3 (the rotation sequence's angles, degrees, for the
// surface and horizontal planes of <dir>/scan.ptn, of the symmetric equivalent nearest to that
// pattern's own orientation, so that neighbouring points of one grain read alike),
// misorientation_deg (to the first indexed image, the smallest over the crystal's rotations),
// found_by, failure (the numbers empty). Results with grains (or a refined strain) make one
// row a grain, in their order, with the grain's own figures and orientation (the angles and the
// misorientation only for grains of the pattern's crystal, to its first such orientation), and
// add the columns grain, phase, strain_xx, strain_yy, strain_zz, strain_yz, strain_xz,
// strain_xy (the lab-frame deviatoric strain, 1e-3; empty when it was not refined) and the same
// with _sigma (their standard uncertainties). With `onlyIfNotFewer` (several runs end at about the
// same time) a table that already lists more results is kept: the last run to finish leaves the
// whole one. The table is written whole (temporary file and rename) under a lock on the folder.
ScanSummaryWrite WriteScanSummary(const std::string& dir, bool onlyIfNotFewer = false);

} // namespace xelmor
