// Automatic indexing: the orientations of the pattern's crystal that explain observed peaks,
// found from pairs of the strongest peaks with the look-up table's pair search, scored by the
// fit measure, merged when the crystal's symmetry makes them one pattern, best first.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "structfile/message.h"
#include "xelmor/core/lattice.h"
#include "xelmor/core/lut.h"
#include "xelmor/core/params.h"
#include "xelmor/index/match.h"
#include "xelmor/index/peaks.h"

namespace xelmor {

struct IndexOptions {
    int indexPeaks = 12;                // the strongest peaks whose pairs are tried
    double matchRadiusMm = 0.5;         // the fit measure's radius
    double toleranceDeg = 0.2;          // angular tolerance of the pair search
    std::array<int, 3> limits{5, 5, 5}; // index limits of the pair search (capped by the ranges)
    int solutions = 10;                 // at most this many solutions are listed
    // Stop once a solution explains this much of the peaks used (and half of all peaks).
    double stopFraction = 0.8;
    // Once a solution explains at least half of the peaks used, the search also ends after this
    // many further peak pairs without a better one (spurious strong peaks can keep the best
    // solution below the stop fraction); 0 never ends it so.
    int patiencePairs = 10;
    int minMatched = 6; // a solution matches at least this many peaks
    // Work bounds: the best candidates of one peak pair that are simulated, simulations in all,
    // and peak pairs tried (0: every pair of the peaks used).
    int simulationsPerPair = 3;
    int maxSimulations = 200;
    int maxPairs = 0;
    // The cheap score's tolerance between an observed direction and a lattice direction.
    double directionTolDeg = 0.5;
    // Two orientations whose lattices coincide within this angle, by a symmetry of the
    // crystal's structure, give one pattern.
    double sameOrientationDeg = 0.5;
};

// One orientation that explains the peaks.
struct IndexSolution {
    int rank = 0;             // 1 for the best
    int matched = 0;          // observed peaks paired one to one with a spot within the radius
    int peaks = 0;            // observed peaks in all
    double rmsMm = 0;         // RMS distance of the pairs
    HklTriple plane1, plane2; // the pair of planes it came from (plane1 on the stronger peak)
    int peak1 = 0, peak2 = 0; // the two peaks (indices into the peak list)
    Mat3 orient{};            // lab components of a*, b*, c* (columns), as the run's orientation
    // The parameter-set values that give it: surface and horizontal planes, rotations 0.
    double H = 0, K = 0, L = 0;
    double h = 0, k = 0, l = 0;
    double rot1 = 0, rot2 = 0, rot3 = 0;
    int merged = 1; // candidate orientations that gave this pattern
    std::vector<MatchedPair> pairs;
};

struct IndexResult {
    std::vector<IndexSolution> solutions; // best first: most matched, then smallest RMS
    std::optional<Message> message;       // why there is no solution
    bool stopped = false;                 // the progress callback asked to stop
    // What the search did.
    int pairsTried = 0;
    long long candidates = 0; // orientations given the cheap score
    int simulations = 0;      // orientations simulated in full
};

// Checks observed peaks before indexing or refining: none, a position that is not a number,
// a single peak, or every peak within `radiusMm` of the first.
std::optional<Message> CheckPeaks(const PeakList& peaks, double radiusMm);

// Indexes the peaks (mm, detector coordinates, strongest first) with the crystal, spectrum,
// geometry, detector and sequence of `p`; its orientation is not used. The progress callback
// hears (peak pairs done, peak pairs to try) and may stop the search, which then returns what
// it has found.
IndexResult IndexPeaks(const CParameterSet& p, const PeakList& peaks,
                       const IndexOptions& options = {}, const SearchProgress& progress = {});

// Whether two orientations give the same pattern of the crystal of `p`: their lattices
// coincide, within `tolRad`, by an integer change of indices that leaves every structure
// factor's modulus as it is.
bool SamePattern(const CParameterSet& p, const Mat3& a, const Mat3& b, double tolRad);

} // namespace xelmor
