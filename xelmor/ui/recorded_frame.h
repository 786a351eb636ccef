// The recorded image as the spot search reads it: the grey values of a decoded image file.
#pragma once

#include <QImage>
#include <QString>

#include <optional>

#include "xelmor/index/frame.h"

namespace xelmor {

// The grey values of `image`, row 0 at the top: a 16-bit grey image (as CCD cameras write)
// gives 16-bit values and an 8-bit grey image 8-bit values, unchanged. Any other image is made
// grey by Qt first (its luminance): with more than 8 bits a channel to 16-bit values, else to
// 8-bit ones. Nothing for an image without pixels.
std::optional<Frame> FrameFromImage(const QImage& image);

// Decodes the file at `path` as the recorded-image dialog does and gives its grey values.
// Nothing when the file cannot be decoded or has no pixels.
std::optional<Frame> LoadRecordedFrame(const QString& path);

} // namespace xelmor
