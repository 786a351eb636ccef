// The batch simulator's --recorded input: the grey values of a recorded image file, decoded as
// the program's recorded-image dialog decodes it, without a window.
#pragma once

#include <optional>
#include <string>

#include "structfile/message.h"
#include "xelmor/index/frame.h"

namespace xelmor {

struct RecordedFrameRead {
    std::optional<Frame> frame;
    Message failure; // the program's message when the file cannot be decoded
};

RecordedFrameRead ReadRecordedFrame(const std::string& path);

} // namespace xelmor
