#include "cli/recorded_input.h"

#include <memory>

#include "xelmor/files/frame_file.h"

#ifdef XELMOR_SIM_IMAGE
#include <QString>

#include "xelmor/ui/recorded_frame.h"
#include "xelmor/ui/recorded_image.h"
#endif

namespace xelmor {

namespace {

// True when the detector reader reads the file: a frame or a dataset is named, or the file is an
// EDF, an HDF5 or a grey TIFF file.
bool ForDetectorReader(const FrameName& name) {
    if (!name.dataset.empty() || name.frame)
        return true;
    switch (DetectFrameFormat(name.file)) {
    case FrameFormat::Edf:
    case FrameFormat::Hdf5:
        return true;
    case FrameFormat::Tiff:
        return ClassifyTiff(name.file) != TiffKind::Colour;
    case FrameFormat::Unknown:
        break;
    }
    return false;
}

} // namespace

RecordedFrameRead ReadRecordedFrame(const std::string& text) {
    RecordedFrameRead r;
    const FrameName name = ParseFrameName(text);
    if (ForDetectorReader(name)) {
        std::unique_ptr<FrameFile> file = FrameFile::Open(name, r.failure);
        if (!file)
            return r;
        if (!name.frame && file->Count() > 1)
            r.notes.push_back(FirstFrameOfStackMessage(file->Name(), file->Count()));
        FrameRead read = file->Read(name.frame.value_or(0));
        r.frame = std::move(read.frame);
        r.failure = std::move(read.failure);
        return r;
    }
#ifdef XELMOR_SIM_IMAGE
    // Qt's image readers need no application object: nothing is shown and no platform is
    // loaded, so the batch simulator prints nothing of Qt's on the way.
    const QString file = QString::fromStdString(name.file);
    r.frame = LoadRecordedFrame(file);
    if (!r.frame)
        r.failure = RecordedImageFailure(file);
#else
    r.failure = MakeMessage("--recorded: " + name.file +
                                " is no TIFF, EDF or HDF5 file, and this xelmor-sim was built "
                                "without Qt's image readers for other pictures.",
                            MsgIcon::Stop);
#endif
    return r;
}

} // namespace xelmor
