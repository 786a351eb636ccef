// The frames of a scan's list: stacks named without a frame index opened up into every frame,
// and a thread's frame reader that keeps the stack it reads open from one frame to the next.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cli/recorded_input.h"
#include "cli/scan_list.h"
#include "xelmor/files/frame_file.h"

namespace xelmor {

// Marks the entries the detector reader reads (their `detector` set) and replaces every one that
// names a whole stack — an HDF5 dataset of several frames ("scan.h5::/entry/data/data", or a
// file whose default image is a stack), a multi-page TIFF, an EDF file of several images — by
// its frames in order ("scan.h5::/entry/data/data#0", "#1", ...); then numbers the list anew. A
// frame named with "#N" stays one entry. A file that cannot be opened stays one entry: reading
// it gives its result the message that says why.
void OpenStacks(std::vector<ScanEntry>& entries);

// Reads the frames of one thread of a scan. Entries of the detector reader are read with it,
// the file of the last one kept open (read-only) while the next entries come from it too;
// other pictures go to `pictures` (the program's decoder for BMP, PNG, JPEG and colour TIFF).
class ScanFrameFiles {
public:
    using PictureReader = std::function<RecordedFrameRead(const std::string& source)>;
    explicit ScanFrameFiles(PictureReader pictures);
    ~ScanFrameFiles();
    ScanFrameFiles(const ScanFrameFiles&) = delete;
    ScanFrameFiles& operator=(const ScanFrameFiles&) = delete;

    RecordedFrameRead Read(const ScanEntry& entry);

private:
    PictureReader pictures_;
    FrameName openName_; // file and dataset of open_
    std::unique_ptr<FrameFile> open_;
};

} // namespace xelmor
