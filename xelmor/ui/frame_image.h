// The recorded frame drawn with display levels: an 8-bit indexed image whose colour table is the
// levels' colour map.
#pragma once

#include <QImage>

#include "xelmor/index/frame.h"
#include "xelmor/index/frame_display.h"

namespace xelmor {

// The frame as the view shows it with `levels`; a null image for a frame without pixels or when
// the image cannot be allocated.
QImage DisplayImageOf(const FrameView& frame, const DisplayLevels& levels);

} // namespace xelmor
