#include "cli/recorded_input.h"

#include <QString>

#include "xelmor/ui/recorded_frame.h"
#include "xelmor/ui/recorded_image.h"

namespace xelmor {

// Qt's image readers need no application object: nothing is shown and no platform is loaded,
// so the batch simulator prints nothing of Qt's on the way.
RecordedFrameRead ReadRecordedFrame(const std::string& path) {
    RecordedFrameRead r;
    const QString file = QString::fromStdString(path);
    r.frame = LoadRecordedFrame(file);
    if (!r.frame)
        r.failure = RecordedImageFailure(file);
    return r;
}

} // namespace xelmor
