// Several grains and several phases in one pattern: the best grain is indexed against every
// phase (crystal) and takes the one that explains it best, is refined, and the peaks it matched
// are set aside; indexing runs again on the rest until enough grains are found or none explains
// enough peaks.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "structfile/message.h"
#include "xelmor/core/params.h"
#include "xelmor/index/indexing.h"
#include "xelmor/index/peaks.h"
#include "xelmor/index/refine.h"

namespace xelmor {

// A crystal that may be in the beam, with the pattern's spectrum, geometry and detector.
struct Phase {
    std::string name; // as reported: the crystal's file name
    CParameterSet pattern;
};

// The phase of `crystal` in the pattern `p`: p's spectrum, geometry, index ranges, detector
// and film with this crystal, its intensity levels to be normalised.
Phase MakePhase(const CParameterSet& p, const CrystalData& crystal, std::string name);

// The accepted minimum matched counts of a grain or a solution.
inline constexpr int kMinMatchedMin = 3, kMinMatchedMax = 10000;

struct GrainOptions {
    int grains = 1;     // grains sought at most
    int minMatched = 8; // a grain explains at least this many of the peaks left
    IndexOptions indexing;
    bool refine = false; // each grain is refined (the orientation always, the rest as asked)
    RefineOptions refinement;
    // Two phases explain a grain equally well with the same matched count and RMS distances
    // this close (mm): white-beam Laue fixes no scale, so phases of one lattice type may.
    double tieRmsMm = 0.001;
};

// An orientation tried before the search, such as a grain of a neighbouring image: refined from
// it (the phase's pattern with its surface and horizontal planes, rotations 0) against the peaks
// left, and taken as a grain when the refinement matches at least `minMatched` of them (and at
// least the options' minimum).
struct GrainSeed {
    int phase = 0; // index into the phases
    Mat3 orient{};
    int minMatched = 0;
};

struct Grain {
    int phase = 0;         // index into the phases
    std::vector<int> tied; // the other phases that explain it as well, in order
    // The indexing of the peaks left with that phase, best solution first; every peak index
    // (here and below) is into the full peak list.
    IndexResult indexed;
    std::optional<RefineResult> refined;
    std::optional<Message> refineMessage; // why a later grain stays unrefined
    // The phase's pattern with the grain's orientation (and refined values) set into it.
    CParameterSet pattern;
    std::vector<int> peaks; // the observed peaks it claims, ascending
    int matched = 0;        // of the final match (refined, or the best solution's)
    double rmsMm = 0;
    Mat3 orient{};
    int seed = -1; // the seed it was taken from (no search then: `indexed` is empty), or -1
};

struct GrainsResult {
    std::vector<Grain> grains; // in the order found
    // For each seed, the peaks its refinement matched (-1 when it was not tried, or refused).
    std::vector<int> seedMatched;
    std::optional<Message> message; // why no grain was found, or the first grain's refusal
    bool stopped = false;           // the progress callback asked to stop
};

// Indexes grains with the phases one after another; the tables of each phase are made once and
// serve every grain and every call of Index.
class GrainIndexer {
public:
    GrainIndexer(std::vector<Phase> phases, const GrainOptions& options);

    const std::vector<Phase>& Phases() const { return phases_; }
    const GrainOptions& Options() const { return options_; }

    // The grains of the peaks (mm, detector coordinates as observed with the phases' film shift,
    // strongest first). The detector values that a grain's quick fit or refinement moves are
    // used for the grains after it. The progress callback hears each indexing's peak pairs.
    GrainsResult Index(const PeakList& peaks, const SearchProgress& progress = {}) const;
    // The same, trying the seeds first in order (with the refinement on): each is refined against
    // the peaks the grains before it left, and a seed taken sets its peaks aside as a found grain
    // does. The search then runs only for the grains still sought.
    GrainsResult Index(const PeakList& peaks, const std::vector<GrainSeed>& seeds,
                       const SearchProgress& progress = {}) const;

private:
    std::vector<Phase> phases_;
    GrainOptions options_;
    std::vector<IndexTables> tables_;
};

// One run of a GrainIndexer.
GrainsResult IndexGrains(const std::vector<Phase>& phases, const PeakList& peaks,
                         const GrainOptions& options, const SearchProgress& progress = {});

} // namespace xelmor
