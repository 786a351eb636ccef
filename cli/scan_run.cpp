/*
 * Indexes one chunk of a scan list on several threads and writes one result file per image. The
 * chunk's images are cut into chains of fixed length, and threads take chain numbers from a shared
 * atomic counter. Within a chain, each image either keeps its existing result, checked by
 * ReadScanResult, or is indexed starting from the orientation of the chain's last image that had
 * one, and is then saved whole. One mutex guards the summary and the report callback. An atomic
 * stop flag, set when a save fails or an exception escapes, ends every thread's loops.
 */
#include "cli/scan_run.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <filesystem>
#include <mutex>
#include <thread>

#include "structfile/text_file.h"
#include "xelmor/core/worker_pool.h"

namespace xelmor {

namespace {

namespace fs = std::filesystem;

// Chains are long enough that a search at each start costs little beside the many refinements,
// and short enough that a chunk makes several for the threads to share.
constexpr int kChainsPerChunk = 32;
// Bounds of ScanChainLength's result; the spread of the two keeps several chains per chunk for
// large chunks without letting a chain grow past 64 images.
constexpr int kShortestChain = 8;
constexpr int kLongestChain = 64;

// Temporary files of a save of this result that a killed run left behind.
void RemoveLeftTemporaries(const std::string& resultPath) {
    const fs::path target(resultPath);
    const std::string prefix = target.filename().string() + ".~";
    std::error_code ec;
    // A directory that cannot be read ends the loop quietly, and a file that cannot be removed is
    // left; neither stops the run.
    for (fs::directory_iterator it(target.parent_path(), ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Matches only "<result>.~X….tmp" with at least one character between the prefix and
        // ".tmp"; the size test keeps both compares inside the name.
        if (name.size() > prefix.size() + 4 && name.compare(0, prefix.size(), prefix) == 0 &&
            name.compare(name.size() - 4, 4, ".tmp") == 0) {
            std::error_code removeError;
            fs::remove(it->path(), removeError);
        }
    }
}

// Why a result has no orientation; nothing for an indexed one.
std::optional<std::string> FailureOf(const Json& result) {
    const auto it = result.find("failure");
    if (it == result.end())
        return std::nullopt;
    // A "failure" that is not a string still marks the result as failed, reported as "failed".
    return it->is_string() ? it->get<std::string>() : std::string("failed");
}

} // namespace

// Rounds up to 32 chains and clamps: 100 images give (100+31)/32 = 4, raised to 8; 5000 images
// give 157, lowered to 64.
int ScanChainLength(int images) {
    const int even = (images + kChainsPerChunk - 1) / kChainsPerChunk;
    return std::clamp(even, kShortestChain, kLongestChain);
}

std::string ScanResultPath(const std::string& outDir, const ScanEntry& entry) {
    return (fs::path(outDir) / (entry.name + ".json")).string();
}

std::optional<Json> ReadScanResult(const std::string& outDir, const ScanEntry& entry) {
    std::string bytes;
    if (!ReadFileBytes(ScanResultPath(outDir, entry), bytes))
        return std::nullopt;
    // Parsing without exceptions: bytes that are not JSON come back discarded and count as no
    // result, so the image is indexed again.
    Json json = Json::parse(bytes, nullptr, false);
    if (json.is_discarded() || !json.is_object())
        return std::nullopt;
    const auto image = json.find("image");
    // A file whose "image" names another entry is treated as absent, so it is indexed again and
    // overwritten.
    if (image == json.end() || !image->is_string() || image->get<std::string>() != entry.name)
        return std::nullopt;
    // A result with no failure must have a readable orientation, or it counts as damaged.
    if (!json.contains("failure") && !OrientationOfResult(json))
        return std::nullopt;
    return json;
}

ScanRunSummary RunScan(const ScanSetup& setup, const std::vector<ScanEntry>& list,
                       const ScanRunOptions& options,
                       const std::function<void(const ScanImageDone&)>& report) {
    // The positions are indices into `list` for this chunk only; `images` counts them, not the
    // whole list.
    const std::vector<int> positions = ChunkPositions(static_cast<int>(list.size()), options.chunk);
    const int images = static_cast<int>(positions.size());
    const int chain = ScanChainLength(images);
    // Rounds up: 100 images in chains of 8 make 13 chains, the last one holding 4 images.
    const int chains = (images + chain - 1) / chain;

    ScanRunSummary summary;
    summary.images = images;
    std::mutex mutex; // guards the summary and the reports
    std::atomic<int> next{0};
    std::atomic<bool> stop{false};

    // Each chain restarts from the pattern document's orientation with no grain seeds, whichever
    // thread ran it.
    const std::optional<ScanOrientation> start = ScanOrientation{
        OrientationMatrix(setup.pattern.m_Recip, setup.pattern.m_H, setup.pattern.m_K,
                          setup.pattern.m_L, setup.pattern.m_h, setup.pattern.m_k,
                          setup.pattern.m_l, setup.pattern.m_RotCrystSeq, setup.pattern.m_Rot1,
                          setup.pattern.m_Rot2, setup.pattern.m_Rot3),
        -1,
        {}};

    // Skipped images count as indexed or failed as well, so the summary covers earlier runs'
    // results. The report is made under the lock, so reports never overlap.
    auto done = [&](const ScanEntry& entry, bool skipped, const std::optional<std::string>& why) {
        std::lock_guard<std::mutex> lock(mutex);
        summary.skipped += skipped ? 1 : 0;
        (why ? summary.failed : summary.indexed) += 1;
        if (report)
            report({&entry, skipped, why});
    };

    auto work = [&] {
        // Every thread makes its own reader from the setup's factory, so frame files are not
        // shared between threads.
        const ScanFrameReader read = setup.reader();
        // The atomic post-increment hands each chain to exactly one thread; a set stop flag ends
        // the loop before the next chain.
        for (int c = next++; c < chains && !stop; c = next++) {
            // Resetting at each chain start means an image's starting orientation never depends on
            // which chain ran before it on this thread.
            std::optional<ScanOrientation> previous = start;
            const int end = std::min(images, (c + 1) * chain);
            for (int s = c * chain; s < end && !stop; ++s) {
                const ScanEntry& entry = list[static_cast<std::size_t>(positions[s])];
                if (const std::optional<Json> old = ReadScanResult(options.outDir, entry)) {
                    const std::optional<std::string> failure = FailureOf(*old);
                    // Only a failed result with --retry-failed falls through to indexing again;
                    // any other existing result is kept as it is.
                    if (!(failure && options.retryFailed)) {
                        // An earlier result's orientation, and its grain seeds when several grains
                        // are sought, carries on to the next image exactly as a fresh result
                        // would.
                        if (const std::optional<Mat3> orient = OrientationOfResult(*old))
                            previous = ScanOrientation{
                                *orient, entry.index,
                                setup.grains ? GrainSeedsOfResult(*old, setup.grains->phaseNames)
                                             : std::vector<GrainSeed>{}};
                        done(entry, true, failure);
                        continue;
                    }
                }
                const std::string path = ScanResultPath(options.outDir, entry);
                // Temporary files left by a killed save of this result are cleared before it is
                // written again.
                RemoveLeftTemporaries(path);
                ScanImageResult result = IndexScanImage(setup, read, entry, previous);
                // SaveFile returns a message only on failure. The first message wins, and this
                // thread returns while the others stop at their next check of the flag.
                if (auto message = SaveFile(path, JsonText(result.json))) {
                    std::lock_guard<std::mutex> lock(mutex);
                    if (!summary.stopped)
                        summary.stopped = message->text;
                    stop = true;
                    return;
                }
                // A failed image leaves `previous` unchanged, so the next image starts from the
                // last orientation found in the chain.
                if (result.orient)
                    previous = ScanOrientation{*result.orient, entry.index, result.grains};
                done(entry, false, result.failure);
            }
        }
    };

    // Running out of memory on the way stops the run as a result that cannot be written does.
    // Each thread indexes its images on its own: the stages' parallel parts stay on it.
    auto guarded = [&] {
        const SingleThreadScope alone;
        try {
            work();
        } catch (const std::exception& e) {
            std::lock_guard<std::mutex> lock(mutex);
            if (!summary.stopped)
                summary.stopped = std::string("The scan stopped: ") + e.what();
            stop = true;
        }
    };
    // There are never more threads than chains, and always at least one: jobs 16 with 13 chains
    // runs 13 threads, and no images at all still runs one thread, which does nothing.
    const int threads = std::clamp(options.jobs, 1, std::max(1, chains));
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t)
        pool.emplace_back(guarded);
    // The calling thread runs as one of the workers, so only threads − 1 are started.
    guarded();
    for (std::thread& t : pool)
        t.join();
    return summary;
}

} // namespace xelmor
