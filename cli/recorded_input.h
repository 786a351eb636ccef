// The batch simulator's --recorded input: the grey values of a recorded image, named as
// FILE[::PATH][#N]. Detector files (TIFF, EDF, HDF5) are read by the detector reader; other
// pictures (BMP, PNG, JPEG, colour TIFF) are decoded as the program's recorded-image dialog
// decodes them, without a window.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "structfile/message.h"
#include "xelmor/index/frame.h"

namespace xelmor {

struct RecordedFrameRead {
    std::optional<Frame> frame;
    Message failure;            // why the image cannot be read
    std::vector<Message> notes; // what the user should know, though the frame was read
};

RecordedFrameRead ReadRecordedFrame(const std::string& name);

} // namespace xelmor
