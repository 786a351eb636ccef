// Automatic indexing: the orientations of the pattern's crystal that explain observed peaks,
// found from pairs of the strongest peaks with the look-up table's pair search, each fitted
// quickly to the peaks and scored by the fit measure, merged when the crystal's symmetry makes
// them one pattern, kept when they explain more peaks than chance would, best first.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "structfile/message.h"
#include "xelmor/core/lattice.h"
#include "xelmor/core/lut.h"
#include "xelmor/core/params.h"
#include "xelmor/index/match.h"
#include "xelmor/index/pattern_symmetry.h"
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
    // Once a credible solution explains at least half of the peaks used or a third of all peaks,
    // the search also ends after this many further peak pairs without a better one (spurious
    // strong peaks, or a detector a little off, can keep the best solution below the stop
    // fraction); 0 never ends it so.
    int patiencePairs = 10;
    int minMatched = 6; // a solution matches at least this many peaks
    // Each candidate that is simulated is fitted quickly before it is scored: its spots are
    // matched within a radius that starts at `fitStartFactor` match radii and shrinks to 0.6
    // of the last each round (never below the match radius), and after each match the
    // orientation, with the detector values freed below, is fitted by least squares to the
    // pairs. So a detector a little off still gives the true orientation most of its peaks.
    // 0 rounds scores each candidate as its peak pair gives it.
    int fitRounds = 3;
    double fitStartFactor = 3;
    // Detector values the quick fit may move as well, for a geometry known only roughly; a
    // solution then carries the values it found. Held, the pattern's own are used throughout.
    bool fitDistance = false;
    bool fitTilt = false;
    bool fitShift = false;
    // The detector is known only roughly: the distance to a few per cent and the beam centre
    // (the film shift) to about 2 mm. The search then runs with the options that
    // SearchOptions gives: wider angles, a quick fit that starts wider, takes more rounds and
    // moves the distance and the shift as well. Slower when the first pairs do not index the
    // pattern.
    bool roughDetector = false;
    // A solution must explain more peaks than chance would: the chance that a candidate that
    // belongs to no crystal in the beam matches as many peaks, judged from the density of its
    // spots around the peaks and from how many candidates were tried, must stay below this.
    double falseAlarm = 1e-3;
    // Work bounds: the best candidates of one peak pair that are simulated, simulations in all,
    // and peak pairs tried (0: every pair of the peaks used).
    int simulationsPerPair = 3;
    int maxSimulations = 200;
    int maxPairs = 0;
    // The pairs of the first this many peaks used were tried before (a search repeated with more
    // peaks): only the pairs with a later peak are tried.
    int triedPeaks = 0;
    // The cheap score's tolerance between an observed direction and a lattice direction.
    double directionTolDeg = 0.5;
    // Two orientations whose lattices coincide within this angle, by a symmetry of the
    // crystal's structure, give one pattern.
    double sameOrientationDeg = 0.5;
};

// One orientation that explains the peaks.
struct IndexSolution {
    // The figures are those of the solution as listed, after its quick fit: its orientation
    // with the detector below.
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
    // The detector (mm, degrees) the figures are of: the pattern's own values, except those the
    // quick fit was allowed to move (marked fitted).
    double distanceMm = 0, tiltDeg = 0, shiftXMm = 0, shiftYMm = 0;
    bool distanceFitted = false, tiltFitted = false, shiftFitted = false;
    // How many of the peaks the solution's spots would meet within the radius by chance, from
    // the density of its spots around each peak, and how many it must match to be credible.
    double chanceMatched = 0;
    int credibleMatched = 0;
};

struct IndexResult {
    std::vector<IndexSolution> solutions; // best first: most matched, then smallest RMS
    std::optional<Message> message;       // why there is no solution
    bool stopped = false;                 // the progress callback asked to stop
    // What the search did.
    int pairsTried = 0;
    long long candidates = 0; // orientations given the cheap score
    int simulations = 0;      // orientations simulated in full
    int rejected = 0;         // solutions that matched no more peaks than chance would
};

// The options the search runs with: `options` itself, or with a rough detector at least a pair
// tolerance of 1 degree, a cheap-score tolerance of 2.5 degrees, a quick fit of 5 rounds from 6
// match radii, and the distance and the shift freed.
IndexOptions SearchOptions(const IndexOptions& options);

// Checks observed peaks before indexing or refining: none, a position that is not a number,
// a single peak, or every peak within `radiusMm` of the first.
std::optional<Message> CheckPeaks(const PeakList& peaks, double radiusMm);

// What indexing with one crystal needs whatever the peaks are: the pattern with its intensity
// levels fixed (normalised once, so every candidate keeps the spots a run of the program would
// keep) and the candidate planes of the pair search. Made once for a run that indexes several
// peak lists with one crystal (the grains of a pattern, the images of a scan).
struct IndexTables {
    CParameterSet pattern;          // its detector may be changed between uses
    std::array<int, 3> limits{};    // of the pair search, capped by the pattern's index ranges
    HklList planes;                 // of those limits
    SymmetricPlanes symmetry;       // of the planes under the crystal's symmetry
    std::optional<Message> message; // why the crystal cannot be indexed; nothing else is set
};

IndexTables MakeIndexTables(const CParameterSet& p, const IndexOptions& options = {});

// Indexes the peaks (mm, detector coordinates, strongest first) with the crystal, spectrum,
// geometry, detector and sequence of `p`; its orientation is not used. The progress callback
// hears (peak pairs done, peak pairs to try) and may stop the search, which then returns what
// it has found.
IndexResult IndexPeaks(const CParameterSet& p, const PeakList& peaks,
                       const IndexOptions& options = {}, const SearchProgress& progress = {});
// The same with tables made before (with the same limits in the options).
IndexResult IndexPeaks(const IndexTables& tables, const PeakList& peaks,
                       const IndexOptions& options = {}, const SearchProgress& progress = {});

// Whether two orientations give the same pattern of the crystal of `p`: their lattices
// coincide, within `tolRad`, by an integer change of indices that leaves every structure
// factor's modulus as it is.
bool SamePattern(const CParameterSet& p, const Mat3& a, const Mat3& b, double tolRad);

// Whether a solution is strong: it matches half of the `used` peaks the search paired (or of all
// peaks, when fewer) or a third of all `peaks` — a crystal of its own, not a chance of the
// strongest peaks.
bool IsStrongSolution(int usedMatched, int used, int matched, int peaks);

} // namespace xelmor
