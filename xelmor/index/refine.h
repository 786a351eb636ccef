// Least-squares refinement of a pattern against observed peaks: the orientation (three small
// rotations about the lab axes, reported as the rotation sequence's angles) and, when asked,
// the imaging distance, the film tilt and the film shift, re-matching the peaks between rounds.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "structfile/message.h"
#include "xelmor/core/lattice.h"
#include "xelmor/core/params.h"
#include "xelmor/index/match.h"
#include "xelmor/index/peaks.h"

namespace xelmor {

struct RefineOptions {
    // What is refined besides the orientation.
    bool distance = false;
    bool tilt = false;
    bool shift = false;
    double matchRadiusMm = 0.5; // the radius of the final rounds and of the fit measure
    // The first round matches within this many radii, and each later round within 0.6 times
    // the last (never below one radius), so that a start a little off still finds its pairs.
    double startRadiusFactor = 3;
    int maxRounds = 12;
    int maxEvaluations = 400; // of the residuals, by the solver in one round
};

// One refined value with its standard uncertainty.
struct RefinedValue {
    std::string name; // rot1, rot2, rot3 (deg), distance (mm), tilt (deg), shift_x, shift_y (mm)
    double value = 0;
    double sigma = 0;
};

struct RefineResult {
    std::optional<Message> message;       // the refinement was refused; nothing else is set
    std::vector<RefinedValue> parameters; // in the order rot1 rot2 rot3 distance tilt shift
    double rmsBeforeMm = 0, rmsAfterMm = 0;
    int matchedBefore = 0, matched = 0, peaks = 0;
    int rounds = 0;
    // The refined state: the sequence's angles for the pattern's surface and horizontal planes,
    // the orientation matrix they give, and the detector (mm, degrees).
    double rot1 = 0, rot2 = 0, rot3 = 0;
    Mat3 orient{};
    double distanceMm = 0, tiltDeg = 0, shiftXMm = 0, shiftYMm = 0;
    bool distanceRefined = false, tiltRefined = false, shiftRefined = false;
    std::vector<MatchedPair> pairs; // of the final match
};

// The number of parameters a refinement with these options solves for, and how many matched
// peaks it needs (one more).
int RefinedParameterCount(const RefineOptions& options);
int MatchesNeeded(const RefineOptions& options);

// Refines the pattern of `p` (crystal, spectrum, geometry, orientation, detector) against the
// peaks (mm, detector coordinates as observed with p's shift, which moves with the film when
// the shift is refined). Refuses with a message when the peaks are unusable or too few peaks
// match for the parameters asked.
RefineResult RefinePattern(const CParameterSet& p, const PeakList& peaks,
                           const RefineOptions& options = {});

// The angles (degrees) of the rotation sequence (0..5 as the parameter set's) whose rotation is
// `r`: GoniometerRotation(sequence, angles) == r. Of the two sets of angles that give one
// rotation, the one nearer to `near` is taken; each angle lies in -360..360 (open).
Vec3 SequenceAngles(int sequence, const Mat3& r, const Vec3& near = {0, 0, 0});

} // namespace xelmor
