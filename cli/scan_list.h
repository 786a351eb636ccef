// The images of a scan: the list read from the command line and from list files, each entry
// with a display name unique in the list (its result file's name), and the interleaved slices
// in which a cluster engine hands the list out.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "xelmor/files/frame_file.h"

namespace xelmor {

// One image of the list. Its frame is read from `source` by the scan's frame reader.
struct ScanEntry {
    std::string source; // where the frame comes from: a file, or FILE[::PATH]#N
    std::string name;   // unique in the list: the result is <folder>/<name>.json
    int index = 0;      // 0-based position in the whole list
    // Set when the detector reader reads the source: its file, dataset and, for a frame of a
    // stack, the frame index (see OpenStacks).
    std::optional<FrameName> detector;
};

struct ScanListRead {
    std::vector<ScanEntry> entries; // in list order, indices set, names not yet
    std::optional<std::string> failure;
};

// The list of the arguments in order: "@FILE" stands for the paths in FILE, one a line (blanks
// around a path are dropped; empty lines and lines that start with "#" are skipped; a path is
// taken as it stands, relative ones from the current folder); any other argument is a path.
ScanListRead ReadScanList(const std::vector<std::string>& arguments);

// Names every entry: the file name of its source (an image "row3/frame_0001.tif" is
// "frame_0001.tif"); an image of the detector reader by its file's name and, for a frame of a
// stack, the frame index ("row3/scan.h5::/entry/data/data#17" is "scan.h5#17"). Entries that share
// a file name are told apart by as many of their folders as it takes, joined with "_"
// ("row3_frame_0001.tif"); entries that still share one (the same path listed twice) get their list
// index in front ("17_row3_frame_0001.tif"). A failure names two entries that no rule tells apart.
std::optional<std::string> NameEntries(std::vector<ScanEntry>& entries);

// The I-th of N interleaved slices of a list: the entries I, I + N, I + 2N, ...
struct ScanChunk {
    int index = 0;
    int count = 1;
};

// Reads "I/N" (0 <= I < N); a failure says what is wrong.
std::optional<std::string> ParseChunk(std::string_view text, ScanChunk& chunk);

// The list positions of the chunk, ascending.
std::vector<int> ChunkPositions(int listSize, const ScanChunk& chunk);

} // namespace xelmor
