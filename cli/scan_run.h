// A scan's run over its list: the chunk's images indexed by several threads in chains that
// hand each image's orientation on to the next, one result file per image written whole, and
// images that already have a result skipped, so a killed run goes on where it stopped.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/scan_image.h"
#include "cli/scan_list.h"

namespace xelmor {

struct ScanRunOptions {
    std::string outDir;       // exists; results go to <outDir>/<name>.json
    ScanChunk chunk;          // the slice of the list to index
    int jobs = 1;             // threads
    bool retryFailed = false; // index again images whose result is a failure
};

// One image done, as the run reports it (from any of its threads, one report at a time).
struct ScanImageDone {
    const ScanEntry* entry = nullptr;
    bool skipped = false;               // it had a result already
    std::optional<std::string> failure; // its result is a failure: why
};

struct ScanRunSummary {
    int images = 0;  // in the chunk
    int skipped = 0; // that had a result already
    int indexed = 0; // results with an orientation, earlier runs' included
    int failed = 0;  // results that say why there is none, earlier runs' included
    // A result that could not be written stops the run: the message.
    std::optional<std::string> stopped;
};

// The chain length of a chunk of `images`: every chain starts at the pattern's orientation
// (or a search), and each image of it tries the orientation of the chain's last indexed image
// first. Chains are cut from the chunk at fixed places, whatever the threads, so that every
// image is indexed from the same start however many threads run and however often the run is
// resumed: the results are the same.
int ScanChainLength(int images);

// The result file of an entry in the folder.
std::string ScanResultPath(const std::string& outDir, const ScanEntry& entry);

// The result of an entry already in the folder: a whole JSON object of that image. Nothing when
// there is none (or only a damaged one, which is then done again).
std::optional<Json> ReadScanResult(const std::string& outDir, const ScanEntry& entry);

ScanRunSummary RunScan(const ScanSetup& setup, const std::vector<ScanEntry>& list,
                       const ScanRunOptions& options,
                       const std::function<void(const ScanImageDone&)>& report = {});

} // namespace xelmor
