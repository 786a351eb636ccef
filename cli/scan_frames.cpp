#include "cli/scan_frames.h"

#include <utility>

namespace xelmor {

namespace {

bool SameImage(const FrameName& a, const FrameName& b) {
    return a.file == b.file && a.dataset == b.dataset;
}

// Whether the detector reader reads `name` (as ForDetectorReader tells) and, if so, whether it
// may be a stack that must be opened to count its frames. A single page of 8 or 16-bit grey
// values, the common scan image, is told from its header alone and opened only when read.
struct Kind {
    bool detector = false;
    bool mayBeStack = false;
};

Kind KindOf(const FrameName& name) {
    if (!name.dataset.empty() || name.frame)
        return {true, !name.frame};
    switch (DetectFrameFormat(name.file)) {
    case FrameFormat::Edf:
    case FrameFormat::Hdf5:
        return {true, true};
    case FrameFormat::Tiff: {
        const TiffKind tiff = ClassifyTiff(name.file);
        return {tiff != TiffKind::Colour, tiff == TiffKind::DetectorGrey};
    }
    case FrameFormat::Unknown:
        break;
    }
    return {};
}

} // namespace

void OpenStacks(std::vector<ScanEntry>& entries) {
    std::vector<ScanEntry> opened;
    opened.reserve(entries.size());
    for (ScanEntry& entry : entries) {
        FrameName name = ParseFrameName(entry.source);
        const Kind kind = KindOf(name);
        if (!kind.detector) {
            opened.push_back(std::move(entry));
            continue;
        }
        std::int64_t count = 1;
        if (kind.mayBeStack) {
            Message failure;
            if (const std::unique_ptr<FrameFile> file = FrameFile::Open(name, failure))
                count = file->Count();
        }
        if (count <= 1) {
            entry.detector = std::move(name);
            opened.push_back(std::move(entry));
            continue;
        }
        for (std::int64_t i = 0; i < count; ++i) {
            ScanEntry frame;
            FrameName one = name;
            one.frame = i;
            frame.source = one.Text();
            frame.detector = std::move(one);
            opened.push_back(std::move(frame));
        }
    }
    for (std::size_t i = 0; i < opened.size(); ++i)
        opened[i].index = static_cast<int>(i);
    entries = std::move(opened);
}

ScanFrameFiles::ScanFrameFiles(PictureReader pictures) : pictures_(std::move(pictures)) {}
ScanFrameFiles::~ScanFrameFiles() = default;

RecordedFrameRead ScanFrameFiles::Read(const ScanEntry& entry) {
    RecordedFrameRead r;
    if (!entry.detector) {
        if (pictures_)
            return pictures_(entry.source);
        r.failure = FrameFileFailure(entry.source, "no TIFF, EDF or HDF5 file");
        return r;
    }
    const FrameName& name = *entry.detector;
    if (!open_ || !SameImage(openName_, name)) {
        open_.reset();
        open_ = FrameFile::Open(name, r.failure);
        if (!open_)
            return r;
        openName_ = name;
    }
    FrameRead read = open_->Read(name.frame.value_or(0));
    r.frame = std::move(read.frame);
    r.failure = std::move(read.failure);
    // A stack is kept open for its next frames; a file of one image is done with.
    if (!name.frame)
        open_.reset();
    return r;
}

} // namespace xelmor
