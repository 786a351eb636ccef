// One image of a scan: its frame read, its spots searched, its orientation found (trying a
// neighbour's first) and refined, and its result as JSON. Every image of a scan goes through
// this one function, whatever runs it (a thread of one machine, a task of a cluster).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/batch_index.h"
#include "cli/json_writer.h"
#include "cli/recorded_input.h"
#include "cli/scan_list.h"
#include "xelmor/core/lattice.h"
#include "xelmor/core/params.h"
#include "xelmor/index/frame.h"
#include "xelmor/index/peak_search.h"

namespace xelmor {

// Reads the frame of an entry; a failure carries the message that says why. Each thread of a run
// has a reader of its own, made for it by the setup's maker, so that a reader may keep a file
// open from one frame to the next.
using ScanFrameReader = std::function<RecordedFrameRead(const ScanEntry&)>;
using ScanReaderMaker = std::function<ScanFrameReader()>;

// What every image of a scan shares.
struct ScanSetup {
    // The pattern document as opened (its run done): crystal, spectrum, geometry, detector,
    // levels, and the orientation a chain of images starts from.
    CParameterSet pattern;
    FramePlacement placement; // the image's real width, centred on the film centre of the run
    PeakSearchOptions peakSearch;
    BatchIndexOptions indexing; // with index and refine on
    bool shortcut = true;       // try the neighbour's orientation before a search
    double acceptShare = kPreviousAcceptShare;
    ScanReaderMaker reader;
    // With grains or phases (indexing.grains): the phases and their indexer, made once for the
    // whole run and shared by its threads.
    std::shared_ptr<const BatchGrains> grains;
};

// The orientation an image hands on to the next one of its chain, and where it came from: the
// list index of the image it belongs to, or -1 for the pattern's own orientation.
struct ScanOrientation {
    Mat3 orient{};
    int index = -1;
    // With grains: each grain of that image (its phase, orientation, and in `minMatched` the
    // peaks it matched), tried first in order.
    std::vector<GrainSeed> grains;
};

struct ScanImageResult {
    Json json;                          // the content of the result file
    std::optional<std::string> failure; // why the image has no orientation
    std::optional<Mat3> orient;         // the final orientation, when indexed
    std::vector<GrainSeed> grains;      // with grains, as handed on (see ScanOrientation)
};

// Reads (with `read`), spot-searches, indexes and refines one image. With `previous` (and the
// setup's shortcut on) its orientation is refined first and taken when it explains the image's
// peaks well enough (see IndexAndRefineFrom); otherwise the peaks are indexed from scratch. The
// JSON holds "image", "index" and "source" ("frame" too, the frame index, for a frame of a stack);
// then either "failure" (the message) or "found_by"
// ("previous", "pattern" or "search"), "previous" (the list index whose orientation was tried
// first, null for the pattern's own), "previous_matched" (the peaks that try matched, null when
// none was tried or its refinement refused), and the batch simulator's fields: the pattern of
// the final orientation, "peaks", "solutions" (after a search) and "refined".
// With grains, each of the previous image's grains is tried first (the pattern's own orientation
// as phase 1 when there is none) and taken when its refinement matches at least the setup's share
// of the peaks that grain matched there; the search runs for the grains still sought. The JSON
// then adds "grains", each with "found_by" too, and the top-level fields are grain 1's.
ScanImageResult IndexScanImage(const ScanSetup& setup, const ScanFrameReader& read,
                               const ScanEntry& entry,
                               const std::optional<ScanOrientation>& previous);

// The grains of an indexed result as seeds (see ScanOrientation), their phases found by name
// among `phaseNames`; grains of other phases, or malformed, are left out.
std::vector<GrainSeed> GrainSeedsOfResult(const Json& result,
                                          const std::vector<std::string>& phaseNames);

// The orientation matrix of an indexed result (exactly the numbers written), nothing for a
// failed or malformed one.
std::optional<Mat3> OrientationOfResult(const Json& result);

} // namespace xelmor
