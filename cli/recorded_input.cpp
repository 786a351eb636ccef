#include "cli/recorded_input.h"

#include <memory>

#include "xelmor/files/frame_file.h"

#ifdef XELMOR_SIM_IMAGE
#include <QString>

#include "xelmor/ui/recorded_frame.h"
#include "xelmor/ui/recorded_image.h"
#endif

namespace xelmor {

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
    r.failure = MakeMessage(name.file + " is no TIFF, EDF or HDF5 file, and this program was built "
                                        "without Qt's image readers for other pictures.",
                            MsgIcon::Stop);
#endif
    return r;
}

} // namespace xelmor
